/*
 * Reads TOML tables key by key while keeping account of which keys were asked for. Nearly every
 * read goes through require, which marks the key as known, returns nothing once the document has
 * failed, and reports a missing key. The fault lives in a TomlReading shared by a table and its
 * subtables, so a fault in one stops reading in all. The known and accepted keys belong to each
 * StrictTable object, so a rejecting call must be made on the object that did the reading.
 */
#include "strict_table.h"

#include "key_suggestion.h"
#include "located_message.h"

#include <toml++/toml.h>

#include <algorithm>
#include <iterator>

// The header's extern declaration gives this constant external linkage; without it a const at
// namespace scope would stay private to this file.
const char SWITCH_WORD_HINT[] = "\"on\" or \"off\"";

std::optional<bool> switch_word(const std::string &word)
{
    if (word == "on") {
        return true;
    }
    if (word == "off") {
        return false;
    }
    return std::nullopt;
}

std::string not_a_switch_word(const std::string &word)
{
    return "expected \"on\" or \"off\", found \"" + word + "\"";
}

namespace {

// The line where a value, a key or a table begins.
long line_at(const toml::source_region &where)
{
    return static_cast<long>(where.begin.line);
}

const char *type_name(const toml::node &node)
{
    switch (node.type()) {
    case toml::node_type::table: return "a table";
    case toml::node_type::array: return "an array";
    case toml::node_type::string: return "a string";
    case toml::node_type::integer: return "an integer";
    case toml::node_type::floating_point: return "a number";
    case toml::node_type::boolean: return "a boolean";
    default: return "a date or time";
    }
}

// Why NODE is not what was expected, such as "expected a number, found a string".
std::string wrong_type(const std::string &expected, const toml::node &node)
{
    return "expected " + expected + ", found " + type_name(node);
}

// A number written as a float or as an integer.
std::optional<double> number_of(const toml::node &node)
{
    if (const auto *value = node.as_floating_point()) {
        return value->get();
    }
    if (const auto *value = node.as_integer()) {
        // Lets a file write 50 where 50.0 is meant; integers beyond 2^53 in size may be rounded.
        return static_cast<double>(value->get());
    }
    return std::nullopt;
}

std::string did_you_mean(const std::string &key, const std::string &why)
{
    return "unknown key; did you mean " + key + "? (" + why + ")";
}

// What a table read after a fault holds: nothing.
const toml::table &no_keys()
{
    // Static because a StrictTable keeps only the address of its table, which must outlive the
    // call that made it.
    static const toml::table EMPTY;
    return EMPTY;
}

} // namespace

// The toml table is not copied and must outlive this object. Copies of a StrictTable share the
// reading, but each goes on with its own known and accepted keys.
StrictTable::StrictTable(const toml::table &table, std::shared_ptr<TomlReading> reading, std::string name)
    : table_(&table), reading_(std::move(reading)), name_(std::move(name))
{
}

bool StrictTable::has(const std::string &key) const
{
    return table_->contains(key);
}

std::vector<std::string> StrictTable::given_keys() const
{
    std::vector<std::string> given;
    std::transform(table_->begin(), table_->end(), std::back_inserter(given),
                   [](const auto &entry) { return std::string(entry.first.str()); });
    return given;
}

long StrictTable::line() const { return line_at(table_->source()); }

long StrictTable::line_of(const std::string &key) const
{
    const toml::node *node = table_->get(key);
    // An absent key has no line of its own, so messages about it point to where the table begins.
    return node != nullptr ? line_at(node->source()) : line();
}

void StrictTable::fail_at(long line, const std::string &field, const std::string &why)
{
    // Later faults are often consequences of the first, so they are dropped; callers may report
    // without checking for an earlier one.
    if (!failed()) {
        reading_->problem = located_message(reading_->file, line, field, why);
    }
}

void StrictTable::fail(const std::string &key, const std::string &why)
{
    fail_at(line_of(key), field(key), why);
}

void StrictTable::fail_at_table(const std::string &key, const std::string &why)
{
    fail_at(line(), field(key), why);
}

bool StrictTable::accepted(const std::string &key) const
{
    // A key already asked for counts too, which covers tables whose reader never called accepts.
    return known_.count(key) != 0 || std::find(accepted_.begin(), accepted_.end(), key) != accepted_.end();
}

// The accepted key that an unknown one most likely misspells, of those the
// table does not already have.
std::string StrictTable::misspelt(const std::string &unknown) const
{
    return nearest_key(unknown, accepted_, given_keys());
}

const toml::node *StrictTable::require(const std::string &key, const std::string &hint)
{
    // Marked before any return, so that a key asked for is never reported as unknown, even where
    // it is missing.
    known_.insert(key);
    if (failed()) {
        return nullptr;
    }
    const toml::node *node = table_->get(key);
    if (node == nullptr) {
        const std::string where = name_.empty() ? "the file" : "[" + name_ + "]";
        const std::string why = "missing key in " + where + (hint.empty() ? "" : " (" + hint + ")");
        // A misspelt key is both unknown and the reason this one is missing;
        // a key the table accepts is never the misspelt one.
        for (const auto &[present, value] : *table_) {
            // With at_s required and absent, a stray key that near_misspelling matches to it is
            // reported at its own line, as the likelier cause.
            const std::string name(present.str());
            if (!accepted(name) && near_misspelling(name, key)) {
                fail_at(line_at(present.source()), field(name), did_you_mean(key, why));
                return nullptr;
            }
        }
        fail_at(line(), field(key), why);
    }
    return node;
}

std::optional<double> StrictTable::number(const std::string &key, const std::string &hint)
{
    const toml::node *node = require(key, hint);
    if (node == nullptr) {
        return std::nullopt;
    }
    const std::optional<double> value = number_of(*node);
    // A number in quotes is a string and is refused here, not converted.
    if (!value) {
        fail(key, wrong_type("a number", *node));
    }
    return value;
}

// An optional key is known to the table whether or not it is there.
bool StrictTable::absent(const std::string &key)
{
    // Without this mark, reject_unknown_keys would depend on the reader reaching the key by
    // another way.
    known_.insert(key);
    return !has(key);
}

std::optional<double> StrictTable::optional_number(const std::string &key)
{
    if (absent(key)) {
        return std::nullopt;
    }
    // The key is present here, so no hint is needed for a missing one; a wrong type is still a
    // fault, not taken as absent.
    return number(key);
}

std::optional<long long> StrictTable::optional_integer(const std::string &key)
{
    if (absent(key)) {
        return std::nullopt;
    }
    // The key exists, so a null here can only mean an earlier fault in the document.
    const toml::node *node = require(key, "");
    if (node == nullptr) {
        return std::nullopt;
    }
    // Only a TOML integer is taken: 3.0 is a fault here, though number would accept an integer in
    // place of a float.
    if (const auto *value = node->as_integer()) {
        return value->get();
    }
    fail(key, wrong_type("an integer", *node));
    return std::nullopt;
}

std::optional<std::string> StrictTable::text(const std::string &key, const std::string &hint)
{
    const toml::node *node = require(key, hint);
    if (node == nullptr) {
        return std::nullopt;
    }
    if (const auto *value = node->as_string()) {
        return value->get();
    }
    fail(key, wrong_type("a string", *node));
    return std::nullopt;
}

std::optional<std::string> StrictTable::optional_text(const std::string &key)
{
    if (absent(key)) {
        return std::nullopt;
    }
    return text(key);
}

std::optional<bool> StrictTable::switch_state(const std::string &key)
{
    // The state must be a quoted word, so a bare TOML true fails as a wrong type before its word
    // is judged.
    const std::optional<std::string> value = text(key, SWITCH_WORD_HINT);
    if (!value) {
        return std::nullopt;
    }
    const std::optional<bool> state = switch_word(*value);
    if (!state) {
        fail(key, not_a_switch_word(*value));
    }
    return state;
}

std::optional<bool> StrictTable::optional_switch(const std::string &key)
{
    if (absent(key)) {
        return std::nullopt;
    }
    // Nothing is returned both for an absent key and for a bad one; failed() tells them apart.
    return switch_state(key);
}

std::vector<std::pair<double, double>> StrictTable::pairs(const std::string &key, const std::string &hint)
{
    std::vector<std::pair<double, double>> result;
    const toml::node *node = require(key, hint);
    if (node == nullptr) {
        return result;
    }
    const toml::array *rows = node->as_array();
    if (rows == nullptr) {
        fail(key, wrong_type("an array of [a, b] pairs", *node));
        return result;
    }
    if (rows->empty()) {
        fail(key, "the array is empty");
        return result;
    }
    std::size_t index = 0;
    for (const toml::node &row : *rows) {
        const toml::array *pair = row.as_array();
        // Entries are counted from 1 in messages, so the row at index 0 is "entry 1".
        const std::string where = "entry " + std::to_string(index + 1);
        if (pair == nullptr || pair->size() != 2) {
            fail_at(line_at(row.source()), field(key), where + ": expected a pair of numbers [a, b]");
            // Pairs already read are discarded, so a caller never gets part of a list.
            return {};
        }
        const auto a = number_of((*pair)[0]);
        const auto b = number_of((*pair)[1]);
        if (!a || !b) {
            fail_at(line_at(row.source()), field(key), where + ": expected numbers");
            return {};
        }
        result.emplace_back(*a, *b);
        ++index;
    }
    return result;
}

StrictTable StrictTable::table(const std::string &key)
{
    const toml::node *node = require(key, "");
    if (node != nullptr) {
        if (const toml::table *value = node->as_table()) {
            // The subtable shares this reading and takes its dotted path as name, so its faults
            // reach the document with the full field name.
            return StrictTable(*value, reading_, field(key));
        }
        fail(key, wrong_type("a table", *node));
    }
    // Reached only after a fault, so the caller can go on reading: require returns nothing for
    // each key and adds no message of its own.
    return StrictTable(no_keys(), reading_, field(key));
}

std::vector<StrictTable> StrictTable::optional_table_array(const std::string &key, TableNames names)
{
    // Does not go through require, since an absent array is no fault and simply gives an empty
    // list.
    known_.insert(key);
    std::vector<StrictTable> result;
    const toml::node *node = table_->get(key);
    if (node == nullptr || failed()) {
        return result;
    }
    const toml::array *items = node->as_array();
    if (items == nullptr || !items->is_array_of_tables()) {
        fail(key, "expected an array of tables ([[" + field(key) + "]])");
        return result;
    }
    std::size_t index = 0;
    for (const toml::node &item : *items) {
        // The increment comes first, so the first table is event[1] and the second event[2].
        const std::string name = names == TableNames::Numbered ? field(key) + "[" + std::to_string(++index) + "]" : field(key);
        // The tables are numbered in order, which std::transform does not promise.
        // cppcheck-suppress useStlAlgorithm
        result.emplace_back(*item.as_table(), reading_, name);
    }
    return result;
}

void StrictTable::reject_unknown_keys()
{
    if (failed()) {
        return;
    }
    // Without a call to accepts the list is empty and this cross-check is skipped; the keys read
    // then decide alone what is known.
    if (!accepted_.empty()) {
        for (const std::string &key : known_) {
            if (std::find(accepted_.begin(), accepted_.end(), key) == accepted_.end()) {
                // A fault of this reader, not of the file: it must never pass for a sound reading.
                fail_at_table(key, "read by the reader of this table, whose list of accepted keys lacks it");
                return;
            }
        }
    }
    for (const auto &[key, node] : *table_) {
        const std::string name(key.str());
        // An accepted key that was never read is refused too, so optional keys must be asked for
        // even where their value is not used.
        if (known_.count(name) == 0) {
            fail_at(line_at(key.source()), field(name), unknown_key(misspelt(name)));
            return;
        }
    }
}

// Looks only at the accepted list and not at what was read, so it can run before any reading.
// accepts must come first: with an empty list, every key present is refused.
void StrictTable::reject_unaccepted_keys()
{
    if (failed()) {
        return;
    }
    for (const auto &[key, node] : *table_) {
        const std::string name(key.str());
        if (std::find(accepted_.begin(), accepted_.end(), name) == accepted_.end()) {
            fail_at(line_at(key.source()), field(name), unknown_key(misspelt(name)));
            return;
        }
    }
}
