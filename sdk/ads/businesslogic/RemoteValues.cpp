/*
 * Looks up keys in a remote-configuration map that may be absent and reads their text as a flag or
 * a list. Every reader goes through Find, so a null map and a missing key look the same to it.
 */
#include "sdk/ads/businesslogic/RemoteValues.h"

#include <cctype>

namespace Vantorin::BusinessLogic::RemoteValues {

namespace {

std::string Upper(std::string text) {
    // toupper is undefined for negative values other than EOF, and a signed char is negative for
    // bytes above 127.
    for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

std::string Trimmed(const std::string& text) {
    const auto first = text.find_first_not_of(" \t\r\n");
    if (first == std::string::npos) return {};
    const auto last = text.find_last_not_of(" \t\r\n");
    return text.substr(first, last - first + 1);
}

}  // namespace

std::optional<std::string> Find(const Firebase::RemoteConfigValues* config, const std::string& key) {
    if (!config) return std::nullopt;
    const auto found = config->find(key);
    if (found == config->end()) return std::nullopt;
    return found->second;
}

// Not the opposite of IsFalse: a missing key or a value such as "1" makes both return false.
bool IsTrue(const Firebase::RemoteConfigValues* config, const std::string& key) {
    const auto value = Find(config, key);
    return value && Upper(*value) == "TRUE";
}

bool IsFalse(const Firebase::RemoteConfigValues* config, const std::string& key) {
    const auto value = Find(config, key);
    return value && Upper(*value) == "FALSE";
}

void FillList(std::set<std::string>& list, const Firebase::RemoteConfigValues* config, const std::string& key) {
    list.clear();
    const auto value = Find(config, key);
    if (!value) return;
    std::size_t from = 0;
    // The end position itself is allowed: for "a,b," the last round starts at 4, finds an empty
    // piece and stops.
    while (from <= value->size()) {
        const auto comma = value->find(',', from);
        const auto piece = value->substr(from, comma == std::string::npos ? std::string::npos : comma - from);
        if (!piece.empty()) list.insert(Trimmed(piece));
        if (comma == std::string::npos) break;
        from = comma + 1;
    }
}

}  // namespace Vantorin::BusinessLogic::RemoteValues
