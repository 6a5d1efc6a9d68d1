/*
 * Resolves text keys through one lookup shared by the whole process and fills numbered marks in
 * the result.
 */
#include "studio/localization/GameText.h"

#include <utility>

namespace Tollmere {

namespace {
GameText::Lookup& Current() {
    // Built on first use, so even a call during static initialization finds it constructed.
    static GameText::Lookup lookup;
    return lookup;
}
}  // namespace

std::string GameText::Localize(std::string_view key) {
    const Lookup& lookup = Current();
    return lookup ? lookup(key) : std::string(key);
}

std::string GameText::FillParams(std::string text, const std::vector<std::string>& args) {
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string mark = "{" + std::to_string(i) + "}";
        // The search resumes after the inserted text, so an argument containing its own mark is
        // not replaced endlessly.
        for (std::size_t at = text.find(mark); at != std::string::npos; at = text.find(mark, at + args[i].size()))
            text.replace(at, mark.size(), args[i]);
    }
    return text;
}

std::string GameText::LocalizeParams(std::string_view key, const std::vector<std::string>& args) {
    return FillParams(Localize(key), args);
}

GameText::Lookup GameText::SetLookup(Lookup lookup) { return std::exchange(Current(), std::move(lookup)); }

}  // namespace Tollmere
