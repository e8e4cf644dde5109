#include "switch_events.h"

#include "event_firing.h"
#include "ratings.h"

#include <cmath>

SwitchState initial_switches(const ControllerInput &input)
{
    SwitchState state;
    state.generator_on = input.generator_on_at_start;
    state.brake_on = input.brake_on_at_start;
    state.fired.assign(input.events.size(), false);
    return state;
}

void apply_events(const std::vector<SwitchEvent> &events, float time_s, float step_s,
                  float generator_speed_rad_s, SwitchState &state)
{
    if (events.empty()) {
        return;  // most runs switch nothing: a step then costs nothing here
    }
    const double h = std::isfinite(step_s) && step_s > 0.0F ? static_cast<double>(step_s) : 0.0;
    const double rpm = static_cast<double>(generator_speed_rad_s) / RPM_TO_RAD_S;
    for (std::size_t i = 0; i < events.size(); ++i) {
        const SwitchEvent &e = events[i];
        // The time channel is single precision: event times are rounded
        // the same way before they are compared.
        if (state.fired[i] || !event_due(e, static_cast<double>(time_s), h, rpm, TimePrecision::Single)) {
            continue;
        }
        state.fired[i] = true;
        apply_switches(e, state.generator_on, state.brake_on);
    }
}
