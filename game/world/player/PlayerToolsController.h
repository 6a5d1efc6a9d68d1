#pragma once

#include "game/world/player/PlayerTool.h"
#include "platform/core/Event.h"
#include "platform/core/Ref.h"
#include "platform/core/SceneBehaviour.h"

#include <string_view>
#include <typeinfo>
#include <vector>

namespace Tollmere {

// The player's hand tools: the bare hands and the parcel scanner.
class PlayerToolsController final : public Engine::SceneBehaviour {
public:
    static inline Engine::Event<> ToolChanged;

    // Scene settings.
    Engine::Ref<PlayerTool> defaultTool;
    std::vector<Engine::Ref<PlayerTool>> tools;

    PlayerTool* CurrentTool() const { return currentTool_.get(); }

    void Init();
    // Selecting the tool in hand also hides and shows it, clears the focus and raises ToolChanged.
    void SetTool(PlayerTool& tool);
    // The first tool of exactly this kind or with this id; nothing happens when none matches.
    void SetTool(const std::type_info& kind);
    void SetTool(std::string_view toolId);
    template <class T>
    void SetTool() {
        SetTool(typeid(T));
    }

private:
    Engine::Ref<PlayerTool> currentTool_;
};

}  // namespace Tollmere
