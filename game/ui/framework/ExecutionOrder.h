#pragma once

namespace VorlGames::VorlUI::Runtime::Scripts::Misc {

// Start and per-frame order of the module's components: the master canvas before every panel,
// panels before ordinary scene components (0).
struct ExecutionOrder {
    static constexpr int MANAGER = -200;
    static constexpr int UIVIEW = -100;
};

}  // namespace VorlGames::VorlUI::Runtime::Scripts::Misc
