#pragma once

namespace VorlGames::VorlAds::Runtime {

// The game's waiting screen as the ads facade reaches it. The screen belongs to the game, above this
// module, so the game binds it at start-up and the screen itself counts its holders. Unbound, holding
// changes nothing.
class WaitingScreenLink {
public:
    using HolderCall = void (*)(const void* holder);

    static void Bind(HolderCall show, HolderCall hide);
    static void Unbind() { Bind(nullptr, nullptr); }
    static void Show(const void* holder);
    static void Hide(const void* holder);

private:
    static inline HolderCall showCall = nullptr;
    static inline HolderCall hideCall = nullptr;
};

}  // namespace VorlGames::VorlAds::Runtime
