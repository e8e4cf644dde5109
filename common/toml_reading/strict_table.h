#pragma once
// Strict reading of TOML input, the one reader of every TOML file the
// project takes: every key must be accepted, present when required and of
// the right type, and each fault names file, line and field. No exceptions:
// the first fault of a document is kept, shared by all its tables, and
// every read after it returns nothing. A caller that throws (genhost) does
// so on the fault; one that must not (the OpenFAST module) returns it.
//
// toml++'s types are only named here: their definitions, and with them
// their type tables, are compiled in this library alone, so that a binary
// built without RTTI (a loadable module) holds no second copy of them.
#include <toml++/impl/forward_declarations.h>

#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

// The hint for a missing switch, and the word as a switch state: "on" is
// true, "off" false, anything else nothing.
extern const char SWITCH_WORD_HINT[];
std::optional<bool> switch_word(const std::string &word);
// Why WORD is not a switch state.
std::string not_a_switch_word(const std::string &word);

// The file a document was read from and its first fault, if any.
struct TomlReading {
    std::string file;
    std::string problem;  // "FILE:LINE: FIELD: WHY", empty while sound
};

// How the tables of an array ([[event]]) are named in messages.
enum class TableNames { Numbered, Plain };  // "event[2].at_s" or "event.at_s"

class StrictTable {
public:
    // `name` is the dotted path of the table ("" for the document itself).
    StrictTable(const toml::table &table, std::shared_ptr<TomlReading> reading, std::string name);

    std::optional<double> number(const std::string &key, const std::string &hint = "");
    std::optional<double> optional_number(const std::string &key);
    std::optional<long long> optional_integer(const std::string &key);
    std::optional<std::string> text(const std::string &key, const std::string &hint = "");
    std::optional<std::string> optional_text(const std::string &key);
    // "on" or "off".
    std::optional<bool> switch_state(const std::string &key);
    std::optional<bool> optional_switch(const std::string &key);
    // An array of two-number arrays, such as [[0, 1.5], [10, 2.5]]; empty after a fault.
    std::vector<std::pair<double, double>> pairs(const std::string &key, const std::string &hint = "");
    // A table of no keys after a fault.
    StrictTable table(const std::string &key);
    std::vector<StrictTable> optional_table_array(const std::string &key, TableNames names);

    bool has(const std::string &key) const;
    // The keys the table holds, in the file's order.
    std::vector<std::string> given_keys() const;
    long line_of(const std::string &key) const;
    long line() const;
    const std::string &file() const { return reading_->file; }
    std::string field(const std::string &key) const { return name_.empty() ? key : name_ + "." + key; }
    bool failed() const { return !reading_->problem.empty(); }
    // The first fault of the document, empty while there is none.
    const std::string &problem() const { return reading_->problem; }
    // A fault at KEY's line (the table's, where KEY is absent).
    void fail(const std::string &key, const std::string &why);
    // A fault of the table as a whole, named by KEY, at the table's line.
    void fail_at_table(const std::string &key, const std::string &why);

    // Every key this table may hold, named before any is read, so that a
    // missing key is never blamed on one that is merely read later, and an
    // unknown key can be matched with the key it misspells.
    void accepts(std::vector<std::string> keys) { accepted_ = std::move(keys); }

    // Call once every known key has been read: any other key is a fault.
    void reject_unknown_keys();

    // Rejects at once any key not accepted, for a table whose checks look
    // at which keys it has before reading them: a misspelt key is then
    // named as such, never reported as the key it was meant to be missing.
    void reject_unaccepted_keys();

private:
    const toml::node *require(const std::string &key, const std::string &hint);
    void fail_at(long line, const std::string &field, const std::string &why);
    bool accepted(const std::string &key) const;
    bool absent(const std::string &key);  // an optional key, marked as known
    std::string misspelt(const std::string &unknown) const;

    const toml::table *table_;
    std::shared_ptr<TomlReading> reading_;
    std::string name_;
    std::set<std::string> known_;
    std::vector<std::string> accepted_;
};
