#pragma once

#include "platform/core/Ref.h"
#include "studio/common/Singleton.h"

#include <vector>

namespace VorlGames::VorlUI::Runtime::Scripts::Components {
class UIPanel;
}

namespace VorlGames::VorlUI::Runtime::Scripts::Misc {

// The stack of panels that the back key closes, most recent on top. The panels' show and hide
// routines push and take themselves off it. Without an instance the static operations do nothing.
class UIBackInput : public Common::PersistentSingleton<UIBackInput> {
public:
    std::vector<Engine::Ref<Components::UIPanel>> onBackInputStack;
    bool ignore = false;

    static void Add(Components::UIPanel* panel);
    // Takes the panel off only when it is on top.
    static void RemoveThis(Components::UIPanel* panel);
    void RemoveLast();
    static void Clear();
    static bool IsIgnored() { return false; }
};

}  // namespace VorlGames::VorlUI::Runtime::Scripts::Misc
