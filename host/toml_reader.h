#pragma once
// genhost's face of the strict TOML reader: the same keys, types and
// messages, but a fault throws InputError at once, so that a reading goes
// on only while everything read so far is sound.
#include "strict_table.h"
#include "toml_document.h"

#include <optional>
#include <string>
#include <utility>
#include <vector>

// The file parsed; throws InputError for a file that is no TOML file.
TomlDocument parse_toml_file(const std::string &path);

class TomlTable {
public:
    explicit TomlTable(StrictTable table) : table_(std::move(table)) {}

    double number(const std::string &key, const std::string &hint = "") { return sound(table_.number(key, hint)); }
    std::optional<double> optional_number(const std::string &key) { return checked(table_.optional_number(key)); }
    std::optional<long long> optional_integer(const std::string &key) { return checked(table_.optional_integer(key)); }
    std::string text(const std::string &key, const std::string &hint = "") { return sound(table_.text(key, hint)); }
    std::optional<std::string> optional_text(const std::string &key) { return checked(table_.optional_text(key)); }
    // "on" or "off".
    bool switch_state(const std::string &key) { return sound(table_.switch_state(key)); }
    // An array of two-number arrays, such as [[0, 1.5], [10, 2.5]].
    std::vector<std::pair<double, double>> pairs(const std::string &key, const std::string &hint = "")
    {
        return checked(table_.pairs(key, hint));
    }
    TomlTable table(const std::string &key) { return TomlTable(checked(table_.table(key))); }
    std::vector<TomlTable> optional_table_array(const std::string &key);

    bool has(const std::string &key) const { return table_.has(key); }
    long line_of(const std::string &key) const { return table_.line_of(key); }
    [[noreturn]] void fail(const std::string &key, const std::string &why);
    // A fault of the table as a whole, named by KEY, at the table's line.
    [[noreturn]] void fail_at_table(const std::string &key, const std::string &why);

    void accepts(std::vector<std::string> keys) { table_.accepts(std::move(keys)); }
    void reject_unknown_keys();
    void reject_unaccepted_keys();

    // The reader itself, for the rules shared with the OpenFAST module;
    // call stop_at_fault after them.
    StrictTable &strict() { return table_; }
    // Throws InputError when the reading has a fault.
    void stop_at_fault() const;

private:
    template <typename T> T checked(T value) const
    {
        stop_at_fault();
        return value;
    }
    // A required value: present unless the reading has a fault, which throws.
    template <typename T> T sound(std::optional<T> value) const
    {
        stop_at_fault();
        return std::move(value).value();
    }
    StrictTable table_;
};
