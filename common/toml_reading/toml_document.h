#pragma once
// A TOML document parsed once and held for its tables to be read strictly.
// toml++'s tables are made and destroyed in this library alone.
#include "strict_table.h"

#include <memory>
#include <string>

class TomlDocument {
public:
    // Parses TEXT, read from FILE. A syntax error is the document's fault,
    // at its line; the document then reads as one without keys.
    TomlDocument(const std::string &file, const std::string &text);
    ~TomlDocument();
    TomlDocument(TomlDocument &&) noexcept;
    TomlDocument(const TomlDocument &) = delete;
    TomlDocument &operator=(const TomlDocument &) = delete;
    TomlDocument &operator=(TomlDocument &&) = delete;

    // The document as a table; its faults and those of every table read
    // from it are the document's.
    StrictTable root() const;
    bool failed() const { return !reading_->problem.empty(); }
    const std::string &problem() const { return reading_->problem; }

private:
    std::unique_ptr<toml::table> table_;
    std::shared_ptr<TomlReading> reading_;
};
