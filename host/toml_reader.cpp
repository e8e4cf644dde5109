#include "toml_reader.h"

#include "input_error.h"
#include "module_file.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>

TomlDocument parse_toml_file(const std::string &path)
{
    std::error_code ignored;
    if (std::filesystem::is_directory(path, ignored)) {
        throw_input_error(path, 0, "", "is a directory, not a TOML file");
    }
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        throw_input_error(path, 0, "", "cannot open the file");
    }
    refuse_module_as_text(path, "TOML file");
    std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    if (file.bad()) {
        throw_input_error(path, 0, "", "cannot read the file");
    }
    TomlDocument document(path, text);
    if (document.failed()) {
        throw InputError(document.problem());
    }
    return document;
}

void TomlTable::stop_at_fault() const
{
    if (table_.failed()) {
        throw InputError(table_.problem());
    }
}

std::vector<TomlTable> TomlTable::optional_table_array(const std::string &key)
{
    std::vector<StrictTable> items = checked(table_.optional_table_array(key, TableNames::Numbered));
    std::vector<TomlTable> tables;
    std::transform(items.begin(), items.end(), std::back_inserter(tables),
                   [](StrictTable &item) { return TomlTable(std::move(item)); });
    return tables;
}

void TomlTable::fail(const std::string &key, const std::string &why)
{
    table_.fail(key, why);
    throw InputError(table_.problem());  // the first fault, this one unless one came before
}

void TomlTable::fail_at_table(const std::string &key, const std::string &why)
{
    table_.fail_at_table(key, why);
    throw InputError(table_.problem());  // the first fault, this one unless one came before
}

void TomlTable::reject_unknown_keys()
{
    table_.reject_unknown_keys();
    stop_at_fault();
}

void TomlTable::reject_unaccepted_keys()
{
    table_.reject_unaccepted_keys();
    stop_at_fault();
}
