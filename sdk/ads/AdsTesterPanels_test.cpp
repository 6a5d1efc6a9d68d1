// The ads tester panels: the per-kind controller panels under "Advertisements Tester", their status
// blocks, and the controller log list, on real controllers with scripted providers.
#include "platform/testing/LogCapture.h"
#include "platform/testing/TestHost.h"
#include "platform/ui/DocumentComponent.h"
#include "platform/ui/LayoutDocument.h"
#include "platform/ui/PanelInput.h"
#include "sdk/ads/AdvertisementsControllerFoldout.h"
#include "sdk/ads/AdvertisementsFoldout.h"
#include "sdk/ads/AdvertisementsTypes.h"
#include "sdk/ads/InterstitialController.h"
#include "sdk/ads/RewardedController.h"
#include "sdk/ads/ScriptedAdProvider.h"
#include "sdk/ads/ScriptedSelector.h"
#include "sdk/foundation/config/Config.h"
#include "sdk/foundation/core/Core.h"
#include "sdk/foundation/json/JsonParser.h"
#include "sdk/foundation/threading/ThreadUtility.h"
#include "sdk/tester/overlay/RecordingElementFactory.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <typeindex>
#include <vector>

namespace Ads = Vantorin::Advertisements;
namespace UI = Engine::UI;
using Ads::AdState;
using Engine::Testing::LogCapture;
using Engine::Testing::TestHost;
using Vantorin::Core;
using Vantorin::TesterGUI::RecordingElementFactory;
using namespace Vantorin::Advertisements::Testing;
using ::testing::HasSubstr;
using ::testing::MatchesRegex;

namespace AdsTesterPanelsTests {

using Interstitial = Ads::IInterstitialAdResult;
using Rewarded = Ads::IRewardedAdResult;

// Named as the real providers are, so the panel's names can be checked.
class AlMaxInterstitialProvider : public ScriptedMediationProvider<Interstitial, Ads::InterstitialAdResult> {};
// The status block is expected to list this class as "CrossPromo", without the
// "InterstitialProvider" ending, so renaming the class breaks the label checks.
class CrossPromoInterstitialProvider : public ScriptedCrossPromoProvider<Interstitial, Ads::InterstitialAdResult> {};
// Splits a rewarded show in two: Show fills the result and stays in Showing until the test calls
// End. That lets a test step frames while the ad is still open.
class AlMaxRewardedProvider : public ScriptedMediationProvider<Rewarded, Ads::RewardedAdResult> {
public:
    // Forwards with empty custom data, so both forms run the same override and mark the result
    // alike.
    void Show(const std::string& placement) override { Show(placement, ""); }
    void Show(const std::string& placement, const std::string& customData) override {
        // Runs before the result is touched: CurrentResult() is dereferenced on the next line, so
        // a result has to exist by then.
        ScriptedMediationProvider::Show(placement, customData);
        // Both flags are set before the state changes, so code reacting to Showing or Finished
        // finds a filled result. The log text "WasRewarded:True" depends on this.
        CurrentResult()->SetWasSuccess(true);
        CurrentResult()->SetWasRewarded(true);
        SetState(AdState::Showing);
    }
    void End() { SetState(AdState::Finished); }
};

// An ads service that hands out the controllers a test made.
class PanelAdsService final : public Ads::IAdvertisementsService {
public:
    bool IsInitialized() const override { return true; }
    void Initialize() override {}
    void Deinitialize() override {}
    // Looks the controller up by the type of its result interface and answers null for a kind that
    // was not started. The test without a controller relies on that null.
    std::shared_ptr<Ads::IAdUnitControllerBase> GetAdUnitControllerByType(std::type_index resultType) override {
        const auto it = controllers.find(resultType);
        return it == controllers.end() ? nullptr : it->second;
    }
    // Both events are handed out by reference to members, so subscribers depend on the service
    // staying alive. This fake does not raise either of them.
    Engine::Event<const Ads::IAdImpressionInfo&>& AdImpression() override { return impression; }
    Engine::Event<bool>& FullscreenAdShown() override { return fullscreen; }

    // Filled by the Start helpers under the same typeid the lookup uses. The map shares ownership
    // of the controllers with the fixture.
    std::map<std::type_index, std::shared_ptr<Ads::IAdUnitControllerBase>> controllers;
    Engine::Event<const Ads::IAdImpressionInfo&> impression;
    Engine::Event<bool> fullscreen;
};

// Builds the ads node with an interstitial and a rewarded unit, both with the same autoPrepare
// value. The result type names are the lookup keys, so they must match the interface names
// exactly.
std::string Configuration(bool autoPrepare) {
    const std::string flag = autoPrepare ? "true" : "false";
    // Adjacent literals are joined before any + applies, and flag is a std::string, so the chain
    // concatenates strings from left to right. With a plain literal in place of flag, the first +
    // would not compile.
    return R"({"AdvertisementsConfigNode": {"enableSelectorLocking": false, "adUnitConfigs": [)"
           R"({"adUnitName": "Interstitial", "adUnitResultType": "IInterstitialAdResult", "autoPrepare": )" +
           flag + "}," + R"({"adUnitName": "Rewarded", "adUnitResultType": "IRewardedAdResult", "autoPrepare": )" +
           flag + "}]}}";
}

// Controllers started with their providers and a selector that takes the first candidate; the panels
// live in a shown document, so their scheduled refreshes tick with the frames.
class AdsTesterPanelsTest : public ::testing::Test {
protected:
    void SetUp() override {
        Ads::RegisterAdvertisementsTypes();
        // The reset comes before the services and the configuration are set, since a later one
        // would undo them.
        Core::ResetForTests();
        Vantorin::Utility::ThreadUtility::SetMainThreadId();
        // The core gets the service while its controller map is still empty. The Start helpers
        // fill the same object later, so a test decides which kinds exist.
        Core::SetServices({service_});
        UseConfiguration(true);
        UI::PanelInput::ResetForTests();
        auto& object = host_.CreateObject("Overlay");
        document_ = &object.AddComponent<UI::DocumentComponent>();
        // The document is assigned while the component is off, so the enabling that follows
        // already finds it, and the root element is first used after that.
        document_->SetEnabled(false);
        document_->document = UI::LayoutDocument::Parse(R"({"root": {"name": "tree"}})", "Overlay");
        document_->SetEnabled(true);
        // Whatever is added to section_ from here on joins the shown tree. A factory whose content
        // is not added, like those in the test without a controller, stays outside it.
        document_->rootVisualElement()->Add(section_.Content());
    }
    // Also runs after tests that started one controller or neither, so Deinitialize has to cope
    // with a controller that was never initialized.
    void TearDown() override {
        interstitial_->Deinitialize();
        rewarded_->Deinitialize();
        // Selector calls a test left open get a null answer, so that whatever waits for them can
        // finish. The Try form suits calls that were answered already.
        for (auto& call : interstitialSelector_->calls) call.answer.TrySetResult(nullptr);
        for (auto& call : rewardedSelector_->calls) call.answer.TrySetResult(nullptr);
        // Time passes while the core still has its services and configuration, so answered calls
        // and delayed work can run out before the reset below.
        host_.StepSeconds(11);
        UI::PanelInput::ResetForTests();
        Core::ResetForTests();
    }
    // Can be called in the middle of a test: the first test switches auto prepare off this way and
    // then builds a second panel under the new setting.
    static void UseConfiguration(bool autoPrepare) {
        Core::SetConfig(std::make_shared<Vantorin::Config>(
            *Vantorin::JsonParser::ParseJsonToPropertyTree(Configuration(autoPrepare))));
    }
    // The selector's mode is set before Initialize, because with auto prepare on the controller
    // may ask for a selection as soon as it starts.
    void StartInterstitial() {
        interstitialSelector_->mode = ScriptedSelector<Interstitial>::Answer::FirstCandidate;
        // The order matters: AlMax comes first, so a selector that takes the first candidate picks
        // it when both are offered, and the status block lists the providers in this order.
        interstitial_->Initialize({alMax_, crossPromo_}, interstitialSelector_);
        // From here on the service returns the controller. A panel built earlier would have found
        // none.
        service_->controllers[typeid(Interstitial)] = interstitial_;
    }
    void StartRewarded() {
        rewardedSelector_->mode = ScriptedSelector<Rewarded>::Answer::FirstCandidate;
        rewarded_->Initialize({rewardedProvider_}, rewardedSelector_);
        service_->controllers[typeid(Rewarded)] = rewarded_;
    }
    // Builds a panel inside the shown section, which lets its scheduled work run. The controller
    // for T must be registered first, or the panel has no element.
    template <class T>
    std::shared_ptr<Ads::AdvertisementsControllerFoldout<T>> Panel(const std::string& name) {
        auto panel =
            std::make_shared<Ads::AdvertisementsControllerFoldout<T>>(section_.GetFactory(section_.Content()), name);
        // A panel without a controller has a null element, and it is then returned without being
        // added.
        if (auto element = panel->GetVisualElement()) section_.Add(element);
        return panel;
    }
    // Returns the first button with exactly this text, or null. Tests dereference the result where
    // the button must exist and compare it with null where it must be absent.
    static UI::ButtonElement* Button(UI::VisualElement& in, const std::string& text) {
        for (auto* button : in.FindAll<UI::ButtonElement>())
            if (button->text == text) return button;
        return nullptr;
    }
    // Compares the whole text, line breaks and leading spaces included, so a multi-line status has
    // to be written out in full.
    static UI::Label* LabelWith(UI::VisualElement& in, const std::string& text) {
        for (auto* label : in.FindAll<UI::Label>())
            if (label->text == text) return label;
        return nullptr;
    }
    // Reads the log rows in display order, oldest first, so front() is the earliest kept line and
    // back() the newest.
    static std::vector<std::string> LogLines(const Vantorin::TesterGUI::Foldouts::ILogFoldout& log) {
        std::vector<std::string> lines;
        for (const auto& row : log.Foldout()->Children()) {
            // The message is the last label of its row, and labels before it are ignored. A row
            // without labels is skipped, so the result can be shorter than the list of rows.
            const auto labels = row->FindAll<UI::Label>();
            if (!labels.empty()) lines.push_back(labels.back()->text);
        }
        return lines;
    }

    // Declared first and so destroyed last: the host outlives the section, controllers and
    // providers declared after it.
    TestHost host_;
    LogCapture log_;
    // Not owned here: it points at the component SetUp adds to an object of host_.
    UI::DocumentComponent* document_ = nullptr;
    RecordingElementFactory section_;
    std::shared_ptr<PanelAdsService> service_ = std::make_shared<PanelAdsService>();
    std::shared_ptr<Ads::InterstitialController> interstitial_ = std::make_shared<Ads::InterstitialController>();
    std::shared_ptr<Ads::Rewarded::RewardedController> rewarded_ =
        std::make_shared<Ads::Rewarded::RewardedController>();
    std::shared_ptr<ScriptedSelector<Interstitial>> interstitialSelector_ =
        std::make_shared<ScriptedSelector<Interstitial>>();
    std::shared_ptr<ScriptedSelector<Rewarded>> rewardedSelector_ = std::make_shared<ScriptedSelector<Rewarded>>();
    std::shared_ptr<AlMaxInterstitialProvider> alMax_ = std::make_shared<AlMaxInterstitialProvider>();
    std::shared_ptr<CrossPromoInterstitialProvider> crossPromo_ = std::make_shared<CrossPromoInterstitialProvider>();
    std::shared_ptr<AlMaxRewardedProvider> rewardedProvider_ = std::make_shared<AlMaxRewardedProvider>();
};

TEST_F(AdsTesterPanelsTest,
       TheInterstitialPanelsTitleFollowsReadinessAndItsButtonsAndAutoPrepareLabelFollowTheConfiguration) {
    StartInterstitial();
    auto panel = Panel<Interstitial>("Interstitial");
    auto& foldout = dynamic_cast<UI::FoldoutElement&>(*panel->GetVisualElement());
    // The title is the name, a space, and then the readiness word or nothing, which explains the
    // trailing space.
    EXPECT_EQ(foldout.text(), "Interstitial ");
    EXPECT_EQ(RecordingElementFactory::LinesOf(foldout),
              (std::vector<std::string>{"Button: Show()", "Button: Prepare()", "Label: Auto prepare: Enabled",
                                        "Section: Logs (0)", "Section: Controller Status Interstitial "}));
    // With auto prepare on, the manual button is dimmed. value_or(1) turns an unset opacity into
    // 1, so a button that was not dimmed fails the check.
    EXPECT_FLOAT_EQ(Button(foldout, "Prepare()")->style.opacity.value_or(1), 0.8f);

    // Set after the controller started and the panel was built, so the title could first be
    // checked in its not-ready form.
    alMax_->onPrepare = PrepareAnswer::ReadyAtOnce;
    UI::PanelInput::Click(*Button(foldout, "Prepare()"));
    // A few frames give the prepare callback time to arrive before the title and the log are read.
    host_.Step(3);
    EXPECT_EQ(foldout.text(), "Interstitial Ready");
    // The panel's log started empty, as "Logs (0)" showed, so the click's call is its first line
    // and the callback its last.
    EXPECT_THAT(LogLines(*panel->LogPanel()).front(), HasSubstr("→ Called: .Prepare(OnPrepare,\"default\");"));
    EXPECT_THAT(LogLines(*panel->LogPanel()).back(),
                MatchesRegex("← PrepareResult Callback for Interstitial Ready : True \\(t=[0-9]+\\.[0-9]{2}s\\)"));
    // No frame is stepped before the next check, so the title has to follow the provider's failure
    // at once and not at a scheduled refresh.
    alMax_->FailLoad();
    EXPECT_EQ(foldout.text(), "Interstitial ");

    // Auto prepare off: said so, and the button at full opacity.
    UseConfiguration(false);
    RecordingElementFactory other;
    auto second = std::make_shared<Ads::AdvertisementsControllerFoldout<Interstitial>>(
        other.GetFactory(other.Content()), "Interstitial");
    auto& secondFoldout = dynamic_cast<UI::FoldoutElement&>(*second->GetVisualElement());
    EXPECT_NE(LabelWith(secondFoldout, "Auto prepare: Disabled"), nullptr);
    // Full opacity means that no opacity style was set, not that it was set to 1.
    EXPECT_FALSE(Button(secondFoldout, "Prepare()")->style.opacity.has_value());
    EXPECT_EQ(Button(secondFoldout, "Hide()"), nullptr) << "only the banner's panel hides and destroys";
}

// Follows one show from the button through the provider to the log, with the reward flag set by
// the scripted provider.
TEST_F(AdsTesterPanelsTest, TheRewardedPanelLogsItsShowAndTheShowsResultWithTheReward) {
    StartRewarded();
    rewardedProvider_->onPrepare = PrepareAnswer::ReadyAtOnce;
    // Prepared before the panel exists, which keeps the prepare out of its log; the first line is
    // then the show call.
    rewarded_->Prepare();
    host_.Step(3);
    auto panel = Panel<Rewarded>("Rewarded");
    auto& foldout = *panel->GetVisualElement();
    UI::PanelInput::Click(*Button(foldout, "Show()"));
    // The show gets frames to begin before End() finishes it, and the steps after that let the
    // result reach the log.
    host_.Step(2);
    rewardedProvider_->End();
    host_.Step(3);
    const auto lines = LogLines(*panel->LogPanel());
    // Stops the test here when lines are lacking, since front() and back() on an empty vector are
    // undefined behaviour.
    ASSERT_GE(lines.size(), 2u) << log_.Text();
    EXPECT_EQ(lines.front(), "→ Called: Show(OnShowResult,\"default\");");
    EXPECT_THAT(lines.back(),
                MatchesRegex("← ShowResult Callback: Rewarded WasRewarded:True Result: .+ \\(t=[0-9]+\\.[0-9]{2}s\\)"));
}

TEST_F(AdsTesterPanelsTest, WithoutAControllerThePanelLogsItsErrorAndBuildsNothing) {
    Ads::AdvertisementsControllerFoldout<Interstitial> panel(section_.GetFactory(section_.Content()), "Interstitial");
    // The class name in the log uses the registry's generic notation: `1 for one parameter,
    // followed by the simple name of the result interface.
    EXPECT_TRUE(log_.Contains("[AdvertisementsControllerFoldout`1:IInterstitialAdResult] Controller was not returned"))
        << log_.Text();
    EXPECT_EQ(panel.GetVisualElement(), nullptr);

    // The section itself lists what exists: here nothing but its label.
    Ads::AdvertisementsFoldout tester;
    RecordingElementFactory factory;
    tester.FillContent(factory);
    EXPECT_EQ(factory.Lines(), (std::vector<std::string>{"Label: Available ad units:"}));
    StartInterstitial();
    RecordingElementFactory again;
    // The same tester fills a fresh factory, so the list must be worked out at each call. Only the
    // interstitial appears, because the rewarded controller was not started.
    tester.FillContent(again);
    EXPECT_EQ(again.Lines(), (std::vector<std::string>{"Label: Available ad units:", "Section: Interstitial "}));
}

TEST_F(AdsTesterPanelsTest, TheStatusBlockNamesTheProvidersMarksTheActiveOneAndRefreshesOnlyWhileOpen) {
    StartInterstitial();
    auto status = Ads::AdUnitControllerStatus<Interstitial>::Create(section_, nullptr, false);
    section_.Add(status->GetVisualElement());
    auto& block = dynamic_cast<UI::FoldoutElement&>(*status->GetVisualElement());
    EXPECT_EQ(RecordingElementFactory::LinesOf(block),
              (std::vector<std::string>{"Label: Controller status:", "Label: AlMax",
                                        "Label: Status: ", "Label: CrossPromo", "Label: Status: "}));
    EXPECT_EQ(block.text(), "Controller Status Interstitial ");

    // The direct buttons bypass the controller, with their own placement.
    ASSERT_EQ(block.FindAll<UI::ButtonElement>().size(), 4u);
    // Each of the two providers has two buttons, in the order given to Initialize. Indexes 0 and 1
    // belong to AlMax, 2 is CrossPromo's prepare and 3 its show.
    UI::PanelInput::Click(*block.FindAll<UI::ButtonElement>()[2]);
    EXPECT_EQ(crossPromo_->preparedPlacements, (std::vector<std::string>{"testergui"}));
    crossPromo_->Load();
    UI::PanelInput::Click(*block.FindAll<UI::ButtonElement>()[3]);
    EXPECT_EQ(crossPromo_->shows, (std::vector<std::string>{"testergui"}));

    // Collapsed, the texts stay as they were; open, they are current within 100 ms.
    host_.StepSeconds(0.5f, 0.05f);
    // Half a second is five periods of 100 ms, yet the initial text is still there, which shows
    // that no refresh ran while the block was collapsed.
    EXPECT_NE(LabelWith(block, "Controller status:"), nullptr);
    block.SetValue(true);
    // Just over one 100 ms period, so a single refresh has to be enough.
    host_.StepSeconds(0.11f, 0.05f);
    // CrossPromo was loaded without going through the controller, so a ready provider exists while
    // the controller still has no active one.
    EXPECT_NE(LabelWith(block, "No active provider: [Null] [State:Default]"), nullptr);
    EXPECT_NE(LabelWith(block, "   Status: [Ready]\n   [Ready:True]"), nullptr);

    // This time the prepare goes through the controller, whose selector takes AlMax as first
    // candidate and so makes it the active provider.
    alMax_->onPrepare = PrepareAnswer::ReadyAtOnce;
    interstitial_->Prepare();
    host_.StepSeconds(0.11f, 0.05f);
    // The two spaces are intended: the not-ready title already ends with one, and readiness adds
    // another before the word.
    EXPECT_EQ(block.text(), "Controller Status Interstitial  Ready");
    EXPECT_NE(LabelWith(block, "Active provider: [AlMax]\n[Ready:True] [State:Ready]"), nullptr);
    // Checking both labels shows that the mark sits on the active provider alone; the other keeps
    // a different background.
    EXPECT_EQ(LabelWith(block, "AlMax")->style.backgroundColor, Engine::Color(0.6f, 0.3f, 0.7f, 0.8f));
    EXPECT_EQ(LabelWith(block, "CrossPromo")->style.backgroundColor, Engine::Color(1, 0, 0, 0));
}

TEST_F(AdsTesterPanelsTest, ThePanelsLogListKeepsTheTenNewestAndTheControllerLogListKeepsAllWithItsEvents) {
    StartInterstitial();
    auto list = Ads::AdUnitControllerLogFoldout<Interstitial>::Create(section_, nullptr, true);
    for (int i = 0; i < 12; ++i) list->LogSent("line " + std::to_string(i));
    alMax_->onPrepare = PrepareAnswer::ReadyAtOnce;
    interstitial_->Prepare();
    host_.Step(3);
    EXPECT_EQ(list->GetVisualElement()->text(), "Logs (" + std::to_string(list->LogCount()) + ")");
    // Twelve sent lines and at least one controller event make 13. The exact number of events is
    // left open.
    EXPECT_GE(list->LogCount(), 13);
    const auto rows = list->GetVisualElement()->Children();
    EXPECT_EQ(static_cast<int>(rows.size()), list->LogCount()) << "the controller's list has no length limit";
    // The arrows tell the direction: → for lines passed to LogSent, ← for events coming back from
    // the controller.
    EXPECT_EQ(rows.front()->FindAll<UI::Label>().back()->text, "→ line 0");
    EXPECT_EQ(rows.back()->FindAll<UI::Label>().back()->text, "← Ready event");

    auto panel = Panel<Interstitial>("Interstitial");
    auto& foldout = *panel->GetVisualElement();
    // Eleven clicks without a frame between them exceed the limit by one, so the oldest call drops
    // out and ten remain.
    for (int i = 0; i < 11; ++i) UI::PanelInput::Click(*Button(foldout, "Show()"));
    const auto lines = LogLines(*panel->LogPanel());
    EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                            [](const std::string& line) { return line.find("Called: Show") != std::string::npos; }),
              10);

    // Collapsing the parent it is attached to stops the logging.
    auto parent = std::make_shared<UI::FoldoutElement>("parent");
    // Attaching ties the list to the parent's open state, so the parent has to be collapsed after
    // this call for the check to mean something.
    list->AttachToFoldoutWIthUpdates(parent);
    parent->SetValue(false);
    // Read after the collapse, so a line logged by collapsing itself would not distort the
    // comparison.
    const int before = list->LogCount();
    list->Log("dropped");
    EXPECT_EQ(list->LogCount(), before);
}

// A panel, its status block and its log list made and dropped while the controller lives on: the
// controller's later events and the scheduled refreshes reach nothing that is gone.
TEST_F(AdsTesterPanelsTest, PanelsDroppedBeforeTheirControllerAreNeverReachedAgain) {
    StartInterstitial();
    {
        RecordingElementFactory factory;
        // Added to the shown document so that the panel's scheduled refreshes really start before
        // it is dropped.
        document_->rootVisualElement()->Add(factory.Content());
        auto panel = std::make_shared<Ads::AdvertisementsControllerFoldout<Interstitial>>(
            factory.GetFactory(factory.Content()), "Interstitial");
        factory.Add(panel->GetVisualElement());
        auto list = Ads::AdUnitControllerLogFoldout<Interstitial>::Create(factory, nullptr, true);
        // Frames pass while the panel and the list are alive, giving their subscriptions and
        // refreshes a chance to be in place when the scope ends.
        host_.Step(2);
    }
    // Becoming ready raises controller events that the dropped panel and list would have logged.
    alMax_->onPrepare = PrepareAnswer::ReadyAtOnce;
    interstitial_->Prepare();
    // Covers several 100 ms refresh periods after the drop. Getting through these frames is the
    // main point of the test; the check below confirms that the controller still works.
    host_.StepSeconds(0.5f, 0.05f);
    EXPECT_TRUE(interstitial_->IsReady());
}

}  // namespace AdsTesterPanelsTests
