/*
 * Keeps header fields in a flat list that each lookup scans from the front, ignoring the case of
 * names. Adding allows several fields of one name, while setting leaves a single one.
 */
#include "platform/net/HttpHeaders.h"

#include <algorithm>

namespace Engine::Net {

namespace {
// Folds only A to Z, so the comparison does not depend on the locale.
char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }
}  // namespace

bool EqualsIgnoreCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return Lower(x) == Lower(y); });
}

void HttpHeaders::Add(std::string name, std::string value) { entries_.emplace_back(std::move(name), std::move(value)); }

void HttpHeaders::Set(std::string name, std::string value) {
    // Must run before name is moved from. The replaced field ends up last in the list.
    Remove(name);
    Add(std::move(name), std::move(value));
}

bool HttpHeaders::Remove(std::string_view name) {
    return std::erase_if(entries_, [name](const Entry& e) { return EqualsIgnoreCase(e.first, name); }) > 0;
}

bool HttpHeaders::Contains(std::string_view name) const {
    return std::any_of(entries_.begin(), entries_.end(),
                       [name](const Entry& e) { return EqualsIgnoreCase(e.first, name); });
}

std::optional<std::string> HttpHeaders::Get(std::string_view name) const {
    // Stays empty when no field matches, which differs from a field whose value is empty text.
    std::optional<std::string> value;
    for (const auto& [key, text] : entries_) {
        if (!EqualsIgnoreCase(key, name)) continue;
        if (value)
            *value += ", " + text;
        else
            value = text;
    }
    return value;
}

}  // namespace Engine::Net
