#pragma once

namespace VorlGames::VorlUI::Runtime::Scripts::Misc {

// Bounds of alpha values and alpha offsets of the fade animation.
struct Constants {
    static constexpr float MinAlpha = 0.0f;
    static constexpr float MaxAlpha = 1.0f;
    static constexpr float MinAlphaOffset = -1.0f;
    static constexpr float MaxAlphaOffset = 1.0f;
};

}  // namespace VorlGames::VorlUI::Runtime::Scripts::Misc
