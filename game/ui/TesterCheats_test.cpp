// The game's cheats panel of the tester overlay, pressed in the authored game scene and without one.
#include "game/core/GameCurrencies.h"
#include "game/core/GameDataSaver.h"
#include "game/core/GameManager.h"
#include "game/core/GameTimeManager.h"
#include "game/core/LevelManager.h"
#include "game/ui/SimpleCheatsFoldout.h"
#include "game/ui/testing/AuthoredGameScene.h"
#include "platform/core/Time.h"
#include "platform/storage/Preferences.h"
#include "platform/testing/LogCapture.h"
#include "platform/testing/TestHost.h"
#include "platform/ui/Controls.h"
#include "sdk/tester/overlay/RecordingElementFactory.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace Tollmere {
namespace {

using Vantorin::TesterGUI::RecordingElementFactory;

// Matches the caption exactly and raises the click synchronously, so effects can be checked on the
// next line. An unknown caption adds a failure but does not stop the calling test.
void Press(RecordingElementFactory& panel, const std::string& text) {
    for (auto* button : panel.Content()->FindAll<Engine::UI::ButtonElement>())
        if (button->text == text) {
            button->clicked.Raise();
            return;
        }
    ADD_FAILURE() << "no button " << text;
}

class CheatsInTheGameTest : public ::testing::Test {
protected:
    void SetUp() override {
        Testing::PrepareAuthoredGameScene();
        // A fatal failure inside the helper would return from the helper alone; the wrapper also
        // ends the set-up before the panel is filled.
        ASSERT_NO_FATAL_FAILURE(Testing::StartAuthoredGameScene(host_));
        cheats_.FillContent(panel_);
    }
    // Runs before the fixture's members are destroyed, so the panel lists are emptied while the
    // host still exists.
    void TearDown() override { Testing::ClearPanelLists(); }
    double Money() { return GameCurrencies::Instance()->GetAmount(GameCurrencies::MoneyCurrency.get()); }

    // Declared first and so destroyed last: the log, the panel and its factory go before the host
    // does.
    Engine::Testing::TestHost host_;
    Engine::Testing::LogCapture log_;
    SimpleCheatsFoldout cheats_;
    RecordingElementFactory panel_;
};

TEST_F(CheatsInTheGameTest, CurrencyGoesBelowZeroAndTheEarnedMoneyIsPrinted) {
    // A known start makes the sums exact: 3000 - 5000 = -2000, which shows that nothing clamps at
    // zero, and -2000 + 50000 = 48000.
    GameCurrencies::Instance()->Set(GameCurrencies::MoneyCurrency.get(), 3000);
    Press(panel_, "Remove Cash (5K)");
    EXPECT_DOUBLE_EQ(Money(), -2000);
    Press(panel_, "Add Cash (50K)");
    EXPECT_DOUBLE_EQ(Money(), 48000);
    // The premium amount comes from the scene, so the check is relative to what was there before
    // the press.
    const double premium = GameCurrencies::Instance()->GetAmount(GameCurrencies::PremiumCurrency.get());
    Press(panel_, "Add Premium (1K)");
    EXPECT_DOUBLE_EQ(GameCurrencies::Instance()->GetAmount(GameCurrencies::PremiumCurrency.get()), premium + 1000);
    Press(panel_, "Print Earned Money");
    EXPECT_TRUE(log_.Contains("Earned Money: "));
    const int exp = LevelManager::Instance()->GetExp();
    Press(panel_, "Add Exp (5)");
    EXPECT_EQ(LevelManager::Instance()->GetExp(), exp + 5);
}

TEST_F(CheatsInTheGameTest, TheTimeScaleKeepsOnlyThePanelsLastFactorTimesTheOthers) {
    auto* clock = GameTimeManager::Instance();
    // The address of this local serves as a second key beside the panel's; its value plays no
    // part.
    const int other = 0;
    clock->AddTimeScaleModifier(&other, 0.5f);
    Press(panel_, "Time Scale 60x");
    Press(panel_, "Time Scale 10x");
    // 0.5 * 10 = 5. Had the earlier 60 stayed registered, the product would be 300.
    EXPECT_FLOAT_EQ(Engine::Time::timeScale(), 5);
    Press(panel_, "Time Scale 1x");
    EXPECT_FLOAT_EQ(Engine::Time::timeScale(), 0.5f);

    Press(panel_, "Set Night");
    // The time reached by the button is noted, the clock is moved away to 30000, and a second jump
    // to night must land on the same time. The day state is still expected to be Day, because the
    // time of day type and the day state are separate values.
    const float night = clock->CurrentTime;
    clock->SetCurrentTime(30000);
    clock->DebugSetTimeOfDayType(TimeOfDayType::Night);
    EXPECT_EQ(clock->CurrentTime, night);
    EXPECT_EQ(clock->CurrentDayState, DayStateType::Day);
}

TEST_F(CheatsInTheGameTest, ClearDataDeletesTheSlotsAndPreferencesAndNoFocusLossSavesAgain) {
    host_.StepSeconds(6, 0.05f);
    // An explicit save comes before the clearing, so the deletion is tried on a game that has
    // already saved.
    GameDataSaver::Instance()->SaveData();
    host_.Step(5);
    Press(panel_, "Clear Data");
    EXPECT_TRUE(log_.Contains(Engine::LogType::Warning, "Progress has been cleared. Restart the application"));
    // Losing the focus is the moment the block is meant for. The files and the preference key are
    // checked after the focus has gone and come back, so anything written on the way would show.
    host_.SetFocus(false);
    host_.Step(5);
    host_.SetFocus(true);
    host_.Step(5);
    for (const char* slot : {"save", "save_1", "save_2", "save_3"})
        EXPECT_FALSE(std::filesystem::exists(host_.dataPath() / slot)) << slot;
    EXPECT_FALSE(Engine::Storage::Preferences::HasKey("DataSaver.LastSaveIndexKey"));
}

TEST(CheatsWithoutTheGameTest, EveryButtonSaysWhatIsMissingAndNothingBreaks) {
    Engine::Testing::TestHost host;
    Engine::Testing::LogCapture log;
    SimpleCheatsFoldout cheats;
    RecordingElementFactory panel;
    cheats.FillContent(panel);
    // Clicks the whole panel in one pass, the clearing included, with no game scene started in the
    // host.
    for (auto* button : panel.Content()->FindAll<Engine::UI::ButtonElement>()) button->clicked.Raise();
    EXPECT_TRUE(log.Contains(Engine::LogType::Error, "GameManager.Instance is null"));
    EXPECT_TRUE(log.Contains(Engine::LogType::Error, "GameTimeManager.Instance is null"));
    // The warning is the last line of the clearing, so finding it proves that the missing game
    // manager did not cut the clearing short.
    EXPECT_TRUE(log.Contains("Progress has been cleared. Restart the application"));
}

}  // namespace
}  // namespace Tollmere
