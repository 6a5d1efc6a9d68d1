#pragma once

#include "game/ui/RenderOnEnable.h"
#include "game/ui/ValueElementsUI.h"
#include "game/ui/framework/UIView.h"
#include "platform/core/Ref.h"
#include "platform/core/SceneBehaviour.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"

#include <vector>

namespace Tollmere {

// The player's level, shown from 1, and the experience gathered towards the next one.
class LevelElementUI final : public Engine::SceneBehaviour, public IRender {
public:
    // Scene settings.
    Engine::Ref<Engine::UI::Text> levelLabel;
    Engine::Ref<Engine::UI::Image> expFilledImage;

    void Render() override;
    void SubscribeToLevelChange();
    void UnSubscribeToTrackedCurrencyChanged();

private:
    void OnLevelUp(int level);
};

// The always-present strip of the walking HUD: currencies, level and the settings, menu and map
// buttons. It follows the game only while shown, so what changed while hidden is drawn (and a
// currency change flashed) at the next showing.
class TopBarView : public VorlGames::VorlUI::Runtime::Scripts::Components::UIView, public IRender {
public:
    // Scene settings.
    std::vector<Engine::Ref<GameCurrencyElementUI>> currencyElements;
    Engine::Ref<LevelElementUI> levelElementUI;

    void Render() override;
    void OnSettingClick();
    // The menu opens on the tab last asked for.
    void OnMenuClick();
    void OnMapClick();

protected:
    void OnShowEnumeratorStart() override;
    void OnHideEnumeratorStart() override;
};

}  // namespace Tollmere
