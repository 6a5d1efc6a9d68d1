/*
 * Fills a panel of cheat buttons whose handlers look up the game's managers at the moment of the
 * press, so the panel can be built before any of them exists. Currency, experience, clock and time
 * scale buttons go through small local helpers that take a fixed value and do nothing harmful when
 * the manager is absent. The panel's own address travels into the time scale handlers as the key
 * of its factor. Registration is a separate step that makes the panel's class known to the type
 * registry as a foldout of the overlay.
 */
#include "game/ui/SimpleCheatsFoldout.h"

#include "game/core/GameCurrencies.h"
#include "game/core/GameDataSaver.h"
#include "game/core/GameManager.h"
#include "game/core/GameTimeManager.h"
#include "game/core/LevelManager.h"
#include "game/ui/RateUsManager.h"
#include "game/ui/UIManager.h"
#include "platform/core/Debug.h"
#include "platform/runtime/Number.h"
#include "platform/runtime/TypeRegistry.h"
#include "platform/storage/Preferences.h"

namespace Tollmere {

using namespace Vantorin::TesterGUI::ElementFactoryExtensions;
using Engine::Debug;

namespace {

// A negative amount takes currency away through the same Add call, with no check against the
// balance: 3000 with -5000 ends at -2000. A missing game is logged, while missing currencies or an
// unset currency type end the press silently.
void AddCurrency(bool money, double amount) {
    if (!GameManager::Instance()) {
        Debug::LogError("GameManager.Instance is null");
        return;
    }
    auto* currencies = GameCurrencies::Instance();
    const auto& type = money ? GameCurrencies::MoneyCurrency : GameCurrencies::PremiumCurrency;
    if (currencies && type) currencies->Add(type.get(), amount);
}

// Without a level manager the press does nothing and writes no line, unlike the clock helpers
// below.
void AddExp(int amount) {
    if (auto* level = LevelManager::Instance()) level->AddExp(amount);
}

void SetTimeOfDay(TimeOfDayType type) {
    auto* clock = GameTimeManager::Instance();
    if (!clock) {
        Debug::LogError("GameTimeManager.Instance is null");
        return;
    }
    clock->DebugSetTimeOfDayType(type);
}

// The key only names this panel's factor; it is never read through.
void SetGameTimeScale(const void* key, float factor) {
    auto* clock = GameTimeManager::Instance();
    if (!clock) {
        Debug::LogError("GameTimeManager.Instance is null");
        return;
    }
    // Removing before adding keeps one factor per key, so 60x followed by 10x counts as 10 and not
    // as 600. The first press removes a key that has no entry yet.
    clock->RemoveTimeScaleModifier(key);
    clock->AddTimeScaleModifier(key, factor);
}

}  // namespace

void SimpleCheatsFoldout::ClearData() {
    GameDataSaver::ClearLocalSave();
    // The running game still holds its progress in memory, so saving on lost focus is blocked;
    // otherwise leaving the window would write the deleted slots again. Without a game the error
    // is logged and the clearing goes on.
    if (auto* game = GameManager::Instance())
        game->SetBlockSavingOnLostFocus(true);
    else
        Debug::LogError("GameManager.Instance is null");
    GameDataSaver::ClearCloudSave();
    // The explicit save after the deletion has its result discarded, so the closing warning
    // appears whether or not it succeeded.
    Engine::Storage::Preferences::DeleteAll();
    (void)Engine::Storage::Preferences::Save();
    Debug::LogWarning("Progress has been cleared. Restart the application");
}

// The handlers capture nothing but the key below, so none of them reads the panel when pressed.
void SimpleCheatsFoldout::FillContent(Vantorin::TesterGUI::IElementFactory& factory) {
    AddButton(factory, "Add Cash (5K)", [] { AddCurrency(true, 5000); });
    AddButton(factory, "Add Cash (50K)", [] { AddCurrency(true, 50000); });
    AddButton(factory, "Remove Cash (5K)", [] { AddCurrency(true, -5000); });
    AddButton(factory, "Add Premium (100)", [] { AddCurrency(false, 100); });
    AddButton(factory, "Add Premium (1K)", [] { AddCurrency(false, 1000); });
    AddButton(factory, "Remove Premium (100)", [] { AddCurrency(false, -100); });
    AddButton(factory, "Print Earned Money", [] {
        if (auto* saver = GameDataSaver::Instance())
            Debug::Log("Earned Money: " + Engine::Number::ToString(saver->GetEarnedMoneyFromDelivery()));
        else
            Debug::LogError("GameDataSaver.Instance is null");
    });
    AddButton(factory, "Add Exp (1)", [] { AddExp(1); });
    AddButton(factory, "Add Exp (5)", [] { AddExp(5); });
    AddButton(factory, "Add Exp (10)", [] { AddExp(10); });
    AddButton(factory, "Set Morning", [] { SetTimeOfDay(TimeOfDayType::Morning); });
    AddButton(factory, "Set Noon", [] { SetTimeOfDay(TimeOfDayType::Noon); });
    AddButton(factory, "Set Afternoon", [] { SetTimeOfDay(TimeOfDayType::Afternoon); });
    AddButton(factory, "Set Night", [] { SetTimeOfDay(TimeOfDayType::Night); });
    // The address tells this panel's factor apart from modifiers registered under other keys,
    // which stay in force.
    const void* key = this;
    AddButton(factory, "Time Scale 60x", [key] { SetGameTimeScale(key, 60); });
    AddButton(factory, "Time Scale 10x", [key] { SetGameTimeScale(key, 10); });
    // A factor of 1 is registered rather than the entry removed. Both leave the product of the
    // other factors as it is, so another modifier of 0.5 still gives 0.5.
    AddButton(factory, "Time Scale 1x", [key] { SetGameTimeScale(key, 1); });
    AddButton(factory, "Open RateUs", [] {
        if (auto* ui = UIManager::Instance())
            ui->ShowRateUsPopup();
        else
            Debug::LogError("UIManager.Instance is null");
    });
    AddButton(factory, "Reset RateUs Data", [] {
        if (auto* rateUs = RateUsManager::Instance())
            rateUs->ResetData();
        else
            Debug::LogError("RateUsManager.Instance is null");
    });
    AddButton(factory, "Reset RateUs Last Appearance Date", [] {
        if (auto* rateUs = RateUsManager::Instance())
            rateUs->ResetLastAppearanceDate();
        else
            Debug::LogError("RateUsManager.Instance is null");
    });
    AddButton(factory, "Clear Data", [] { ClearData(); });
}

void RegisterGameTesterPanels() {
    // The overlay's interface types go in before the class that declares itself an implementer of
    // one of them.
    Vantorin::TesterGUI::RegisterTesterGuiInterfaceTypes();
    Engine::TypeRegistry::Instance().RegisterAssembly("Tollmere.TesterPanels", [](Engine::TypeRegistry::Unit& unit) {
        unit.Class<SimpleCheatsFoldout>("Tollmere.SimpleCheatsFoldout")
            .Implements<Vantorin::TesterGUI::ITesterGUIFoldout>();
    });
}

}  // namespace Tollmere
