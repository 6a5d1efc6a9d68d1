/*
 * Keeps one replaceable lookup for the whole process and passes text keys through it.
 */
#include "game/core/GameText.h"

#include <utility>

namespace Tollmere {

namespace {
GameText::Lookup& Current() {
    // Created on first call, so static initializers elsewhere can already use it.
    static GameText::Lookup lookup;
    return lookup;
}
}  // namespace

std::string GameText::Localize(std::string_view key) {
    const Lookup& lookup = Current();
    return lookup ? lookup(key) : std::string(key);
}

GameText::Lookup GameText::SetLookup(Lookup lookup) { return std::exchange(Current(), std::move(lookup)); }

}  // namespace Tollmere
