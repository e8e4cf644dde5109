#pragma once
// When a switching event fires, and what it does then. Each event fires
// once, on the first step whose time (and, for a speed trigger, generator
// speed) meets it, and sets only the switches it names; events due on the
// same step apply in the order of the file, so a later one wins a conflict.
#include "switch_event.h"

// The precision of the time the steps are told: a time event's own time is
// rounded the same way before it is compared.
enum class TimePrecision { Double, Single };

// The earliest time at which time event E is due, on steps STEP_S apart: a
// millionth of a step early absorbs the rounding of start + n h.
double time_event_due_from_s(const SwitchEvent &e, double step_s, TimePrecision precision);

// Whether a speed trigger is watched at time T.
bool speed_trigger_armed(const SwitchEvent &e, double t);

// Whether the generator speed lies strictly beyond speed trigger E's
// threshold; a NaN speed lies beyond none.
bool speed_trigger_met(const SwitchEvent &e, double generator_rpm);

// Whether E is due at time T with the generator at GENERATOR_RPM.
bool event_due(const SwitchEvent &e, double t, double step_s, double generator_rpm, TimePrecision precision);

// Sets the switches E names and leaves the other.
void apply_switches(const SwitchEvent &e, bool &generator_on, bool &brake_on);
