#include "run_table.h"

#include "file_claims.h"
#include "run.h"
#include "run_lock.h"

#include <map>

namespace {

// Transparent comparison: a name is looked up as the characters the host
// passed, without building a string.
using RunMap = std::map<std::string, std::unique_ptr<Run>, std::less<>>;

RunMap &runs()
{
    static RunMap table = (make_claims_table(), RunMap());
    return table;
}

}  // namespace

TakeResult take_run(std::string_view name, Run *&run)
{
    RunsLocked locked;
    const auto found = runs().find(name);
    if (found == runs().end()) {
        return TakeResult::Missing;
    }
    if (found->second->taken) {
        return TakeResult::Busy;
    }
    found->second->taken = true;
    run = found->second.get();
    return TakeResult::Taken;
}

void give_back(Run &run)
{
    RunsLocked locked;
    run.taken = false;
}

bool drop_idle_run(const std::string &name)
{
    std::unique_ptr<Run> dropped;  // destroyed after the lock is released: it releases its own claims
    {
        RunsLocked locked;
        const auto found = runs().find(name);
        if (found == runs().end()) {
            return true;
        }
        if (found->second->taken) {
            return false;
        }
        // cppcheck-suppress unreadVariable ; held to be destroyed after the lock is released
        dropped = std::move(found->second);
        runs().erase(found);
    }
    return true;
}

void drop_taken_run(const std::string &name, Run &run)
{
    std::unique_ptr<Run> dropped;
    {
        RunsLocked locked;
        const auto found = runs().find(name);
        if (found != runs().end() && found->second.get() == &run) {
            // cppcheck-suppress unreadVariable ; held to be destroyed after the lock is released
            dropped = std::move(found->second);
            runs().erase(found);
        }
    }
}

Run *keep_taken_run(const std::string &name, std::unique_ptr<Run> run)
{
    std::unique_ptr<Run> replaced;
    Run *kept = nullptr;
    {
        RunsLocked locked;
        std::unique_ptr<Run> &slot = runs()[name];
        if (slot && slot->taken) {
            // cppcheck-suppress unreadVariable ; held to be destroyed after the lock is released
            replaced = std::move(run);
            return nullptr;
        }
        run->taken = true;
        kept = run.get();
        // cppcheck-suppress unreadVariable ; held to be destroyed after the lock is released
        replaced = std::move(slot);
        slot = std::move(run);
    }
    return kept;
}
