/*
 * Keeps on-screen labels in step with the currency store, the game clock and the selected
 * language. The currency element hears of changes only after SubscribeToTrackedCurrencyChanged is
 * called, which its own Start does not do; each event then leads to a render that compares the
 * amount with the previous one and passes on the difference to be flashed. The clock element
 * combines events with a check in Update, and takes up the day and language events only once the
 * save is loaded. Handlers are removed before they are added, so repeated set-up leaves one
 * subscription, and they are removed again on destruction.
 */
#include "game/ui/ValueElementsUI.h"

#include "game/core/GameCurrencies.h"
#include "game/core/GameCurrencyManager.h"
#include "game/core/GameManager.h"
#include "game/core/GameTimeManager.h"
#include "game/core/Utils.h"
#include "game/ui/UIManager.h"
#include "platform/core/Waits.h"
#include "platform/tween/Tweens.h"
#include "studio/localization/GameText.h"

#include <cmath>

namespace Tollmere {

using VorlGames::VorlGameResources::GameCurrencyManager;
using Engine::Tweening::Tweens;

// ---- currency ----

void GameCurrencyElementUI::Start() {
    // A bar shown before its elements started has already rendered: its first flash stays.
    if (!hideChangeLabelCoroutine.IsRunning()) HideChangeLabel();
}

// Hides the label here because the routine, once stopped, no longer reaches its own hide.
void GameCurrencyElementUI::OnDisable() {
    if (hideChangeLabelCoroutine.IsRunning()) StopRoutine(hideChangeLabelCoroutine);
    hideChangeLabelCoroutine = {};
    HideChangeLabel();
}

void GameCurrencyElementUI::OnDestroy() { UnSubscribeToTrackedCurrencyChanged(); }

void GameCurrencyElementUI::SubscribeToTrackedCurrencyChanged() {
    auto* manager = GameCurrencyManager::Instance();
    if (!manager || !trackedCurrencyType) return;
    manager->UnsubscribeOnValueChanged(trackedCurrencyType.get(), this,
                                       &GameCurrencyElementUI::OnTrackedCurrencyChanged);
    manager->SubscribeOnValueChanged(trackedCurrencyType.get(), this, &GameCurrencyElementUI::OnTrackedCurrencyChanged);
}

// The handler is looked up under the type tracked now, so unsubscribe before assigning another
// type; otherwise the handler stays registered under the old one, even past OnDestroy.
void GameCurrencyElementUI::UnSubscribeToTrackedCurrencyChanged() {
    auto* manager = GameCurrencyManager::Instance();
    if (!manager || !trackedCurrencyType) return;
    manager->UnsubscribeOnValueChanged(trackedCurrencyType.get(), this,
                                       &GameCurrencyElementUI::OnTrackedCurrencyChanged);
}

void GameCurrencyElementUI::OnTrackedCurrencyChanged(double amount) {
    (void)amount;
    Render();
}

void GameCurrencyElementUI::Render() {
    const MyGameCurrencyType* type = trackedCurrencyType.get();
    if (!type) return;
    if (auto* name = nameLabel.get()) name->text = type->GetDisplayName();
    if (auto* label = amountLabel.get()) {
        auto* currencies = GameCurrencies::Instance();
        const float amount = currencies ? static_cast<float>(currencies->GetAmount(type)) : 0.0f;
        label->text = type->GetText(amount, false, true);
        // A first render at 50 compares with 0 and passes on +50; a next one at 30 passes on -20.
        // Without an amount label nothing is compared and lastRenderValue stays as it was.
        const float difference = amount - lastRenderValue;
        if (difference != 0.0f) ShowCurrencyChange(difference);
        lastRenderValue = amount;
    }
    if (auto* icon = image.get()) {
        // Loaded once per name: a render runs at every change of the amount.
        if (type->GetSprite() != spriteName_ || !spriteLoaded_) {
            spriteName_ = type->GetSprite();
            spriteLoaded_ = spriteName_.empty() ? nullptr : Engine::Render::Sprite::Load(spriteName_);
        }
        // A failed load leaves no sprite, so the next render tries again. Meanwhile, as with an
        // empty name, the icon keeps the picture it had.
        if (spriteLoaded_) icon->sprite = spriteLoaded_;
    }
}

void GameCurrencyElementUI::HideChangeLabel() {
    if (auto* label = showChangeLabel.get()) label->sceneObject().SetActive(false);
}

// The tint depends on showChange and the change label too: without them the method returns before
// reaching it. A running flash is stopped first, so that its routine cannot hide the new text
// early.
void GameCurrencyElementUI::ShowCurrencyChange(float difference) {
    Engine::UI::Text* label = showChangeLabel.get();
    if (!showChange || !label) return;
    if (hideChangeLabelCoroutine.IsRunning()) StopRoutine(hideChangeLabelCoroutine);
    hideChangeLabelCoroutine = {};
    HideChangeLabel();
    if (difference == 0.0f || std::isnan(difference)) return;
    label->text = (difference >= 0.0f ? "+" : "-") + UIManager::FloatPriceFormat(std::fabs(difference), true);
    // Refused while the element is inactive: then the change is not flashed.
    if (sceneObject().activeInHierarchy())
        hideChangeLabelCoroutine = StartRoutine(HideChangeLabelAfterDelay(showChangeHideDelay));
    if (!showAmountLabelColorChange) return;
    if (auto* amount = amountLabel.get()) {
        // Drops the tweens of the previous change and starts from the default colour; a delayed
        // return still pending would otherwise pull against the new tint.
        Tweens::Kill(*amount);
        amount->color = defaultAmountLabelColor;
        // With a duration of 1 second the tint takes the first 0.5 s, and the return, delayed by
        // 0.5 s, ends at 1 s.
        const float half = showAmountLabelColorChangeDuration * 0.5f;
        Tweens::GraphicColor(
            *amount, difference > 0.0f ? showAmountLabelColorChangeOnIncrease : showAmountLabelColorChangeOnDecrease,
            half);
        Tweens::GraphicColor(*amount, defaultAmountLabelColor, half).SetDelay(half);
    }
}

// The label is switched on inside the routine, so a refused start leaves it hidden instead of
// shown with nothing to hide it.
Engine::Routine GameCurrencyElementUI::HideChangeLabelAfterDelay(float delay) {
    if (auto* label = showChangeLabel.get()) label->sceneObject().SetActive(true);
    co_await Engine::Tasks::WaitScaledSeconds(delay);
    HideChangeLabel();
}

// ---- clock and weekday ----

void GameDateTimeElementUI::Start() {
    auto* game = GameManager::Instance();
    if (!game) return;
    game->AfterSaveLoaded.Remove(this, &GameDateTimeElementUI::OnAfterSaveLoaded);
    game->AfterSaveLoaded.Add(this, &GameDateTimeElementUI::OnAfterSaveLoaded);
    // An element that starts after the game did (one under a view hidden until then) would never
    // hear the event.
    if (game->IsInitialized()) OnAfterSaveLoaded();
}

// May run both from Start and from the event. The hour is left to Update: prevTime starts at -1,
// so even a clock at 0 differs by 1 and gets its first write there.
void GameDateTimeElementUI::OnAfterSaveLoaded() {
    if (auto* clock = GameTimeManager::Instance()) dayType = clock->CurrentDayType;
    GameTimeManager::e_OnDayStateChanged.Remove(this, &GameDateTimeElementUI::OnDayStateChanged);
    GameTimeManager::e_OnDayStateChanged.Add(this, &GameDateTimeElementUI::OnDayStateChanged);
    GameText::LanguageChanged.Remove(this, &GameDateTimeElementUI::WriteDay);
    GameText::LanguageChanged.Add(this, &GameDateTimeElementUI::WriteDay);
    WriteDay();
}

// The day and language events are static and outlive the element, so handlers left behind would be
// called on a destroyed object.
void GameDateTimeElementUI::OnDestroy() {
    if (auto* game = GameManager::Instance())
        game->AfterSaveLoaded.Remove(this, &GameDateTimeElementUI::OnAfterSaveLoaded);
    GameTimeManager::e_OnDayStateChanged.Remove(this, &GameDateTimeElementUI::OnDayStateChanged);
    GameText::LanguageChanged.Remove(this, &GameDateTimeElementUI::WriteDay);
}

void GameDateTimeElementUI::WriteDay() {
    auto* clock = GameTimeManager::Instance();
    if (auto* label = dayLabel.get(); label && clock)
        label->text = GameTimeManager::GetDayLocalized(clock->CurrentDayType);
}

void GameDateTimeElementUI::WriteHour() {
    auto* clock = GameTimeManager::Instance();
    if (auto* label = hourLabel.get(); label && clock) label->text = Utils::GetHourTime(clock->CurrentTime);
}

// Writes the hour at once instead of waiting for the step in Update, and leaves prevTime alone so
// that step is not restarted.
void GameDateTimeElementUI::OnDayStateChanged(DayStateType state) {
    (void)state;
    WriteHour();
}

void GameDateTimeElementUI::Update() {
    auto* clock = GameTimeManager::Instance();
    if (!clock) return;
    // The absolute difference also catches a clock that is set back: after a write at 480, 480.9
    // changes nothing, while 481 or 360 rewrites both labels.
    if (std::fabs(clock->CurrentTime - prevTime) >= 1.0f) {
        prevTime = clock->CurrentTime;
        WriteHour();
        WriteDay();
    }
    // Catches a weekday that changes while the time has moved by less than 1 since the last
    // rewrite.
    if (clock->CurrentDayType != dayType) {
        dayType = clock->CurrentDayType;
        WriteDay();
    }
}

// ---- fixed label ----

void LocalizedLabelUI::Awake() {
    if (!label.get())
        if (auto* own = GetComponent<Engine::UI::Text>()) label = Engine::Ref<Engine::UI::Text>(own);
    // Subscribed from Awake until OnDestroy, not just while enabled, so the handler stays
    // registered while the label is disabled.
    GameText::LanguageChanged.Remove(this, &LocalizedLabelUI::Render);
    GameText::LanguageChanged.Add(this, &LocalizedLabelUI::Render);
}

void LocalizedLabelUI::OnEnable() { Render(); }

void LocalizedLabelUI::OnDestroy() { GameText::LanguageChanged.Remove(this, &LocalizedLabelUI::Render); }

// Before the texts are ready the label keeps what it shows, and the next enable or language change
// tries again. An empty key also leaves the text alone.
void LocalizedLabelUI::Render() {
    if (!GameText::IsReady()) return;
    if (auto* text = label.get(); text && !localizationKey.empty()) text->text = GameText::Localize(localizationKey);
}

}  // namespace Tollmere
