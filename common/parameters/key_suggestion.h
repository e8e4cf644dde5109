#pragma once
// Which known key an unknown one most likely misspells, for the "did you
// mean" of every strict reader of the project's TOML files.
#include <cstddef>
#include <string>
#include <vector>

// Edits (insertions, deletions, substitutions) that turn one name into another.
std::size_t edit_distance(const std::string &a, const std::string &b);

// Whether NAME lies within three edits of KEY, near enough to be its misspelling.
bool near_misspelling(const std::string &name, const std::string &key);

// The key of KNOWN nearest to UNKNOWN, within three edits, among those not
// in GIVEN (a key the user already wrote is never the one meant); the first
// of equally near ones. Empty when none is near.
std::string nearest_key(const std::string &unknown, const std::vector<std::string> &known,
                        const std::vector<std::string> &given);

// The fault of an unknown key, naming MEANT, the key it misspells, if any.
std::string unknown_key(const std::string &meant);
