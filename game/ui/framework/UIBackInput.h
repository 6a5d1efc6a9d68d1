#pragma once

#include "platform/core/Ref.h"
#include "studio/common/Singleton.h"

#include <vector>

namespace VorlGames::VorlUI::Runtime::Scripts::Components {
class UIPanel;
}

namespace VorlGames::VorlUI::Runtime::Scripts::Misc {

// The stack of panels that the back key closes, most recent on top. The panels' show and hide
// routines push and take themselves off it; each frame the back key hides the top panel with its
// animation. Without an instance the static operations do nothing.
class UIBackInput : public Common::PersistentSingleton<UIBackInput> {
public:
    float cooldown = 0.1f;  // scaled seconds between two handled presses
    // Weak: a destroyed panel stays listed and reads as none.
    std::vector<Engine::Ref<Components::UIPanel>> onBackInputStack;
    bool lastBlockInput = false;
    bool blockInput = false;
    bool ignore = false;
    float lastBackInputTime = 0;

    static void Add(Components::UIPanel* panel);
    // Takes the panel off only when it is on top.
    static void RemoveThis(Components::UIPanel* panel);
    void RemoveLast();
    static void Clear();
    void SetBlockInput(bool value);
    void RestoreBlockInput();
    static bool IsIgnored() { return false; }

protected:
    void Awake() override;
    void Update() override;
};

}  // namespace VorlGames::VorlUI::Runtime::Scripts::Misc
