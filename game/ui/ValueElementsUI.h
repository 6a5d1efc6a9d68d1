#pragma once

#include "game/core/GameTimeSpan.h"
#include "game/core/MyGameCurrencyType.h"
#include "game/ui/RenderOnEnable.h"
#include "platform/core/Color.h"
#include "platform/core/Ref.h"
#include "platform/core/Routine.h"
#include "platform/core/SceneBehaviour.h"
#include "platform/render/Sprite.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"

#include <memory>
#include <string>

namespace Tollmere {

// One currency's amount, name and icon. When asked, every change of the amount flashes as a signed
// label for a while and tints the amount towards a rise or a fall colour and back.
class GameCurrencyElementUI final : public Engine::SceneBehaviour, public IRender {
public:
    // Scene settings.
    std::shared_ptr<const MyGameCurrencyType> trackedCurrencyType;
    Engine::Ref<Engine::UI::Text> nameLabel;
    Engine::Ref<Engine::UI::Text> amountLabel;
    Engine::Ref<Engine::UI::Image> image;
    Engine::Color defaultAmountLabelColor = Engine::Color::white();
    bool showChange = false;
    float showChangeHideDelay = 1.0f;
    Engine::Ref<Engine::UI::Text> showChangeLabel;
    bool showAmountLabelColorChange = false;
    float showAmountLabelColorChangeDuration = 1.0f;
    Engine::Color showAmountLabelColorChangeOnIncrease = Engine::Color::white();
    Engine::Color showAmountLabelColorChangeOnDecrease = Engine::Color::white();

    // The amount at the previous render; the first render compares against 0.
    float lastRenderValue = 0.0f;
    Engine::RoutineHandle hideChangeLabelCoroutine;

    void Render() override;
    void SubscribeToTrackedCurrencyChanged();
    void UnSubscribeToTrackedCurrencyChanged();
    // The new amount is not used: the render reads the amount itself.
    void OnTrackedCurrencyChanged(double amount);
    void ShowCurrencyChange(float difference);

protected:
    void Start() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    Engine::Routine HideChangeLabelAfterDelay(float delay);
    void HideChangeLabel();

    std::string spriteName_;
    std::shared_ptr<Engine::Render::Sprite> spriteLoaded_;
};

// The game clock's hour and weekday. Follows the clock from the end of start-up on.
class GameDateTimeElementUI final : public Engine::SceneBehaviour {
public:
    // Scene settings.
    Engine::Ref<Engine::UI::Text> dayLabel;
    Engine::Ref<Engine::UI::Text> hourLabel;

    // The game time of the last hour rewrite.
    float prevTime = -1.0f;
    DayType dayType = DayType::Monday;

    void OnAfterSaveLoaded();
    void OnDayStateChanged(DayStateType state);
    void WriteDay();
    void WriteHour();

protected:
    void Start() override;
    void Update() override;
    void OnDestroy() override;
};

// A fixed label in the selected language.
class LocalizedLabelUI final : public Engine::SceneBehaviour {
public:
    // Scene settings; without a label, the text of its own object.
    Engine::Ref<Engine::UI::Text> label;
    std::string localizationKey;

    void Render();

protected:
    void Awake() override;
    void OnEnable() override;
    void OnDestroy() override;
};

}  // namespace Tollmere
