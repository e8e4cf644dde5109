/*
 * Turns one event table into a SwitchEvent, or into nothing once the document holds a fault. It
 * first settles which single trigger is given, then reads that trigger's value and arming time,
 * and last the switches. Faults are recorded in the table and not thrown, so reading runs on and
 * the result is decided at the end.
 */
#include "switch_event_reading.h"

#include <algorithm>
#include <cmath>
#include <iterator>

const std::vector<std::string> &switch_event_keys()
{
    static const std::vector<std::string> KEYS = {"at_s",    "generator_rpm_above", "generator_rpm_below",
                                                  "after_s", "generator",           "brake"};
    return KEYS;
}

std::optional<SwitchEvent> read_switch_event(StrictTable &t)
{
    SwitchEvent e{};
    e.line = t.line();
    // Minus infinity lets every ordinary time pass the arming test, so a speed trigger without
    // after_s is watched from the first step.
    e.armed_from_s = -HUGE_VAL;
    // In the order of SwitchEvent::Trigger.
    const char *triggers[] = {"at_s", "generator_rpm_above", "generator_rpm_below"};
    const auto count = std::count_if(std::begin(triggers), std::end(triggers), [&t](const char *key) { return t.has(key); });
    if (count != 1) {
        t.fail_at_table("at_s", "each event needs exactly one of at_s, generator_rpm_above, generator_rpm_below");
        return std::nullopt;
    }
    if (t.has("at_s")) {
        e.trigger = SwitchEvent::Trigger::AtTime;
        e.value = t.number("at_s", "s").value_or(0.0);
        if (t.has("after_s")) {
            t.fail("after_s", "only speed triggers take after_s");
        }
    } else {
        const bool above = t.has("generator_rpm_above");
        const char *key = above ? "generator_rpm_above" : "generator_rpm_below";
        e.trigger = above ? SwitchEvent::Trigger::GeneratorSpeedAbove : SwitchEvent::Trigger::GeneratorSpeedBelow;
        e.value = t.number(key, "rpm on the generator side").value_or(0.0);
        e.armed_from_s = t.optional_number("after_s").value_or(-HUGE_VAL);
        // Minus infinity passes, as it means the same as no after_s; NaN or plus infinity would
        // make t >= armed_from_s false at every finite time.
        if (std::isnan(e.armed_from_s) || e.armed_from_s == HUGE_VAL) {
            t.fail("after_s", "must be finite: the trigger would never be watched");
        }
    }
    // The triggers not given and after_s are read too, so that a reader
    // that counts the keys read knows them.
    for (const char *key : triggers) {
        t.optional_number(key);
    }
    t.optional_number("after_s");
    if (!std::isfinite(e.value)) {
        // The trigger's enum value is the index of its key, so GeneratorSpeedAbove, 1, names
        // generator_rpm_above. Reordering either list alone would blame the wrong key.
        t.fail(triggers[static_cast<int>(e.trigger)], "must be finite");
    }
    e.generator_on = t.optional_switch("generator");
    e.brake_on = t.optional_switch("brake");
    // These test whether a switch was given, not its state, so brake = "off" alone is enough.
    if (!t.failed() && !e.generator_on && !e.brake_on) {
        t.fail_at_table("generator", "the event switches nothing: give generator or brake");
    }
    if (t.failed()) {
        return std::nullopt;
    }
    return e;
}
