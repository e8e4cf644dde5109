#pragma once
// The rules of an [[event]] table: its keys, the "on"/"off" words of a
// switch, and what makes an event well formed. The table itself is read by
// the caller's own strict reader, seen here through SwitchEventTable, so
// that a reader that throws and one that reports through return values
// judge an event by the same rules and in the same words.
#include "switch_event.h"

#include <optional>
#include <string>
#include <vector>

// Every key an [[event]] table may hold.
const std::vector<std::string> &switch_event_keys();

// The hint for a missing switch, and the word as a switch state: "on" is
// true, "off" false, anything else nothing.
extern const char SWITCH_WORD_HINT[];
std::optional<bool> switch_word(const std::string &word);
// Why WORD is not a switch state.
std::string not_a_switch_word(const std::string &word);

// One [[event]] table as its reader sees it. A fault is reported through
// fail or fail_at_table; a reader may throw there instead of returning, and
// one that returns keeps its first fault and reads nothing after it.
class SwitchEventTable {
public:
    SwitchEventTable() = default;
    SwitchEventTable(const SwitchEventTable &) = delete;
    SwitchEventTable &operator=(const SwitchEventTable &) = delete;
    virtual ~SwitchEventTable() = default;

    virtual bool has(const std::string &key) const = 0;
    virtual long line() const = 0;
    // A number at KEY, which the table holds; nothing after a fault.
    virtual std::optional<double> number(const std::string &key, const std::string &hint) = 0;
    virtual std::optional<double> optional_number(const std::string &key) = 0;
    // A switch word at KEY, if the table holds one.
    virtual std::optional<bool> optional_switch(const std::string &key) = 0;
    // A fault at KEY's line (the table's, where KEY is absent).
    virtual void fail(const std::string &key, const std::string &why) = 0;
    // A fault of the table as a whole, named by KEY, at the table's line.
    virtual void fail_at_table(const std::string &key, const std::string &why) = 0;
    virtual bool failed() const = 0;
};

// A strict reader's table seen as an [[event]] table: READER names its
// calls as SwitchEventTable does (a reader that throws may return a plain
// number, and its failed() is always false).
template <class Reader>
class SwitchEventTableOf final : public SwitchEventTable {
public:
    explicit SwitchEventTableOf(Reader &reader) : reader_(reader) {}

    bool has(const std::string &key) const override { return reader_.has(key); }
    long line() const override { return reader_.line(); }
    std::optional<double> number(const std::string &key, const std::string &hint) override
    {
        return reader_.number(key, hint);
    }
    std::optional<double> optional_number(const std::string &key) override { return reader_.optional_number(key); }
    std::optional<bool> optional_switch(const std::string &key) override { return reader_.optional_switch(key); }
    void fail(const std::string &key, const std::string &why) override { reader_.fail(key, why); }
    void fail_at_table(const std::string &key, const std::string &why) override { reader_.fail_at_table(key, why); }
    bool failed() const override { return reader_.failed(); }

private:
    Reader &reader_;
};

// The event TABLE describes, or nothing after a fault.
std::optional<SwitchEvent> read_switch_event(SwitchEventTable &table);
