#include "run_table.h"

#include "file_claims.h"
#include "interface_strings.h"
#include "run.h"
#include "run_lock.h"

#include <atomic>
#include <deque>
#include <map>

// One run name's place in the table, made the first time the name is used
// and kept, at the same address, until the module is unloaded: a call that
// holds a slot's address never reads freed memory, whatever other calls
// drop. Its name never changes; its run is set, replaced and dropped only
// by a call that has the slot taken.
struct RunSlot {
    explicit RunSlot(std::string run_name) : name(std::move(run_name)) {}
    const std::string name;
    std::atomic<bool> taken{false};
    std::unique_ptr<Run> run;
};

namespace {

struct RunTable {
    std::deque<RunSlot> slots;  // grows at the end only: addresses stay put
    // Transparent comparison: a name is looked up as the characters the
    // host passed, without building a string.
    std::map<std::string, RunSlot *, std::less<>> by_name;
    std::atomic<RunSlot *> recent{nullptr};
};

RunTable &table()
{
    static RunTable runs = (make_claims_table(), RunTable());
    return runs;
}

bool take_slot(RunSlot &slot)
{
    bool idle = false;
    return slot.taken.compare_exchange_strong(idle, true, std::memory_order_acquire);
}

void release_slot(RunSlot &slot)
{
    slot.taken.store(false, std::memory_order_release);
}

// The slot of NAME, made if there is none yet. The lock is held.
RunSlot &slot_named(const std::string &name)
{
    RunTable &runs = table();
    const auto found = runs.by_name.find(name);
    if (found != runs.by_name.end()) {
        return *found->second;
    }
    RunSlot &slot = runs.slots.emplace_back(name);
    runs.by_name.emplace(name, &slot);
    return slot;
}

}  // namespace

Run *take_recent_run(const char *outname, float length_record)
{
    RunSlot *slot = table().recent.load(std::memory_order_acquire);
    if (slot == nullptr || !interface_string_is(outname, length_record, slot->name) || !take_slot(*slot)) {
        return nullptr;
    }
    if (!slot->run) {
        release_slot(*slot);
        return nullptr;
    }
    return slot->run.get();
}

TakeResult take_run(std::string_view name, Run *&run)
{
    RunsLocked locked;
    RunTable &runs = table();
    const auto found = runs.by_name.find(name);
    if (found == runs.by_name.end()) {
        return TakeResult::Missing;
    }
    RunSlot &slot = *found->second;
    if (!take_slot(slot)) {
        return TakeResult::Busy;
    }
    if (!slot.run) {
        release_slot(slot);
        return TakeResult::Missing;
    }
    runs.recent.store(&slot, std::memory_order_release);
    run = slot.run.get();
    return TakeResult::Taken;
}

void give_back(Run &run)
{
    release_slot(*run.slot);
}

bool drop_idle_run(const std::string &name)
{
    std::unique_ptr<Run> dropped;  // destroyed after the lock is released: it releases its own claims
    {
        RunsLocked locked;
        RunTable &runs = table();
        const auto found = runs.by_name.find(name);
        if (found == runs.by_name.end()) {
            return true;
        }
        RunSlot &slot = *found->second;
        if (!take_slot(slot)) {
            return false;
        }
        // cppcheck-suppress unreadVariable ; held to be destroyed after the lock is released
        dropped = std::move(slot.run);
        release_slot(slot);
    }
    return true;
}

void drop_taken_run(Run &run)
{
    RunSlot &slot = *run.slot;
    // Destroyed while still taken: a first call for the same name on another
    // thread meanwhile is refused as overlapping, never as finding the
    // files this run is releasing still claimed.
    slot.run.reset();
    release_slot(slot);
}

Run *keep_taken_run(const std::string &name, std::unique_ptr<Run> run)
{
    std::unique_ptr<Run> replaced;  // destroyed after the lock is released: it releases its own claims
    Run *kept = nullptr;
    {
        RunsLocked locked;
        RunSlot &slot = slot_named(name);
        if (!take_slot(slot)) {
            // cppcheck-suppress unreadVariable ; held to be destroyed after the lock is released
            replaced = std::move(run);
            return nullptr;
        }
        run->slot = &slot;
        // cppcheck-suppress unreadVariable ; held to be destroyed after the lock is released
        replaced = std::move(slot.run);
        slot.run = std::move(run);
        kept = slot.run.get();
        table().recent.store(&slot, std::memory_order_release);
    }
    return kept;
}
