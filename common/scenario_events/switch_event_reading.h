#pragma once
// The rules of an [[event]] table: its keys and what makes an event well
// formed, judged by the same rules and in the same words wherever a run's
// events are read.
#include "strict_table.h"
#include "switch_event.h"

#include <optional>
#include <string>
#include <vector>

// Every key an [[event]] table may hold.
const std::vector<std::string> &switch_event_keys();

// The event TABLE describes, or nothing after a fault of its reading.
std::optional<SwitchEvent> read_switch_event(StrictTable &table);
