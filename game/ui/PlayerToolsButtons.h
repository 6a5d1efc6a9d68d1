#pragma once

#include "game/ui/RenderOnEnable.h"
#include "platform/core/Ref.h"
#include "platform/core/SceneObject.h"
#include "platform/core/SceneBehaviour.h"
#include "platform/core/Event.h"

#include <string>
#include <vector>

namespace Tollmere {

// The HUD's tool buttons: one per tool id; a tool's button shows only while nothing is carried and
// that tool is not in hand.
class PlayerToolsButtons final : public Engine::SceneBehaviour, public IRender {
public:
    struct ToolButton {
        std::string toolId;
        Engine::Ref<Engine::SceneObject> button;
    };
    // Scene setting.
    std::vector<ToolButton> toolButtons;

    void ShowTools();
    // Hides every tool button until ShowTools.
    void HideTools();
    bool IsShown() const { return !toolsHidden; }
    // A tap on the button of this tool.
    void SelectTool(const std::string& toolId);
    // Nothing while the row is hidden.
    void Render() override;

protected:
    void Awake() override;
    void OnDestroy() override;

private:
    bool toolsHidden = false;
};

// One tool button: its tap puts the tool in the player's hand.
class SetPlayerTool final : public Engine::SceneBehaviour {
public:
    // Scene setting; an empty id makes the button do nothing.
    std::string playerToolId;
    const std::string& PlayerToolId() const { return playerToolId; }

    // The button's tap.
    void SetTool();
};

// The jump button: a tap asks the player to jump.
class JumpButton final : public Engine::SceneBehaviour {
public:
    void OnClick();

protected:
    void Start() override;
    void OnDestroy() override;

private:
    Engine::EventToken clickToken_{};
    bool listening_ = false;
};

}  // namespace Tollmere
