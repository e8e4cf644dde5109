#pragma once
// Which of a scenario's events fall due at each step, by the rule of
// event_firing.h. Time events wait in time order and speed triggers in order of
// the time they are armed, then in order of their threshold, so a step costs
// only the events it fires: no scan of every event on every step.
#include "scenario.h"

#include <cmath>
#include <cstddef>
#include <map>
#include <vector>

class EventSchedule {
public:
    EventSchedule(const std::vector<SwitchEvent> &events, double step_s);

    // The events due at time t with the generator at `generator_rpm`, in the
    // order of the scenario file (so a later event wins a conflict).
    const std::vector<std::size_t> &due(double t, double generator_rpm);

    // True when due(t, any speed) has nothing: no speed trigger armed and
    // neither the next time event nor the next trigger to arm reached yet.
    // It decides the steps between events with two comparisons.
    bool quiet(double t) const { return above_.empty() && below_.empty() && !(t >= next_due_s_) && !(t >= next_armed_s_); }

private:
    const std::vector<SwitchEvent> &events_;
    double step_s_;
    std::vector<std::size_t> timed_;      // by time
    std::size_t next_timed_ = 0;
    std::vector<std::size_t> unarmed_;    // speed triggers by the time they are armed
    std::size_t next_unarmed_ = 0;
    std::multimap<double, std::size_t> above_;  // armed, by threshold
    std::multimap<double, std::size_t> below_;
    std::vector<std::size_t> due_;
    void look_ahead();
    double next_due_s_ = INFINITY;    // of timed_[next_timed_]
    double next_armed_s_ = INFINITY;  // of unarmed_[next_unarmed_]
};
