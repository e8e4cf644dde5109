/*
 * Decides on each step whether a switching event is due and what it sets. event_due compares a
 * time event with the clock, and lets a speed event fire only once it is armed and its threshold
 * is passed. Nothing here remembers that an event has fired, so the caller must.
 */
#include "event_firing.h"

double time_event_due_from_s(const SwitchEvent &e, double step_s, TimePrecision precision)
{
    // At single precision 0.7 becomes about 0.69999999, so a step told that time would miss an
    // unrounded 0.7.
    const double time_s = precision == TimePrecision::Single ? static_cast<double>(static_cast<float>(e.value)) : e.value;
    return time_s - 1e-6 * step_s;
}

bool speed_trigger_armed(const SwitchEvent &e, double t)
{
    return t >= e.armed_from_s;
}

bool speed_trigger_met(const SwitchEvent &e, double generator_rpm)
{
    // Any trigger other than GeneratorSpeedAbove is taken as below, so time events must not come
    // here.
    return e.trigger == SwitchEvent::Trigger::GeneratorSpeedAbove ? generator_rpm > e.value : generator_rpm < e.value;
}

bool event_due(const SwitchEvent &e, double t, double step_s, double generator_rpm, TimePrecision precision)
{
    if (e.trigger == SwitchEvent::Trigger::AtTime) {
        return t >= time_event_due_from_s(e, step_s, precision);
    }
    return speed_trigger_armed(e, t) && speed_trigger_met(e, generator_rpm);
}

void apply_switches(const SwitchEvent &e, bool &generator_on, bool &brake_on)
{
    if (e.generator_on) {
        generator_on = *e.generator_on;
    }
    if (e.brake_on) {
        brake_on = *e.brake_on;
    }
}
