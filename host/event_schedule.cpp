#include "event_schedule.h"

#include "event_firing.h"

#include <algorithm>
#include <numeric>

EventSchedule::EventSchedule(const std::vector<SwitchEvent> &events, double step_s) : events_(events), step_s_(step_s)
{
    std::vector<std::size_t> all(events.size());
    std::iota(all.begin(), all.end(), std::size_t{0});
    std::copy_if(all.begin(), all.end(), std::back_inserter(timed_),
                 [&events](std::size_t i) { return events[i].trigger == SwitchEvent::Trigger::AtTime; });
    std::copy_if(all.begin(), all.end(), std::back_inserter(unarmed_),
                 [&events](std::size_t i) { return events[i].trigger != SwitchEvent::Trigger::AtTime; });
    std::stable_sort(timed_.begin(), timed_.end(),
                     [&events](std::size_t a, std::size_t b) { return events[a].value < events[b].value; });
    std::stable_sort(unarmed_.begin(), unarmed_.end(),
                     [&events](std::size_t a, std::size_t b) { return events[a].armed_from_s < events[b].armed_from_s; });
    look_ahead();
}

void EventSchedule::look_ahead()
{
    next_due_s_ = next_timed_ < timed_.size() ? time_event_due_from_s(events_[timed_[next_timed_]], step_s_, TimePrecision::Double)
                                              : INFINITY;
    next_armed_s_ = next_unarmed_ < unarmed_.size() ? events_[unarmed_[next_unarmed_]].armed_from_s : INFINITY;
}

const std::vector<std::size_t> &EventSchedule::due(double t, double generator_rpm)
{
    due_.clear();
    // Time events wait in the order of their time, so the first not yet due
    // holds back the rest.
    while (next_timed_ < timed_.size() &&
           t >= time_event_due_from_s(events_[timed_[next_timed_]], step_s_, TimePrecision::Double)) {
        due_.push_back(timed_[next_timed_++]);
    }
    while (next_unarmed_ < unarmed_.size() && speed_trigger_armed(events_[unarmed_[next_unarmed_]], t)) {
        const std::size_t i = unarmed_[next_unarmed_++];
        (events_[i].trigger == SwitchEvent::Trigger::GeneratorSpeedAbove ? above_ : below_).emplace(events_[i].value, i);
    }
    // The lowest threshold above and the highest below are met first: where
    // they are not, no other is.
    while (!above_.empty() && speed_trigger_met(events_[above_.begin()->second], generator_rpm)) {
        due_.push_back(above_.begin()->second);
        above_.erase(above_.begin());
    }
    while (!below_.empty() && speed_trigger_met(events_[std::prev(below_.end())->second], generator_rpm)) {
        due_.push_back(std::prev(below_.end())->second);
        below_.erase(std::prev(below_.end()));
    }
    std::sort(due_.begin(), due_.end());
    look_ahead();
    return due_;
}
