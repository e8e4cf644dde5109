#include "key_suggestion.h"

#include <algorithm>

namespace {

constexpr std::size_t NEAR_EDITS = 3;

}  // namespace

std::size_t edit_distance(const std::string &a, const std::string &b)
{
    std::vector<std::size_t> row(b.size() + 1);
    for (std::size_t j = 0; j <= b.size(); ++j) {
        row[j] = j;
    }
    for (std::size_t i = 1; i <= a.size(); ++i) {
        std::size_t diagonal = row[0];
        row[0] = i;
        for (std::size_t j = 1; j <= b.size(); ++j) {
            const std::size_t above = row[j];
            row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (a[i - 1] == b[j - 1] ? 0 : 1)});
            diagonal = above;
        }
    }
    return row[b.size()];
}

bool near_misspelling(const std::string &name, const std::string &key)
{
    return edit_distance(name, key) <= NEAR_EDITS;
}

std::string nearest_key(const std::string &unknown, const std::vector<std::string> &known,
                        const std::vector<std::string> &given)
{
    std::string best;
    std::size_t best_distance = NEAR_EDITS + 1;
    for (const std::string &key : known) {
        if (std::find(given.begin(), given.end(), key) != given.end()) {
            continue;
        }
        const std::size_t distance = edit_distance(unknown, key);
        if (distance < best_distance) {
            best = key;
            best_distance = distance;
        }
    }
    return best;
}

std::string unknown_key(const std::string &meant)
{
    return meant.empty() ? "unknown key" : "unknown key; did you mean " + meant + "?";
}
