/*
 * Parses the text once and owns the resulting table, which the StrictTables from root only point
 * into, so the document must outlive them. A syntax error leaves the table empty and fills the
 * shared fault.
 */
#include "toml_document.h"

#include "located_message.h"

#include <toml++/toml.h>

TomlDocument::TomlDocument(const std::string &file, const std::string &text)
    : table_(std::make_unique<toml::table>()), reading_(std::make_shared<TomlReading>())
{
    reading_->file = file;
    toml::parse_result parsed = toml::parse(text, file);
    if (!parsed) {
        const toml::parse_error &error = parsed.error();
        reading_->problem = located_message(file, static_cast<long>(error.source().begin.line), "",
                                            "TOML error: " + std::string(error.description()));
        return;
    }
    *table_ = std::move(parsed).table();
}

// Defaulted here because destroying the table needs its full type, which the header only declares.
TomlDocument::~TomlDocument() = default;
TomlDocument::TomlDocument(TomlDocument &&) noexcept = default;

StrictTable TomlDocument::root() const
{
    return StrictTable(*table_, reading_, "");
}
