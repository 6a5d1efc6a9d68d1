// The pattern selector: pattern playback, its parameters and their loading, the fill reasons and the
// missed-impression report, and the choice among mediation, bidding and cross-promotion providers on
// the fake clock.
#include "platform/core/TaskCompletionSource.h"
#include "platform/core/Time.h"
#include "platform/runtime/DateTime.h"
#include "platform/runtime/Exceptions.h"
#include "platform/runtime/TimeSpan.h"
#include "platform/testing/LogCapture.h"
#include "platform/testing/TestHost.h"
#include "sdk/ads/AdUnitController.h"
#include "sdk/ads/AdsTestEnvironment.h"
#include "sdk/ads/ParametersLoader.h"
#include "sdk/ads/PatternSelector.h"
#include "sdk/ads/PatternSelectorFoldout.h"
#include "sdk/ads/ScriptedAdProvider.h"
#include "sdk/crosspromo/CrossPromoService.h"
#include "sdk/foundation/core/Core.h"
#include "sdk/foundation/core/IFirebaseService.h"
#include "sdk/foundation/threading/ThreadUtility.h"
#include "sdk/tester/overlay/RecordingElementFactory.h"
#include "platform/ui/PanelInput.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <any>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace Ads = Vantorin::Advertisements;
namespace CP = Vantorin::CrossPromo;
using namespace Vantorin::Advertisements::Selectors::Patterns;
using Ads::AdState;
using Engine::Testing::LogCapture;
using Engine::Testing::TestHost;
using Vantorin::Core;
using namespace Vantorin::Advertisements::Testing;
using ::testing::ElementsAre;
using ::testing::Pair;

// Named, not anonymous: coroutine frames over these types need linkage.
namespace PatternSelectorTests {

using Interstitial = Ads::IInterstitialAdResult;
using Banner = Ads::IBannerAdResult;
using Provider = std::shared_ptr<Ads::IAdUnitProvider<Interstitial>>;
using BannerProvider = std::shared_ptr<Ads::IAdUnitProvider<Banner>>;

// Each empty subclass fixes the result interface and the concrete result class of one scripted
// role. They are separate named classes because the tests tell providers apart by class name:
// "Mediation" and "House" appear in the analytics text and in the list of who showed an ad.
class Mediation : public ScriptedMediationProvider<Interstitial, Ads::InterstitialAdResult> {};
class Bidding : public ScriptedBiddingProvider<Interstitial, Ads::InterstitialAdResult> {};
class House : public ScriptedCrossPromoProvider<Interstitial, Ads::InterstitialAdResult> {};
// The banner trio mirrors the interstitial one over IBannerAdResult. RegisterTestProviders does
// not register these three, so TypeOfProvider is used with the interstitial classes alone.
class BannerMediation : public ScriptedMediationProvider<Banner, Ads::BannerAdResult> {};
class BannerBidding : public ScriptedBiddingProvider<Banner, Ads::BannerAdResult> {};
class BannerHouse : public ScriptedCrossPromoProvider<Banner, Ads::BannerAdResult> {};

// Puts the interstitial test providers into the type registry. Results and reports name a provider
// through its Engine::TypeInfo, and TypeOfProvider looks that up by typeid, so this has to run
// before a test builds a result or a report. The library's own types go in first, since the
// entries below refer to them as bases and interfaces.
void RegisterTestProviders() {
    Ads::RegisterAdvertisementsTypes();
    Engine::TypeRegistry::Instance().RegisterAssembly(
        "Vantorin.Advertisements.Tests.PatternSelector", [](Engine::TypeRegistry::Unit& unit) {
            using Contract = Ads::IAdUnitProvider<Interstitial>;
            unit.Class<Mediation>("Vantorin.Advertisements.Tests.Mediation")
                .Base<Ads::StateEventBase>()
                .Implements<Contract, Ads::IMediationProvider>();
            unit.Class<Bidding>("Vantorin.Advertisements.Tests.Bidding")
                .Base<Ads::StateEventBase>()
                .Implements<Contract, Ads::IBiddingProvider>();
            // The house provider lists IPlacementAwareAdProvider besides its role, which the
            // mediation and bidding entries do not.
            unit.Class<House>("Vantorin.Advertisements.Tests.House")
                .Base<Ads::StateEventBase>()
                .Implements<Contract, Ads::ICrossPromoProvider, Ads::IPlacementAwareAdProvider>();
        });
}

// The selector data of a cross-promotion queue as a test answers it.
class ScriptedWaterfallsSource : public CP::IWaterfallsSource {
public:
    // The ad units for which selector data was requested, in call order. An empty list proves that
    // the manual record was used without asking the service.
    std::vector<CP::AdUnit> asked;
    // Handle on the newest request, through which a test answers, fails or cancels it. It is empty
    // until the first request, and a further request replaces it, so an earlier unanswered task
    // can no longer be completed from here.
    std::optional<Engine::TaskCompletionSource<std::shared_ptr<CP::SelectorData>>> pending;

    bool IsInitialized() const override { return true; }
    void Initialize(ControllerLookup) override {}
    void PrepareQueueByName(const std::string&, bool) override {}
    void Deinitialize() override {}
    Engine::Task<std::shared_ptr<CP::IAdSignature>> GetSkAdNetworkSignatureAsync(std::string, CP::AdUnit,
                                                                                 std::uint16_t) override {
        return Engine::Tasks::FromResult(std::shared_ptr<CP::IAdSignature>());
    }
    // Returns a task that stays open until the test completes pending. This lets a test look at
    // the loader or the selector while the load is still under way.
    Engine::Task<std::shared_ptr<CP::SelectorData>> GetPatternSelectorDataAsync(CP::AdUnit adUnit, std::string,
                                                                                Engine::CancellationToken,
                                                                                std::optional<double>) override {
        asked.push_back(adUnit);
        pending.emplace();
        return pending->Task();
    }
};

// Firebase analytics as the selector reports to it: "event key=value ...", parameters in key order.
class RecordingFirebase : public Vantorin::Firebase::IFirebaseService {
public:
    std::vector<std::string> events;
    // When set, LogEvent throws before anything is recorded, so events keeps its former content.
    bool fail = false;
    bool IsInitialized() const override { return true; }
    void Initialize() override {}
    void Deinitialize() override {}
    void LogEvent(const std::string& eventName) override { LogEvent(eventName, {}); }
    // Flattens an event into one string so that a test can compare name, values and order in a
    // single check. The parameters appear in the order in which the container yields them; the
    // expected texts start with providerType.
    void LogEvent(const std::string& eventName, const Vantorin::Firebase::EventParameters& parameters) override {
        if (fail) throw std::runtime_error("analytics down");
        std::string text = eventName;
        // The cast demands that a parameter was stored as exactly std::string. A number or a
        // string literal in the std::any would throw std::bad_any_cast here.
        for (const auto& [key, value] : parameters) text += " " + key + "=" + std::any_cast<std::string>(value);
        events.push_back(text);
    }
    void LogEventOnce(const std::string& eventName) override { LogEvent(eventName); }
    void SetConsent(bool) override {}
    void SetUserId(const std::string&) override {}
    void SetUserPropertyString(const std::string&, const std::optional<std::string>&) override {}
    std::optional<std::string> AppInstanceId() const override { return std::nullopt; }
    void SetAppInstanceId(std::optional<std::string>) override {}
};

// Builds a configuration with one selector record. Manual("c", true) gives the pattern "c" with
// the eCPM rule on, remote loading off and a time-out of 45000 ms. The threshold 0.01 and the bid
// floor 0.25 are fixed, and the eCPM and bidding checks count on them. The pattern is pasted in
// without escaping, so it must not hold a quote or a backslash.
std::string Manual(const std::string& pattern, bool ecpmOn = false, bool remote = false, int timeoutMs = 45000) {
    return std::string(R"({"PatternSelectorConfigNode": {"loadRemoteSelectorConfiguration": )") +
           (remote ? "true" : "false") + R"(, "selectorConfigManual": {"defaultPattern": ")" + pattern +
           R"(", "ecpmOn": )" + (ecpmOn ? "true" : "false") + R"(, "ecpmThreshold": 0.01, "timeoutMs": )" +
           std::to_string(timeoutMs) +
           R"(, "persistData": true, "useOpenRtbInNoFill": true, "openRtbBidFloor": 0.25}}})";
}

// The SDK marked started with a configuration, the parameter registry empty, the local clock on the fake clock.
class PatternSelectorTest : public ::testing::Test {
protected:
    void SetUp() override {
        RegisterTestProviders();
        // The selector parameters live in static state shared by all selectors, so what an earlier
        // test registered has to go before this one starts.
        PatternSelectorBase::ResetForTests();
        // The start is read once, before the clock is replaced, and captured by value. From then
        // on local time is that moment plus the host's elapsed time, so StepSeconds(10) also moves
        // DateTime::Now() by ten seconds and time-outs measured on either clock agree. The former
        // source is kept for TearDown.
        const auto start = Engine::DateTime::Now();
        previousClock_ = Engine::DateTime::SetClockSource([start] {
            return start + Engine::TimeSpan::FromMilliseconds(Engine::Time::realtimeSinceStartupAsDouble() * 1000.0);
        });
        // Analytics is the one service present by default. Tests that need cross-promotion call
        // SetServices again with both services listed.
        Core::SetServices({firebase_});
    }
    // Runs the host for a minute first, while the fake clock and the static state are still in
    // place. That is longer than the default time-out of 45000 ms, so a wait with that limit can
    // end here and not in the next test. The real clock comes back last.
    void TearDown() override {
        host_.StepSeconds(60);
        PatternSelectorBase::ResetForTests();
        Engine::DateTime::SetClockSource(previousClock_);
    }
    // Starts a selection and steps the host until it ends, at most the given number of steps. An
    // unfinished task is recorded as a failure and gives null, because asking it for a result
    // would be wrong. With the default of three steps this also proves that the choice came
    // without a long wait.
    template <class T>
    std::shared_ptr<typename Ads::ISelector<T>::Provider::element_type> Select(
        Ads::Selectors::PatternSelector<T>& selector, std::vector<typename Ads::ISelector<T>::Provider> providers,
        bool immediate = false, int steps = 3) {
        auto task = selector.SelectProvider(std::move(providers), "default", immediate, {});
        for (int i = 0; i < steps && !task.IsCompleted(); ++i) host_.Step();
        EXPECT_TRUE(task.IsCompleted());
        return task.IsCompleted() ? task.GetResult() : nullptr;
    }
    // A finished show on the "default" placement as the selector's OnFinished receives it. The
    // provider type decides whether the show counts for house ads or for the others; null stands
    // for a result that names no provider.
    static Ads::InterstitialAdResult Finished(bool success, const Engine::TypeInfo* provider) {
        Ads::InterstitialAdResult result("default");
        result.SetWasSuccess(success);
        result.SetProviderType(provider);
        return result;
    }
    template <class P>
    static const Engine::TypeInfo* TypeOfProvider() {
        return Engine::TypeRegistry::Instance().Of(typeid(P));
    }

    // Members are built in this order and destroyed in reverse, so the host exists before the log
    // capture and the environment and outlives both.
    TestHost host_;
    LogCapture log_;
    AdsTestEnvironment environment_{Manual("m")};
    std::shared_ptr<RecordingFirebase> firebase_ = std::make_shared<RecordingFirebase>();
    Engine::DateTime::ClockSource previousClock_;
};

// ---- playback ----

TEST_F(PatternSelectorTest, APlayerReadsItsPatternCaseInsensitivelyAndLoops) {
    struct Case {
        const char* pattern;
        std::vector<PatternEntry> played;  // four steps
        const char* patternString;
        int errors;
    };
    using E = PatternEntry;
    // Upper case is lowered, "o" plays as bidding just like "b", and an empty pattern becomes "m".
    // An unknown letter keeps its place: "mxb" plays mediation, Invalid, bidding and then wraps to
    // mediation, with one error logged for the x.
    const std::vector<Case> cases{
        {"MmC", {E::Mediation, E::Mediation, E::CrossPromotion, E::Mediation}, "mmc", 0},
        {"mxb", {E::Mediation, E::Invalid, E::Bidding, E::Mediation}, "mxb", 1},
        {"oB", {E::Bidding, E::Bidding, E::Bidding, E::Bidding}, "ob", 0},
        {"", {E::Mediation, E::Mediation, E::Mediation, E::Mediation}, "m", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pattern);
        // A capture of its own for each case, so that the error count and the fallback message are
        // not mixed with those of the cases before.
        LogCapture here;
        PatternEntryPlayer player("Default", c.pattern, true);
        std::vector<PatternEntry> played;
        // The step is read before the player advances, so four reads cover a three-letter pattern
        // and its return to the first letter.
        for (int i = 0; i < 4; ++i, player.AdvanceStep()) played.push_back(player.CurrentStep());
        EXPECT_EQ(played, c.played);
        EXPECT_EQ(player.PatternString(), c.patternString);
        EXPECT_EQ(here.Count("Invalid pattern entry character \"x\"."), c.errors);
        EXPECT_EQ(here.Contains("[PatternSelector] null pattern string provided, using \"m\" as a fallback."),
                  std::string(c.pattern).empty());
    }

    // An index out of range is not wrapped by remainder: 7 in the three-letter looping pattern
    // gives 0, where 7 mod 3 would give 1. Without looping the index stops at the last letter, 2,
    // and advancing leaves it there. A negative index becomes 0.
    PatternEntryPlayer looping("Default", "mmc", true), straight("Once", "mmc", false);
    int changes = 0;
    looping.OnStepChanged().Add([&] { ++changes; });
    looping.SetIndex(7);
    straight.SetIndex(7);
    EXPECT_EQ(looping.Index(), 0);
    EXPECT_EQ(straight.Index(), 2);
    straight.AdvanceStep();
    EXPECT_EQ(straight.Index(), 2);
    looping.SetIndex(-3);
    EXPECT_EQ(looping.Index(), 0);
    // Both SetIndex calls on the looping player landed on 0, where it already stood, and both
    // raised the event. Listeners hear of a set index even when its value stays the same.
    EXPECT_EQ(changes, 2);

    // Invalid is a proper entry with a letter of its own. A value outside the enumeration, such as
    // 9, is an error that names the argument.
    EXPECT_EQ(PatternEntryExtensions::GetChar(PatternEntry::Invalid), 'i');
    try {
        PatternEntryExtensions::GetChar(static_cast<PatternEntry>(9));
        ADD_FAILURE() << "no error";
    } catch (const Engine::ArgumentOutOfRangeException& error) {
        EXPECT_EQ(error.ParamName(), "entry");
    }
}

// ---- loading the parameters ----

TEST_F(PatternSelectorTest, TheLoaderTakesTheManualRecordTheServicesAnswerOrDefaults) {
    // Remote loading off: the manual record for every unit, the service never asked.
    auto source = std::make_shared<ScriptedWaterfallsSource>();
    // The service is present on purpose: the empty list of requests below then shows that the
    // setting kept the loader from asking, and not that there was nobody to ask.
    auto crossPromo = std::make_shared<CP::CrossPromoService>();
    crossPromo->WaterfallsSource = source;
    Core::SetServices({crossPromo, firebase_});
    for (const auto unit : {CP::AdUnit::Banner, CP::AdUnit::Rewarded}) {
        auto loader = std::make_shared<ParametersLoader>(unit);
        int changed = 0;
        loader->ParametersChanged().Add([&] { ++changed; });
        // With a manual record the load ends inside the call, without a host step, and raises the
        // change event once.
        const auto load = loader->EnsureConfigLoaded({});
        ASSERT_TRUE(load.IsCompleted());
        EXPECT_EQ(loader->DefaultPatternString(), "m");
        EXPECT_EQ(loader->OpenRtbBidFloor(), 0.25f);
        EXPECT_EQ(changed, 1);
    }
    EXPECT_TRUE(source->asked.empty());
    EXPECT_TRUE(log_.Contains("[PatternSelector] Imported selector data "));

    // Remote loading on and no cross-promotion service: defaults after the warning.
    environment_.UseConfiguration(Manual("mmc", false, true));
    Core::SetServices({firebase_});
    auto alone = std::make_shared<ParametersLoader>(CP::AdUnit::Interstitial);
    // The time-out can be read before loading and already gives 45000, while the default player
    // does not exist until a load has ended. Code that uses the player must allow for null.
    EXPECT_EQ(alone->TimeoutMs(), 45000);
    EXPECT_FALSE(alone->DefaultPatternPlayer());
    (void)alone->EnsureConfigLoaded({});
    EXPECT_TRUE(
        log_.Contains("No selector data returned, creating default (are you sure cross promo is using dev server?"));
    EXPECT_EQ(alone->DefaultPatternString(), "m");
    EXPECT_FALSE(alone->EcpmOn());
    EXPECT_EQ(alone->TimeoutMs(), 45000);
    EXPECT_EQ(alone->AdUnit(), "Interstitial");

    // Through the service: an answer, none, a failure, a cancellation.
    Core::SetServices({crossPromo, firebase_});
    struct Case {
        const char* name;
        int answer;  // 0 data, 1 null, 2 failure, 3 cancelled
        const char* pattern;
        const char* line;
        bool defaultsWarning;
    };
    // A null answer has its own message and skips the general defaults warning. A failure logs the
    // exception text and then that warning, while a cancellation gives the warning alone. The last
    // three cases all end with the pattern "m".
    const std::vector<Case> cases{
        {"data", 0, "ccm", "[PatternSelector] Imported selector data D: ccm, ", false},
        {"null", 1, "m", "[PatternSelector] received null selector data for Interstitial, using defaults.", false},
        {"failure", 2, "m", "Exception while importing selector configuration from crosspromo queue broke", true},
        {"cancelled", 3, "m", nullptr, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        LogCapture here;
        auto loader = std::make_shared<ParametersLoader>(CP::AdUnit::Interstitial);
        const auto load = loader->EnsureConfigLoaded({});
        ASSERT_TRUE(source->pending);
        // The request is open, so the loader has to be waiting for the answer that is given next.
        EXPECT_FALSE(load.IsCompleted());
        auto data = std::make_shared<CP::SelectorData>();
        data->defaultPattern = "ccm";
        if (c.answer == 0) source->pending->SetResult(data);
        if (c.answer == 1) source->pending->SetResult(nullptr);
        if (c.answer == 2) source->pending->SetException(std::make_exception_ptr(std::runtime_error("queue broke")));
        if (c.answer == 3) source->pending->SetCanceled();
        host_.Step(2);
        // The load succeeds even after a failed or cancelled request. The loader turns both into
        // defaults, so callers waiting for it need no error handling of their own for these cases.
        ASSERT_TRUE(load.IsCompletedSuccessfully());
        EXPECT_EQ(loader->DefaultPatternString(), c.pattern);
        if (c.line) {
            EXPECT_TRUE(here.Contains(c.line));
        }
        EXPECT_EQ(here.Contains("No selector data returned, creating default"), c.defaultsWarning);
        // Falling back to defaults is reported below error level, even when the service threw.
        EXPECT_EQ(here.Count(Engine::LogType::Error), 0);
    }
}

// Two selections overlap on one selector. The first starts the remote load and waits for it; the
// second finds the load running and does not wait. Once the answer arrives the parameters enter
// the shared dictionary, the listeners are told, and the first selection goes on with the loaded
// pattern.
TEST_F(PatternSelectorTest, ASelectionDuringTheFirstLoadGoesOnWithTheDefaultsAndTheLoadRegistersTheUnit) {
    environment_.UseConfiguration(Manual("m", false, true));
    auto source = std::make_shared<ScriptedWaterfallsSource>();
    auto crossPromo = std::make_shared<CP::CrossPromoService>();
    crossPromo->WaterfallsSource = source;
    Core::SetServices({crossPromo, firebase_});
    int updates = 0;
    PatternSelectorBase::parameterDictUpdated().Add([&] { ++updates; });

    auto selector = std::make_shared<Ads::Selectors::PatternSelector<Interstitial>>();
    auto mediation = std::make_shared<Mediation>();
    auto house = std::make_shared<House>();
    mediation->Load();
    house->Load();
    auto first = selector->SelectProvider({mediation, house}, "default", false, {});
    // The parameters object is there as soon as SelectProvider returns, before its load has ended,
    // and answers with its defaults until then.
    ASSERT_TRUE(selector->Parameters());
    EXPECT_EQ(selector->Parameters()->TimeoutMs(), 45000);
    EXPECT_FALSE(first.IsCompleted());
    // The second goes on at once: no current player yet, so the fallback takes mediation.
    EXPECT_EQ(Select<Interstitial>(*selector, {mediation, house}), mediation);
    EXPECT_TRUE(log_.Contains("[PatternSelector:IInterstitialAdResult] CurrentPlayer is null"));
    // Registration comes after the load, so while it runs the shared dictionary does not list the
    // unit.
    EXPECT_TRUE(PatternSelectorBase::ParameterDict().empty());

    auto data = std::make_shared<CP::SelectorData>();
    // Starting with "c" makes the outcome telling: both providers are loaded, and the waiting
    // selection returns the house ad where the one that went on without a player returned
    // mediation.
    data->defaultPattern = "cm";
    source->pending->SetResult(data);
    host_.Step(3);
    ASSERT_TRUE(first.IsCompleted());
    ASSERT_EQ(PatternSelectorBase::ParameterDict().count(CP::AdUnit::Interstitial), 1u);
    EXPECT_EQ(selector->Parameters()->CurrentPlayer(), selector->Parameters()->DefaultPatternPlayer());
    EXPECT_GE(updates, 1);
    EXPECT_EQ(first.GetResult(), house);
    EXPECT_THAT(house->trackingParameters, ElementsAre(Pair("af_sub3", "pattern-fill")));
}

// ---- reasons and reports ----

TEST_F(PatternSelectorTest, AReportCarriesSixParametersAndOnlyTheReportedReasonsReachAnalytics) {
    // The unit name is derived from the result interface: "IRewardedAdResult" becomes "Rewarded".
    // The seconds 12.5 and the flag are turned into text, since analytics receives strings.
    MissedImpressionReport report(12.5f, "level_end", TypeOfProvider<Mediation>(), "IRewardedAdResult",
                                  SelectionReason::OfflineFill);
    report.wasOfflineFillCp = true;
    EXPECT_THAT(report.ToDictionary(), ElementsAre(Pair("providerType", "Mediation"), Pair("adPlacement", "level_end"),
                                                   Pair("adUnitName", "Rewarded"), Pair("timeSinceStartup", "12.5"),
                                                   Pair("reason", "OfflineFill"), Pair("wasOfflineFillCp", "True")));

    // Reporting works on a loader that has loaded nothing. The first report has the reason
    // OfflineFill and is sent, so the loader itself does not hold back offline fills; the selector
    // does that in OnFinished.
    ParametersLoader loader(CP::AdUnit::Rewarded);
    loader.ReportSelectedProvider(report);
    // Ads chosen by the pattern or by the eCPM rule, and a house ad that was not selected, are no
    // missed impressions. After these three calls the list still holds the single event sent
    // before them.
    for (const auto reason :
         {SelectionReason::PatternFill, SelectionReason::EcpmFill, SelectionReason::CrossPromoNotSelected}) {
        report.SetCrossPromoSelectionReason(reason);
        loader.ReportSelectedProvider(report);
    }
    EXPECT_THAT(firebase_->events,
                ElementsAre("cp_offline_fill providerType=Mediation adPlacement=level_end adUnitName=Rewarded "
                            "timeSinceStartup=12.5 reason=OfflineFill wasOfflineFillCp=True"));

    // A failing analytics service must not break ad selection: the exception is caught and logged.
    // The logged line also shows that NoFill is among the reasons that are sent.
    firebase_->fail = true;
    report.SetCrossPromoSelectionReason(SelectionReason::NoFill);
    loader.ReportSelectedProvider(report);
    EXPECT_TRUE(log_.Contains(
        "[PatternSelector:ReportSelectedProvider] Exception while sending event to firebase: analytics down"));

    using X = CrossPromoSelectionReasonExtensions;
    // The tracking text uses hyphens, while the event name has the prefix "cp_" and underscores.
    // The value 5 has no reason of its own and gives "unknown" in both forms, with no exception,
    // unlike GetChar on a bad pattern entry.
    EXPECT_EQ(X::GetTrackingString(SelectionReason::MisconfigurationFill), "misconfiguration-fill");
    EXPECT_EQ(X::GetTrackingString(static_cast<SelectionReason>(5)), "unknown");
    EXPECT_EQ(X::GetFirebaseEventName(static_cast<SelectionReason>(5)), "cp_unknown");
    EXPECT_EQ(X::GetFirebaseEventName(SelectionReason::FallbackFill), "cp_fallback_fill");
}

// ---- roles ----

TEST_F(PatternSelectorTest, TheRolesDecideBeforeAnyPatternIsPlayed) {
    auto selector = std::make_shared<Ads::Selectors::PatternSelector<Interstitial>>();
    // With no providers the task ends at once with null. Nothing is logged and no parameters are
    // created, so an empty list does not even start a load.
    auto empty = selector->SelectProvider({}, "default", false, {});
    ASSERT_TRUE(empty.IsCompleted());
    EXPECT_FALSE(empty.GetResult());
    EXPECT_FALSE(selector->Parameters());
    EXPECT_FALSE(log_.Contains("[PatternSelector"));

    // Only house ads: taken ready or not, as a misconfiguration.
    auto house = std::make_shared<House>();
    EXPECT_EQ(Select<Interstitial>(*selector, {house}), house);
    EXPECT_THAT(house->trackingParameters, ElementsAre(Pair("af_sub3", "misconfiguration-fill")));
    EXPECT_TRUE(log_.Contains(
        "[PatternSelector : Interstitial] Warning, substituting bidding provider for mediation since mediation is not "
        "present. Things might not work as intended"));

    // No house ad: mediation as it is, without a prepare.
    auto mediation = std::make_shared<Mediation>();
    EXPECT_EQ(Select<Interstitial>(*selector, {mediation}), mediation);
    // With no house ad there is nothing to choose between, so readiness is left to the caller.
    EXPECT_EQ(mediation->prepares, 0);

    // No mediation: the bidder stands in and the pattern's m names it.
    auto bidding = std::make_shared<Bidding>();
    bidding->Load();
    // The tag from the selection above is removed so that the empty check below can show that the
    // house ad was neither chosen nor tagged this time.
    house->trackingParameters.clear();
    EXPECT_EQ(Select<Interstitial>(*selector, {bidding, house}), bidding);
    EXPECT_TRUE(house->trackingParameters.empty());
}

// ---- the pattern through a controller ----

class InterstitialUnit : public Ads::AdUnitController<Interstitial> {
public:
    // With this flag the controller prepares again after a show, so the test calls Prepare once
    // and later finds the next chosen provider in CurrentProvider.
    InterstitialUnit() { prepareOnFinished = true; }

protected:
    std::shared_ptr<Interstitial> GetDefaultResult() override {
        return std::make_shared<Ads::InterstitialAdResult>(currentPlacement);
    }
};

// Runs the selector inside a real controller with the looping pattern "mmc". The shows go: m
// succeeds and the index moves to 1; m fails and it stays at 1; m succeeds, index 2; c succeeds
// and it wraps to 0; then m again. Had the failed show counted, the house ad would have come third
// and not fourth.
TEST_F(PatternSelectorTest, ThePatternMovesOnlyAfterSuccessfulShowsOfTheUnit) {
    environment_.UseConfiguration(Manual("mmc"));
    auto mediation = std::make_shared<Mediation>();
    auto bidding = std::make_shared<Bidding>();
    auto house = std::make_shared<House>();
    // All three providers answer a prepare at once, so readiness has no say and the order of shows
    // depends on the pattern alone.
    for (auto* source : std::initializer_list<ScriptedAdProvider<Interstitial, Ads::InterstitialAdResult>*>{
             mediation.get(), bidding.get(), house.get()})
        source->onPrepare = PrepareAnswer::ReadyAtOnce;
    auto controller = std::make_shared<InterstitialUnit>();
    auto selector = std::make_shared<Ads::Selectors::PatternSelector<Interstitial>>();
    controller->Initialize({mediation, bidding, house}, selector);
    controller->Prepare();
    host_.Step(3);

    std::vector<std::string> shownBy;
    // Plays one full show. The provider is noted before Show because the controller selects anew
    // afterwards. The assertion inside leaves this lambda and not the test.
    const auto showOnce = [&](bool success) {
        auto current = std::dynamic_pointer_cast<ScriptedAdProvider<Interstitial, Ads::InterstitialAdResult>>(
            controller->CurrentProvider());
        ASSERT_TRUE(current);
        shownBy.push_back(Ads::ClassNameOf(current.get()));
        controller->Show();
        host_.Step(2);
        // The result gets its outcome before the state changes, since listeners react to the state
        // change and read the result then.
        current->CurrentResult()->SetWasSuccess(success);
        current->SetState(success ? AdState::Finished : AdState::ShowFailed);
        host_.StepSeconds(1.5f);
        host_.Step(3);
    };
    showOnce(true);
    showOnce(false);
    showOnce(true);
    showOnce(true);
    showOnce(true);
    EXPECT_THAT(shownBy, ElementsAre("Mediation", "Mediation", "Mediation", "House", "Mediation"));
    EXPECT_FALSE(house->trackingParameters.empty());
    EXPECT_THAT(house->trackingParameters, ::testing::Each(Pair("af_sub3", "pattern-fill")));

    // An invalid letter falls back to mediation with the entry's name.
    PatternSelectorBase::ResetForTests();
    environment_.UseConfiguration(Manual("x"));
    auto fresh = std::make_shared<Ads::Selectors::PatternSelector<Interstitial>>();
    EXPECT_EQ(Select<Interstitial>(*fresh, {mediation, house}), mediation);
    EXPECT_TRUE(log_.Contains(
        "Pattern entry Invalid has no available provider (default pattern), falling back to available provider"));
    controller->Deinitialize();
}

// ---- eCPM ----

TEST_F(PatternSelectorTest, TheEcpmRuleTakesRevenueAtTheThresholdAndFloorsTheBidder) {
    // The pattern asks for the house ad, so a choice of mediation can come only from the eCPM
    // rule.
    environment_.UseConfiguration(Manual("c", true));
    auto selector = std::make_shared<Ads::Selectors::PatternSelector<Interstitial>>();
    auto mediation = std::make_shared<Mediation>();
    auto bidding = std::make_shared<Bidding>();
    auto house = std::make_shared<House>();
    mediation->onPrepare = PrepareAnswer::ReadyAtOnce;
    // Revenue is per impression and the threshold per thousand: 0.00001 times 1000 is 0.01, equal
    // to the configured 0.01, and equality is enough to win.
    mediation->expectedRevenue = 0.00001;
    bidding->onPrepare = PrepareAnswer::FailAtOnce;
    house->onPrepare = PrepareAnswer::ReadyAtOnce;
    EXPECT_EQ(Select<Interstitial>(*selector, {mediation, bidding, house}), mediation);
    // The bidder got its floor before it was prepared and failed. The text "0.25 USD" comes from
    // openRtbBidFloor in the configuration.
    ASSERT_FALSE(bidding->bidFloors.empty());
    EXPECT_EQ(bidding->bidFloors.front(), "0.25 USD");
    EXPECT_EQ(bidding->prepares, 1);

    // A banner shown at once with nothing at the threshold gets the house ad.
    PatternSelectorBase::ResetForTests();
    auto bannerSelector = std::make_shared<Ads::Selectors::PatternSelector<Banner>>();
    auto bannerMediation = std::make_shared<BannerMediation>();
    auto bannerHouse = std::make_shared<BannerHouse>();
    bannerMediation->Load();
    bannerHouse->Load();
    // Just below the limit: 0.000009 times 1000 is 0.009. The house ad is tagged "ecpm-fill" and
    // not "pattern-fill", although the pattern's letter is also "c", because the eCPM rule made
    // the decision.
    bannerMediation->expectedRevenue = 0.000009;
    EXPECT_EQ(Select<Banner>(*bannerSelector, {bannerMediation, bannerHouse}, true), bannerHouse);
    EXPECT_THAT(bannerHouse->trackingParameters, ElementsAre(Pair("af_sub3", "ecpm-fill")));
}

// ---- fallbacks ----

TEST_F(PatternSelectorTest, AFullScreenFallbackWaitsForBothPreparesAndReportsTheMissedImpressionOnce) {
    // Mediation and bidding are given no prepared answer, so they stay in preparation until the
    // test fails them one after the other. The house ad is ready at once and still has to wait for
    // both.
    auto selector = std::make_shared<Ads::Selectors::PatternSelector<Interstitial>>();
    auto mediation = std::make_shared<Mediation>();
    auto bidding = std::make_shared<Bidding>();
    auto house = std::make_shared<House>();
    house->onPrepare = PrepareAnswer::ReadyAtOnce;
    auto task = selector->SelectProvider({mediation, bidding, house}, "default", false, {});
    // The priority wait has no time-out of its own: well past every configured one it still waits.
    host_.StepSeconds(120);
    EXPECT_FALSE(task.IsCompleted());
    mediation->FailLoad();
    host_.Step(3);
    EXPECT_FALSE(task.IsCompleted());
    bidding->FailLoad();
    host_.Step(3);
    ASSERT_TRUE(task.IsCompleted());
    EXPECT_EQ(task.GetResult(), house);
    // "pre-fill" means that no mediation or bidding ad has been shown successfully yet in this
    // selector. The missed impression is kept as pending and is sent when the house ad has really
    // been shown.
    EXPECT_THAT(house->trackingParameters, ElementsAre(Pair("af_sub3", "pre-fill")));
    ASSERT_TRUE(selector->PendingMissedMediationReport());

    // The house ad's successful show sends one report.
    selector->OnFinished(Finished(true, TypeOfProvider<House>()));
    selector->OnFinished(Finished(true, TypeOfProvider<House>()));
    ASSERT_EQ(firebase_->events.size(), 1u);
    // The time since start-up varies, so the text before it and the text after it are checked
    // separately.
    EXPECT_THAT(firebase_->events[0],
                ::testing::StartsWith("cp_pre_fill providerType=Mediation adPlacement=default adUnitName=Interstitial "
                                      "timeSinceStartup="));
    EXPECT_THAT(firebase_->events[0], ::testing::EndsWith(" reason=PreFill wasOfflineFillCp=False"));
    EXPECT_TRUE(log_.Contains("[PatternSelector:OnFinished] Received finished with  House"));

    // After a mediation show the same fallback is a no-fill; from the offline queue it is not reported.
    selector->OnFinished(Finished(true, TypeOfProvider<Mediation>()));
    // From here on a fallback no longer counts as happening before the first mediation or bidding
    // impression.
    EXPECT_TRUE(selector->FirstNonCpFired());
    house->trackingParameters.clear();
    // The offline flag takes precedence over the reason that would otherwise apply. The house ad
    // is tagged "offline-fill", and its show leaves the number of events at one.
    house->offlineFill = true;
    mediation->onPrepare = bidding->onPrepare = PrepareAnswer::FailAtOnce;
    // Both providers ended the first part in a failed state. They are set back so that the next
    // selection can prepare them again and get the immediate failure.
    mediation->SetState(AdState::Default);
    bidding->SetState(AdState::Default);
    EXPECT_EQ(Select<Interstitial>(*selector, {mediation, bidding, house}), house);
    EXPECT_THAT(house->trackingParameters, ElementsAre(Pair("af_sub3", "offline-fill")));
    selector->OnFinished(Finished(true, TypeOfProvider<House>()));
    EXPECT_EQ(firebase_->events.size(), 1u);
    EXPECT_TRUE(log_.Contains("Not reporting missing impression as it happened in OfflineFill mode"));

    selector->OnFinished(Finished(true, nullptr));
    EXPECT_TRUE(log_.Contains("[PatternSelector:OnFinished] Result provider type was null"));
}

// Banners differ from full-screen ads: when the house ad is ready first, mediation gets what is
// left of the configured 10000 ms. After a failure at 1 second about 9 seconds remain, so there is
// a further wait. At 10.5 seconds the limit has passed and none is granted.
TEST_F(PatternSelectorTest, ABannerFallbackGivesMediationTheRestOfTheTimeOutWhenTheHouseAdIsReadyFirst) {
    environment_.UseConfiguration(Manual("m", false, false, 10000));
    struct Case {
        const char* name;
        float candidateFailsAfter;  // seconds into the selection
        bool graceWait;
    };
    const std::vector<Case> cases{{"early failure", 1.0f, true}, {"time-out used up", 10.5f, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        PatternSelectorBase::ResetForTests();
        LogCapture here;
        auto selector = std::make_shared<Ads::Selectors::PatternSelector<Banner>>();
        auto mediation = std::make_shared<BannerMediation>();
        auto house = std::make_shared<BannerHouse>();
        auto task = selector->SelectProvider({mediation, house}, "default", false, {});
        host_.StepSeconds(c.candidateFailsAfter);
        // The state is checked first because, after the longer wait, the provider may no longer be
        // preparing, and a failure can be reported only for a load in progress.
        if (mediation->State() == AdState::Preparing) mediation->FailLoad();
        host_.Step(3);
        // The fallback prepares both again; the house ad answers first.
        house->Load();
        host_.Step(3);
        EXPECT_EQ(here.Contains("Cross-Promotion ready first, waiting "), c.graceWait);
        if (c.graceWait) {
            EXPECT_FALSE(task.IsCompleted());
            // Mediation loading within the remaining time wins over a house ad that has been ready
            // for longer.
            mediation->Load();
            host_.Step(4);
            ASSERT_TRUE(task.IsCompleted());
            EXPECT_EQ(task.GetResult(), mediation);
        } else {
            // Eleven seconds exceed the whole time-out, so the selection must have ended with the
            // house ad while mediation still gives no answer.
            host_.StepSeconds(11);
            host_.Step(3);
            ASSERT_TRUE(task.IsCompleted());
            EXPECT_EQ(task.GetResult(), house);
        }
    }
}

// ---- the shipped configuration ----

TEST_F(PatternSelectorTest, TheShippedConfigurationGivesTheBannerAndFullScreenUnitsPatternSelectors) {
    std::ifstream file(std::string(TOLLMERE_SOURCE_DIR) + "/data/Core/config.json");
    // The extra parentheses around the first argument matter: without them the line would declare
    // a function and not a string. A file that cannot be opened gives an empty string, which the
    // next check stops on.
    const std::string json((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    ASSERT_FALSE(json.empty());
    environment_.UseConfiguration(json);
    // Clears what the set-up logged, so that the error count at the end covers the shipped
    // configuration alone.
    log_.Clear();
    Ads::AdvertisementsService service;
    EXPECT_TRUE(
        std::dynamic_pointer_cast<Ads::Selectors::PatternSelector<Interstitial>>(service.GetSelector<Interstitial>()));
    EXPECT_TRUE(std::dynamic_pointer_cast<Ads::Selectors::PatternSelector<Ads::IRewardedAdResult>>(
        service.GetSelector<Ads::IRewardedAdResult>()));
    EXPECT_TRUE(std::dynamic_pointer_cast<Ads::Selectors::PatternSelector<Banner>>(service.GetSelector<Banner>()));

    // Without a cross-promotion service the remote load ends in the defaults; the local record holds them too.
    auto loader = std::make_shared<ParametersLoader>(CP::AdUnit::Interstitial);
    (void)loader->EnsureConfigLoaded({});
    EXPECT_EQ(loader->DefaultPatternString(), "m");
    const auto node = Core::Config()->GetConfigNode<PatternSelectorConfigNode>(PatternSelectorConfigNode::ConfigKey);
    ASSERT_TRUE(node && node->selectorConfigManual);
    const auto& manual = *node->selectorConfigManual;
    // The shipped file turns remote loading on. The "m" read from the loader above therefore came
    // from the built-in defaults, and the manual record is checked field by field to agree with
    // them.
    EXPECT_TRUE(node->loadRemoteSelectorConfiguration);
    EXPECT_EQ(manual.defaultPattern, "m");
    EXPECT_FALSE(manual.ecpmOn);
    EXPECT_EQ(manual.ecpmThreshold, 0.01f);
    EXPECT_EQ(manual.timeoutMs, 45000);
    EXPECT_TRUE(manual.persistData);
    EXPECT_TRUE(manual.useOpenRtbInNoFill);
    // The shipped bid floor is zero, unlike the 0.25 that Manual writes for the other tests.
    EXPECT_EQ(manual.openRtbBidFloor, 0.0f);
    EXPECT_EQ(log_.Count(Engine::LogType::Error), 0) << log_.Text();
}

// ---- tester panel ----

// Parameters a test sets by hand, with a real default player.
class HandParameters : public Ads::Selectors::Patterns::IPatternParameterProvider {
public:
    // The initialisers see the constructor's argument, not the member of the same name. The
    // current player starts as the same object as the default one, which is what makes the panel
    // bracket its heading.
    explicit HandParameters(const std::string& pattern)
        : pattern(pattern),
          player(std::make_shared<Ads::Selectors::Patterns::PatternEntryPlayer>("Default", pattern, true)),
          current(player) {}
    Engine::Event<>& ParametersChanged() override { return changed; }
    bool EcpmOn() const override { return ecpmOn; }
    std::string DefaultPatternString() const override { return pattern; }
    double EcpmThreshold() const override { return 0.25; }
    std::string AdUnit() const override { return "Interstitial"; }
    bool PersistData() const override { return true; }
    bool UseOpenRtbInNoFill() const override { return false; }
    float OpenRtbBidFloor() const override { return 0; }
    Player DefaultPatternPlayer() const override { return player; }
    Player CurrentPlayer() const override { return current; }
    void SetCurrentPlayer(Player p) override { current = std::move(p); }
    std::int32_t TimeoutMs() const override { return 3000; }
    // Shows do not move this player, so its index changes only when a test or the panel's button
    // moves it.
    void OnSuccessfulImpression() override {}
    Engine::Task<> EnsureConfigLoaded(Engine::CancellationToken) override { co_return; }
    void ReportSelectedProvider(const Ads::Selectors::Patterns::MissedImpressionReport&) override {}

    std::string pattern;
    bool ecpmOn = false;
    // The order matters: current is initialised from player, so player has to be declared first.
    Player player, current;
    Engine::Event<> changed;
};

// The panel reads the static parameter dictionary, so the fixture empties it both before and after
// each test. Parameters are put in by hand, with no selector or configuration behind them.
class PatternPanelTest : public ::testing::Test {
protected:
    PatternPanelTest() { Ads::Selectors::Patterns::PatternSelectorBase::ResetForTests(); }
    ~PatternPanelTest() override { Ads::Selectors::Patterns::PatternSelectorBase::ResetForTests(); }
    // The entry is stored before the event is raised, so a listening panel that redraws at once
    // already finds it.
    static void Register(CP::AdUnit unit,
                         std::shared_ptr<Ads::Selectors::Patterns::IPatternParameterProvider> parameters) {
        Ads::Selectors::Patterns::PatternSelectorBase::ParameterDict()[unit] = std::move(parameters);
        Ads::Selectors::Patterns::PatternSelectorBase::parameterDictUpdated().Raise();
    }
    // The unit's sub-panel in the section.
    static Engine::UI::FoldoutElement* Section(const Vantorin::TesterGUI::RecordingElementFactory& factory,
                                               const std::string& unit) {
        for (const auto& child : factory.Content()->Children())
            if (auto* foldout = dynamic_cast<Engine::UI::FoldoutElement*>(child.get());
                foldout && foldout->text() == unit)
                return foldout;
        return nullptr;
    }
    static std::vector<std::string> Lines(const Vantorin::TesterGUI::RecordingElementFactory& factory,
                                          const std::string& unit) {
        auto* section = Section(factory, unit);
        return section ? Vantorin::TesterGUI::RecordingElementFactory::LinesOf(*section) : std::vector<std::string>{};
    }
    static void Press(const Vantorin::TesterGUI::RecordingElementFactory& factory, const std::string& unit,
                      const std::string& text) {
        auto* section = Section(factory, unit);
        ASSERT_TRUE(section);
        for (const auto& child : section->Children())
            if (auto* button = dynamic_cast<Engine::UI::ButtonElement*>(child.get()); button && button->text == text) {
                // The click can redraw the section and replace the children being walked through,
                // so the function returns at once and does not continue the loop.
                Engine::UI::PanelInput::Click(*button);
                return;
            }
        ADD_FAILURE() << "no button " << text;
    }
};

TEST_F(PatternPanelTest, ExplainsAnEmptyListThenRedrawsByItselfWhenAUnitRegistersAndAdvancesItsPlayer) {
    Ads::Selectors::Patterns::PatternSelectorFoldout panel;
    EXPECT_EQ(panel.Name(), "Pattern Selector");
    Vantorin::TesterGUI::RecordingElementFactory factory;
    panel.FillContent(factory);
    EXPECT_EQ(
        factory.Lines(),
        (std::vector<std::string>{
            "Label: No patterns loaded",
            "Label: This can happen when no ad units were prepared (list populates when an ad unit starts to load."}));

    auto parameters = std::make_shared<HandParameters>("mcb");
    parameters->player->SetIndex(2);
    // No second FillContent follows: the panel listens to the dictionary's event and redraws into
    // the factory it was last given.
    Register(CP::AdUnit::Interstitial, parameters);
    EXPECT_EQ(factory.Lines(), (std::vector<std::string>{"Label: Loaded Patterns:", "Section: Interstitial"}));
    EXPECT_EQ(Lines(factory, "Interstitial"),
              (std::vector<std::string>{"Value: Timeout = 3000ms", "Value: Current Pattern Player = Default pattern",
                                        "Value: DefaultPattern = mcb", "Value: Ecpm Mechanism On = False",
                                        "Value: Persistence across sessions = True",
                                        "Label: [Pattern Default] Index: 2 loop: True ",
                                        "Label: m c [<color=green>b</color>]  Bidding", "Button: Advance Player"}));

    // Past the end of a looping pattern: back to the first letter.
    Press(factory, "Interstitial", "Advance Player");
    EXPECT_EQ(parameters->player->Index(), 0);
    auto lines = Lines(factory, "Interstitial");
    ASSERT_EQ(lines.size(), 8u);
    EXPECT_EQ(lines[5], "Label: [Pattern Default] Index: 0 loop: True ");
    EXPECT_EQ(lines[6], "Label: [<color=green>m</color>] c b  Mediation");

    // The selector moving the player redraws the lines too; a player other than the current one is not bracketed.
    parameters->player->AdvanceStep();
    EXPECT_EQ(Lines(factory, "Interstitial")[6], "Label: m [<color=green>c</color>] b  CrossPromotion");
    // Assigning these fields raises nothing, so the change event has to be raised by hand before
    // the panel can show them. The default player stays at index 1 but loses its brackets, and the
    // threshold line appears because the eCPM rule is now on.
    parameters->current = std::make_shared<Ads::Selectors::Patterns::PatternEntryPlayer>("Ecpm", "b", true);
    parameters->ecpmOn = true;
    parameters->changed.Raise();
    lines = Lines(factory, "Interstitial");
    EXPECT_THAT(lines, ::testing::Contains("Value: Current Pattern Player = Ecpm pattern"));
    EXPECT_THAT(lines, ::testing::Contains("Value: Ecpm threshold = 0.25"));
    EXPECT_THAT(lines, ::testing::Contains("Label: Pattern Default Index: 1 loop: True "));

    // A unit registered without parameters still gets its section, with a single line that says
    // so.
    Register(CP::AdUnit::Rewarded, nullptr);
    EXPECT_EQ(Lines(factory, "Rewarded"), (std::vector<std::string>{"Label: Pattern config provider is null"}));
}

// Events of parameters and players that outlive a filling, or the panel, reach nothing of it.
TEST_F(PatternPanelTest, LateEventsAfterARefillOrThePanelsEndTouchNothingThatIsGone) {
    // The parameters outlive both the first factory and the panel. Handlers left behind on them
    // would touch elements that no longer exist, which the raised events below would bring out.
    auto parameters = std::make_shared<HandParameters>("mm");
    Register(CP::AdUnit::Banner, parameters);
    auto panel = std::make_unique<Ads::Selectors::Patterns::PatternSelectorFoldout>();
    {
        Vantorin::TesterGUI::RecordingElementFactory first;
        panel->FillContent(first);
    }
    Vantorin::TesterGUI::RecordingElementFactory second;
    panel->FillContent(second);
    // The first factory is gone by now, so these three events may reach the second filling only.
    parameters->changed.Raise();
    parameters->player->AdvanceStep();
    Ads::Selectors::Patterns::PatternSelectorBase::parameterDictUpdated().Raise();
    EXPECT_EQ(Lines(second, "Banner")[5], "Label: [Pattern Default] Index: 1 loop: True ");

    panel.reset();
    parameters->changed.Raise();
    // This moves the two-letter player from 1 back to 0. The text must still read "Index: 1",
    // which shows that the line is left over from before and that nothing redrew it.
    parameters->player->AdvanceStep();
    Ads::Selectors::Patterns::PatternSelectorBase::parameterDictUpdated().Raise();
    EXPECT_EQ(Lines(second, "Banner")[5], "Label: [Pattern Default] Index: 1 loop: True ")
        << "nothing redrew after the panel went";
}

TEST_F(PatternPanelTest, AnEventHistoryKeepsTheTwentyNewestAndCountsWhatItDropped) {
    Vantorin::Utility::ThreadUtility::SetMainThreadId();
    auto history = std::make_shared<Ads::Selectors::Patterns::EventHistory>("Selector");
    Vantorin::TesterGUI::RecordingElementFactory factory;
    // The foldout is fetched before anything is logged, and the same object is checked again
    // later, so the history has to update an element it has already handed out.
    const auto foldout = history->GetVisualElement(factory);
    EXPECT_EQ(foldout->text(), "Selector Event Log");
    EXPECT_EQ(Vantorin::TesterGUI::RecordingElementFactory::LinesOf(*foldout),
              (std::vector<std::string>{"Label: Nothing logged yet."}));

    // Twenty-five entries against a limit of twenty: events 1 to 5 are dropped and event 6 becomes
    // the oldest kept. The title still counts all 25, and the 21 lines are the notice about
    // removed entries followed by the twenty that remain, oldest first.
    for (int i = 1; i <= 25; ++i) history->AddToHistory("event " + std::to_string(i));
    EXPECT_EQ(foldout->text(), "Selector Event Log (25)");
    const auto lines = Vantorin::TesterGUI::RecordingElementFactory::LinesOf(*foldout);
    ASSERT_EQ(lines.size(), 21u);
    EXPECT_EQ(lines[0], "Label: (5 earlier entries removed)");
    EXPECT_THAT(lines[1], ::testing::EndsWith(" = event 6"));
    EXPECT_THAT(lines[20], ::testing::EndsWith(" = event 25"));
    // The time stamp depends on the clock, so its form is matched and not its value. The
    // expression has to match the whole line, including the two spaces before the first colon.
    EXPECT_THAT(lines[1],
                ::testing::MatchesRegex("Value: [0-9]{4}-[0-9]{2}-[0-9]{2}  : [0-9]{2}:[0-9]{2}:[0-9]{2} = event 6"));
}

}  // namespace PatternSelectorTests
