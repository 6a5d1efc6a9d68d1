// The AppLovin MAX adapter: its configuration, the start-up gates of MAX (consent, attribution,
// media source), the consent it passes on, and the four MAX providers with their state changes,
// impressions and thread hand-over, over the MAX stand-in and the simulated bridge classes.

#include "platform/android/AndroidBridge.h"
#include "platform/services/MaxSdk.h"
#include "platform/testing/LogCapture.h"
#include "platform/testing/TestHost.h"
#include "sdk/ads/AdsTestEnvironment.h"
#include "sdk/ads/AlMaxBannerProvider.h"
#include "sdk/ads/AlMaxInterstitialProvider.h"
#include "sdk/ads/AlMaxMediationProviderSource.h"
#include "sdk/ads/AlMaxRewardedProvider.h"
#include "sdk/ads/AlmaxAppOpenProvider.h"
#include "sdk/ads/AlMaxAdapterVersionInfo.h"
#include "sdk/ads/ApplovinMaxFoldout.h"
#include "platform/core/Clipboard.h"
#include "platform/storage/Resources.h"
#include "platform/testing/TempFolder.h"
#include "platform/ui/PanelInput.h"
#include "sdk/tester/overlay/RecordingElementFactory.h"
#include "sdk/ads/ScriptedAdsService.h"
#include "sdk/foundation/threading/ThreadUtility.h"
#include "sdk/ads/AlmaxConfigNode.h"
#include "sdk/ads/AlmaxInitializer.h"
#include "sdk/foundation/core/Core.h"
#include "sdk/privacy/ScriptedAttributionService.h"
#include "sdk/privacy/ScriptedConsentService.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace Vantorin::Advertisements::AppLovinMAX {
namespace {

using ::Engine::Android::SimulatedClasses;
using ::Engine::Services::MaxSdk;
using ::Engine::Testing::LogCapture;
using Attribution::AttributionData;
using Attribution::Testing::ScriptedAttributionService;
using Privacy::Consent;
using Privacy::ConsentStatus;
using Privacy::ConsentType;
using Privacy::Testing::ScriptedConsentService;

// Keys into the scripted service's legalStatuses. The two are decided separately, so a test can
// grant one and show that the other's receiver stays untouched.
constexpr const char* MaxTemplate = "fHczTMzX8";
constexpr const char* AudienceNetworkTemplate = "ax0Nljnj2szF_r";

// A started SDK core with a consent service whose advertising-identifier and legal answers are not
// known yet, and an attribution provider that has not started.
class AlmaxStartTest : public ::testing::Test {
protected:
    // The plugin, the initializer and the simulated classes keep static state, so all three are
    // reset before the services are installed. The configuration is already in place by then,
    // since env_ is built before this body runs.
    explicit AlmaxStartTest(std::string config = R"({"AlmaxConfigNode":{"appLovinId":"abcdefgh"}})") : env_(config) {
        MaxSdk::ResetForTests();
        AlmaxInitializer::ResetForTests();
        SimulatedClasses::Reset();
        Core::SetServices({consent_, attribution_});
    }
    // The resets happen while the members still exist: completions made by Recording point at this
    // fixture, so none may run after it is gone.
    ~AlmaxStartTest() override {
        AlmaxInitializer::ResetForTests();
        MaxSdk::ResetForTests();
        SimulatedClasses::Reset();
    }

    // The record is stored before the event is raised, because a listener that reads the service
    // during the event must already find the answer.
    void KnowAdvertisingIdConsent() {
        consent_->records.push_back(Consent(ConsentType::AdvertisingIdentifier, ConsentStatus::Granted));
        consent_->changed.Raise(ConsentType::AdvertisingIdentifier);
    }
    // Sets the asked flag and the status first and raises the event last, for the same reason.
    // Denied is as much a decision as Granted: it also lets MAX start.
    void DecideLegal(ConsentStatus status) {
        consent_->asked = true;
        consent_->legalStatuses[MaxTemplate] = status;
        consent_->changed.Raise(ConsentType::Legal);
    }
    // Completions in order of their calls: "first" / "queued".
    std::function<void()> Recording(std::string name) {
        // Keeps a copy of the name but only a pointer to the fixture, so the returned function
        // must not outlive the test.
        return [this, name] { completions_.push_back(name); };
    }

    ::Engine::Testing::TestHost host_;
    Testing::AdsTestEnvironment env_;
    // Shared with Core. A test that puts a new service here or into attribution_ has to call
    // Core::SetServices again, or Core goes on using the old one.
    std::shared_ptr<ScriptedConsentService> consent_ = std::make_shared<ScriptedConsentService>();
    std::shared_ptr<ScriptedAttributionService> attribution_ = std::make_shared<ScriptedAttributionService>();
    std::vector<std::string> completions_;
};

// Two callers wait while the three answers arrive one by one. The start must come with the last
// answer, whichever it is, and happen once for both callers.
TEST_F(AlmaxStartTest, MaxStartsOnlyOnceTheLastOfConsentAttributionAndMediaSourceIsKnown) {
    struct Case {
        const char* name;
        std::vector<int> order;  // 0 consent, 1 attribution, 2 media source
    };
    // The three orders are rotations, so each answer is the last one exactly once: media source,
    // then consent, then attribution.
    const std::vector<Case> cases = {
        {"consent, attribution, media source", {0, 1, 2}},
        {"attribution, media source, consent", {1, 2, 0}},
        {"media source, consent, attribution", {2, 0, 1}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The start is remembered statically, so every case needs a fresh initializer and plugin
        // as well as new services; otherwise the answers of the previous case would open the gates
        // at once.
        AlmaxInitializer::ResetForTests();
        MaxSdk::ResetForTests();
        consent_ = std::make_shared<ScriptedConsentService>();
        attribution_ = std::make_shared<ScriptedAttributionService>();
        Core::SetServices({consent_, attribution_});
        // Segmentation is what makes the media source a condition of the start; with it off, only
        // consent and attribution would be awaited.
        env_.UseConfiguration(
            R"({"AlmaxConfigNode":{"appLovinId":"abcdefgh","enableSegmentationByMediaSource":true}})");
        completions_.clear();

        AlmaxInitializer::EnsureInitialization(Recording("first"));
        AlmaxInitializer::EnsureInitialization(Recording("queued"));
        for (std::size_t step = 0; step < c.order.size(); ++step) {
            // Checked ahead of each step, so it also holds just before the last one, when two of
            // the three answers are known.
            EXPECT_EQ(MaxSdk::CountCalls("InitializeSdk"), 0) << "before step " << step;
            switch (c.order[step]) {
                // Both halves of consent are given in one step, because the advertising-identifier
                // answer alone does not open this gate.
                case 0: KnowAdvertisingIdConsent(), DecideLegal(ConsentStatus::Granted); break;
                case 1: attribution_->Start(); break;
                // An organic install yields no media source, yet the gate opens: what counts is
                // that the conversion data has arrived.
                case 2: attribution_->ReceiveConversionData({{"af_status", std::string("Organic")}}); break;
            }
        }
        EXPECT_EQ(MaxSdk::CountCalls("InitializeSdk"), 1);
        EXPECT_EQ(completions_, std::vector<std::string>{"first"}) << "the first completion runs at the start request";
        EXPECT_EQ(MaxSdk::UserId(), "device-id");

        host_.Step();
        // Step delivers MAX's own report. The queued caller runs then and the first caller runs a
        // second time, so a completion passed to EnsureInitialization must tolerate being called
        // twice; the providers guard their binding with alMaxInitializationComplete.
        EXPECT_EQ(completions_, (std::vector<std::string>{"first", "queued", "first"}));
        // No Step follows, so this completion must have run inside the call itself.
        AlmaxInitializer::EnsureInitialization(Recording("later"));
        EXPECT_EQ(completions_.back(), "later");
    }
}

// Everything is known before the first call, so that call requests the start itself. The second
// caller does not wait for the report: no frame is stepped, yet both completions have run in call
// order.
TEST_F(AlmaxStartTest, ACallerAfterTheStartRequestCompletesAtOnce) {
    KnowAdvertisingIdConsent();
    DecideLegal(ConsentStatus::Granted);
    attribution_->Start();
    AlmaxInitializer::EnsureInitialization(Recording("first"));
    AlmaxInitializer::EnsureInitialization(Recording("second"));
    EXPECT_EQ(completions_, (std::vector<std::string>{"first", "second"})) << "before MAX reported its start";
}

// A missing consent service is not read as consent. Attribution is ready and three frames pass,
// which would expose a delayed start, but neither the start nor the completion may happen.
TEST_F(AlmaxStartTest, WithoutAConsentServiceNothingStarts) {
    Core::SetServices({attribution_});
    attribution_->Start();
    AlmaxInitializer::EnsureInitialization(Recording("first"));
    host_.Step(3);
    EXPECT_EQ(MaxSdk::CountCalls("InitializeSdk"), 0);
    EXPECT_TRUE(completions_.empty());
}

// A missing attribution service removes its gate, unlike a missing consent service, which blocks
// the start. The denial at the end shows that an answer is awaited, not a permission.
TEST_F(AlmaxStartTest, WithoutAttributionServiceOnlyConsentIsAwaited) {
    Core::SetServices({consent_});
    AlmaxInitializer::EnsureInitialization(Recording("first"));
    EXPECT_EQ(MaxSdk::CountCalls("InitializeSdk"), 0);
    KnowAdvertisingIdConsent();
    DecideLegal(ConsentStatus::Denied);
    EXPECT_EQ(MaxSdk::CountCalls("InitializeSdk"), 1);
}

// Follows one consent through three legal events: denied before the start, granted after it, then
// granted for Audience Network. The listener therefore has to stay subscribed once MAX has
// started.
TEST_F(AlmaxStartTest, LegalConsentReachesMaxAndLaterChangesArePassedOn) {
    attribution_->Start();
    AlmaxInitializer::EnsureInitialization({});
    KnowAdvertisingIdConsent();
    DecideLegal(ConsentStatus::Denied);
    EXPECT_FALSE(MaxSdk::HasUserConsent());
    // The two flags are opposites of one decision: denied gives no consent and do-not-sell,
    // granted gives consent and clears do-not-sell.
    EXPECT_TRUE(MaxSdk::IsDoNotSell());
    EXPECT_TRUE(SimulatedClasses::CallsTo("com.facebook.ads.AdSettings").empty());

    DecideLegal(ConsentStatus::Granted);
    EXPECT_TRUE(MaxSdk::HasUserConsent());
    EXPECT_FALSE(MaxSdk::IsDoNotSell());
    EXPECT_TRUE(SimulatedClasses::CallsTo("com.facebook.ads.AdSettings").empty())
        << "Audience Network's own template decides";

    // Only this template changes and MAX's stays granted, so the bridge call that follows can come
    // only from Audience Network's own status.
    consent_->legalStatuses[AudienceNetworkTemplate] = ConsentStatus::Granted;
    consent_->changed.Raise(ConsentType::Legal);
    const auto calls = SimulatedClasses::CallsTo("com.facebook.ads.AdSettings", "setDataProcessingOptions");
    // Three legal events have been raised by now, but just the last one found a status for this
    // template, hence a single call.
    ASSERT_EQ(calls.size(), 1u);
    ASSERT_EQ(calls[0].args.size(), 3u);
    EXPECT_TRUE(calls[0].args[0].AsStringArray().empty());
    EXPECT_EQ(calls[0].args[1].AsInt(), 0);
    EXPECT_EQ(calls[0].args[2].AsInt(), 0);
    // The empty string array has to exist as a Java object, so it is built through reflection,
    // once for the one call.
    EXPECT_EQ(SimulatedClasses::CallsTo("java.lang.reflect.Array", "newInstance").size(), 1u);
}

// No legal status is ever stored here. The recorded ask together with the failure event is enough
// to start MAX, and the undecided consent is passed on as not given.
TEST_F(AlmaxStartTest, AFailedAskThatWasRecordedCountsAsAnAnswer) {
    attribution_->Start();
    AlmaxInitializer::EnsureInitialization({});
    KnowAdvertisingIdConsent();
    EXPECT_EQ(MaxSdk::CountCalls("InitializeSdk"), 0);
    // Set before the event, which carries nothing but a text; a listener can learn that the ask
    // was recorded only from the service.
    consent_->asked = true;
    consent_->AskForConsentFailed().Raise("no network");
    EXPECT_EQ(MaxSdk::CountCalls("InitializeSdk"), 1);
    EXPECT_FALSE(MaxSdk::HasUserConsent());
}

// No consent or attribution is given, so all of this has to happen in the call itself, before MAX
// may start. The plugin gets the full key while the log shows its last four characters: abcdefgh
// becomes ****efgh.
TEST_F(AlmaxStartTest, TheKeyIsLoggedMaskedAndLogsOffDisablesAllLogs) {
    LogCapture log;
    AlmaxInitializer::EnsureInitialization({});
    EXPECT_TRUE(log.Contains("[AlmaxInitializer] Initializing with key : ****efgh."));
    // Searches the whole capture, so a second log line that printed the unmasked key would fail
    // the test too.
    EXPECT_FALSE(log.Contains("abcdefgh"));
    EXPECT_EQ(MaxSdk::SdkKey(), "abcdefgh");
    EXPECT_FALSE(MaxSdk::IsVerboseLoggingEnabled());
    EXPECT_EQ(MaxSdk::ExtraParameter("disable_all_logs"), "true");
}

// The opposite switch of the previous test, plus the moment the debugger opens: not at the start
// request, but when MAX reports that it is running.
TEST_F(AlmaxStartTest, VerboseLogsLeaveTheLogsOnAndTheDebuggerOpensAtTheReport) {
    // Replaces the fixture's configuration before EnsureInitialization is called, which is when
    // the settings are applied. The two-letter key is too short to mask and is logged as it is.
    env_.UseConfiguration(
        R"({"AlmaxConfigNode":{"appLovinId":"ab","enableMediationLogs":true,"showMediationDebugOnStart":true}})");
    LogCapture log;
    attribution_->Start();
    KnowAdvertisingIdConsent();
    DecideLegal(ConsentStatus::Granted);
    AlmaxInitializer::EnsureInitialization({});
    EXPECT_TRUE(log.Contains("[AlmaxInitializer] Initializing with key : ab."));
    EXPECT_TRUE(MaxSdk::IsVerboseLoggingEnabled());
    EXPECT_EQ(MaxSdk::ExtraParameter("disable_all_logs"), "");
    // The start has been requested at this point but no frame has passed, so the debugger must
    // still be closed; the Step below brings the report.
    EXPECT_EQ(MaxSdk::CountCalls("ShowMediationDebugger"), 0);
    host_.Step();
    EXPECT_EQ(MaxSdk::CountCalls("ShowMediationDebugger"), 1);
    EXPECT_TRUE(log.Contains("[AlmaxInitializer] SDK Initialized"));
}

// The consent answers stay unknown throughout, so MAX does not start here: the media source is
// recorded as soon as the conversion data arrives, independent of the start.
TEST_F(AlmaxStartTest, TheMediaSourceIsTakenOnlyFromANonOrganicInstall) {
    struct Case {
        const char* name;
        AttributionData data;
        bool fail;
        std::optional<std::string> expected;
    };
    // The first two rows carry the same media source and differ in the status alone, so the status
    // decides. The last two show that a missing source and a failed request both end as no value,
    // not as an error.
    const std::vector<Case> cases = {
        {"non-organic", {{"af_status", std::string("Non-organic")}, {"media_source", std::string("M")}}, false, "M"},
        {"organic", {{"af_status", std::string("Organic")}, {"media_source", std::string("M")}}, false, std::nullopt},
        {"no media source", {{"af_status", std::string("Non-organic")}}, false, std::nullopt},
        {"failed request", {}, true, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        AlmaxInitializer::ResetForTests();
        attribution_ = std::make_shared<ScriptedAttributionService>();
        Core::SetServices({consent_, attribution_});
        env_.UseConfiguration(R"({"AlmaxConfigNode":{"enableSegmentationByMediaSource":true}})");
        attribution_->Start();
        // Called before the data is delivered, so the initializer is already listening when the
        // answer or the failure comes.
        AlmaxInitializer::EnsureInitialization({});
        if (c.fail)
            attribution_->FailConversionData("timeout");
        else
            attribution_->ReceiveConversionData(c.data);
        EXPECT_EQ(AlmaxInitializer::MediaSource(), c.expected);
    }
}

// The fixture's configuration does not mention segmentation. MAX starts without the data, and data
// that arrives later is not recorded even though it names a source of a non-organic install.
TEST_F(AlmaxStartTest, WithSegmentationOffTheConversionDataIsNeverAwaited) {
    attribution_->Start();
    KnowAdvertisingIdConsent();
    DecideLegal(ConsentStatus::Granted);
    AlmaxInitializer::EnsureInitialization({});
    EXPECT_EQ(MaxSdk::CountCalls("InitializeSdk"), 1);
    attribution_->ReceiveConversionData(
        {{"af_status", std::string("Non-organic")}, {"media_source", std::string("M")}});
    EXPECT_FALSE(AlmaxInitializer::MediaSource().has_value());
}

// Covers three levels of absence: a key missing from the section, a key missing from a segment,
// and the whole section missing.
TEST(AlmaxConfigNodeTest, ReadsItsSectionAndKeepsTheDefaultsOfAMissingOne) {
    Testing::AdsTestEnvironment env(
        R"({"AlmaxConfigNode":{"bannerId":"b","segments":[{"mediaSource":"M","bannerId":"mb"}],"startMediationOnInitialization":false}})");
    const auto node = CurrentAlmaxConfig();
    EXPECT_EQ(node->bannerId, "b");
    // The section exists but lacks this key, so the default holds for the single field while its
    // neighbours are read.
    EXPECT_EQ(node->appLovinId, "default");
    EXPECT_FALSE(node->startMediationOnInitialization);
    ASSERT_EQ(node->segments.size(), 1u);
    EXPECT_EQ(node->segments[0]->mediaSource, "M");
    EXPECT_EQ(node->segments[0]->bannerId, "mb");
    EXPECT_EQ(node->segments[0]->videoId, "");

    // The previous configuration had turned this flag off. Reading true now shows that the value
    // comes from the defaults and nothing is carried over.
    env.UseConfiguration("{}");
    EXPECT_TRUE(CurrentAlmaxConfig()->startMediationOnInitialization);
    // The mask replaces what precedes the last four characters, so eight letters show four; a key
    // of three has nothing to hide and comes back unchanged.
    EXPECT_EQ(MaskedSdkKey("abcdefgh"), "****efgh");
    EXPECT_EQ(MaskedSdkKey("abc"), "abc");
}

// ---- providers ----

using ::Engine::Services::MaxAdInfo;
using ::Engine::Services::MaxErrorInfo;
using Utility::ThreadUtility;

// MAX started (consent granted, attribution started), the ids set, an ads service that hears
// impressions, callbacks handed over on the main thread at once.
class AlMaxProviderTest : public AlmaxStartTest {
protected:
    // The segment for X stands before the one for M, so a lookup has to go past the first entry,
    // and both override the banner id alone.
    AlMaxProviderTest()
        : AlmaxStartTest(
              R"({"AlmaxConfigNode":{"appLovinId":"key","bannerId":"b","interstitialId":"i","videoId":"v","appOpenAdId":"o",
            "enableSegmentationByMediaSource":true,
            "segments":[{"mediaSource":"X","bannerId":"xb"},{"mediaSource":"M","bannerId":"mb"}]}})") {
        ThreadUtility::ResetForTests();
        // Makes the test's thread the main one, so that a callback raised here is handled before
        // Raise returns and tests can check the state on the next line.
        ThreadUtility::SetMainThreadId();
        // Repeats the base fixture's call because ads_ is a member of this class and did not exist
        // while the base constructor ran.
        Core::SetServices({consent_, attribution_, ads_});
        KnowAdvertisingIdConsent();
        DecideLegal(ConsentStatus::Granted);
        // Consent and attribution are settled, but segmentation is on, so MAX still waits for the
        // conversion data that StartMax supplies.
        attribution_->Start();
    }
    ~AlMaxProviderTest() override { ThreadUtility::ResetForTests(); }

    // MAX reports its start; with segmentation on, the conversion data comes first.
    void StartMax(AttributionData conversion = {{"af_status", std::string("Organic")}}) {
        // The order matters: the request makes the initializer listen, the data opens the last
        // gate, and the frame step delivers MAX's report. The default organic data matches no
        // segment, so the configured ids stay.
        AlmaxInitializer::EnsureInitialization({});
        attribution_->ReceiveConversionData(std::move(conversion));
        host_.Step();
    }
    // After StartMax the completion passed on by Initialize runs at once, so the returned provider
    // is already bound to the plugin's events. Without a started MAX it may still be unbound.
    template <class P>
    std::shared_ptr<P> Initialized() {
        auto provider = std::make_shared<P>();
        provider->Initialize();
        return provider;
    }
    std::vector<AdState> StatesOf(IAdState& provider) {
        auto states = std::make_shared<std::vector<AdState>>();
        provider.StateChanged().Add([states](AdState state) { states->push_back(state); });
        watched_.push_back(states);
        return {};
    }
    const std::vector<AdState>& Watched(std::size_t index = 0) const { return *watched_.at(index); }

    std::shared_ptr<Testing::ScriptedAdsService> ads_ = std::make_shared<Testing::ScriptedAdsService>();
    std::vector<std::shared_ptr<std::vector<AdState>>> watched_;
};

// Each callback is raised on a fresh provider without a load or a show before it, which shows that
// the callback alone sets the state, whatever came earlier.
TEST_F(AlMaxProviderTest, FullscreenCallbacksSetTheirStatesAndResultFields) {
    struct Case {
        const char* name;
        std::function<void()> raise;
        AdState expected;
        std::function<void(AlMaxInterstitialProvider&)> check;
    };
    // In order: unit id, network, revenue, creative id, placement and format. The revenue of 0.5
    // is what the loaded case expects back from ExpectedRevenue.
    const MaxAdInfo info{"i", "Net", 0.5, "c", "p", "INTER"};
    const std::vector<Case> cases = {
        {"loaded", [&] { MaxSdk::OnInterstitialLoadedEvent.Raise("i", info); }, AdState::Ready,
         [](AlMaxInterstitialProvider& p) { EXPECT_DOUBLE_EQ(p.ExpectedRevenue(), 0.5); }},
        {"load failed",
         [&] {
             MaxSdk::OnInterstitialLoadFailedEvent.Raise("i", MaxErrorInfo{204, "No fill", "", ""});
         },
         AdState::PrepareFailed,
         {}},
        {"displayed", [&] { MaxSdk::OnInterstitialDisplayedEvent.Raise("i", info); }, AdState::Showing,
         [](AlMaxInterstitialProvider& p) { EXPECT_TRUE(p.CurrentResult()->WasSuccess()); }},
        {"clicked", [&] { MaxSdk::OnInterstitialClickedEvent.Raise("i", info); }, AdState::Clicked,
         [](AlMaxInterstitialProvider& p) { EXPECT_TRUE(p.CurrentResult()->WasClicked()); }},
        {"display failed",
         [&] {
             MaxSdk::OnInterstitialAdFailedToDisplayEvent.Raise("i", MaxErrorInfo{-23, "x", "", ""}, info);
         },
         AdState::ShowFailed,
         {}},
        {"hidden", [&] { MaxSdk::OnInterstitialHiddenEvent.Raise("i", info); }, AdState::Finished, {}},
    };
    StartMax();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // One provider per case, so no state or result field is left from the case before.
        const auto provider = Initialized<AlMaxInterstitialProvider>();
        c.raise();
        EXPECT_EQ(provider->State(), c.expected);
        // Calling an empty std::function would throw, so cases that check the state only are
        // skipped here.
        if (c.check) c.check(*provider);
        // Unbinds the events, so the next case's callback reaches its own provider and no other.
        provider->Deinitialize();
    }
}

// Plays a whole rewarded cycle: load, show, display, reward, close. The reward has no state of its
// own, so listeners learn of it from the result once the ad has finished.
TEST_F(AlMaxProviderTest, ARewardMarksTheResultWithoutAStateChangeAndTheFinishedResultCarriesIt) {
    StartMax();
    const auto provider = Initialized<AlMaxRewardedProvider>();
    std::shared_ptr<IRewardedAdResult> finished;
    provider->StateChanged().Add([&](AdState state) {
        // Reads the result inside the state change, as a real listener would, so the reward must
        // already be marked when Finished is announced.
        if (state == AdState::Finished) finished = provider->CurrentResult();
    });
    provider->Prepare("p");
    // The unit id is v, the configured videoId, because the rewarded traits point at that field.
    EXPECT_EQ(MaxSdk::CountCalls("LoadRewardedAd(v)"), 1);
    host_.Step();
    ASSERT_EQ(provider->State(), AdState::Ready);
    // The provider is Ready, so Show requests no second load; it creates a new result, which the
    // callbacks below then fill.
    provider->Show("p");
    const MaxAdInfo info{"v", "Net", 0.1, "c", "p", "REWARDED"};
    MaxSdk::OnRewardedAdDisplayedEvent.Raise("v", info);
    MaxSdk::OnRewardedAdReceivedRewardEvent.Raise("v", ::Engine::Services::MaxReward{"coins", 1}, info);
    EXPECT_EQ(provider->State(), AdState::Showing);
    MaxSdk::OnRewardedAdHiddenEvent.Raise("v", info);
    ASSERT_TRUE(finished);
    EXPECT_TRUE(finished->WasRewarded());

    // A failed load after the finished show does change the state, in contrast to the banner,
    // which keeps its state when a refresh fails.
    MaxSdk::OnRewardedAdLoadFailedEvent.Raise("v", MaxErrorInfo{204, "No fill", "", ""});
    EXPECT_EQ(provider->State(), AdState::PrepareFailed);
}

// Three refusals: showing an interstitial that is not loaded, preparing one that is, and preparing
// an app open ad without an id.
TEST_F(AlMaxProviderTest, PrepareAndShowLogTheirRefusals) {
    LogCapture log;
    StartMax();
    const auto interstitial = Initialized<AlMaxInterstitialProvider>();
    // Show prepares first because the state is not Ready, then goes on without waiting. The load
    // cannot have finished yet, so the readiness check stops the show and the plugin is not
    // called.
    interstitial->Show("p");
    EXPECT_TRUE(log.Contains(
        "[AlMaxInterstitialProvider:ShowInternal] IronSource interstitial is not ready while calling show!"));
    EXPECT_EQ(MaxSdk::CountCalls("ShowInterstitial(i)"), 0);
    // The load that the refused Show requested still completes, which is why the provider is ready
    // here without another Prepare.
    host_.Step();
    ASSERT_TRUE(interstitial->IsReady());
    interstitial->Prepare("p");
    EXPECT_TRUE(log.Contains("[AlMAX Interstitial]: Prepare not starting (already in state Ready)"));

    env_.UseConfiguration(R"({"AlmaxConfigNode":{}})");
    const auto appOpen = Initialized<AppOpenAds::AlmaxAppOpenProvider>();
    appOpen->Prepare("p");
    EXPECT_TRUE(log.Contains(::Engine::LogType::Error,
                             "[AlMAX AppOpen] AppOpenId is not set! Please check your Almax Provider config."));
    // Prepare had set this state before the id was checked. The refusal logs and returns without
    // changing it, and no load goes out.
    EXPECT_EQ(appOpen->State(), AdState::Preparing);
    EXPECT_EQ(MaxSdk::CountCalls("LoadAppOpenAd()"), 0);
}

// The lazy path: Initialize only stores the ids, and the first Prepare starts MAX, binds the
// events and loads.
TEST_F(AlMaxProviderTest, WithoutStartOnInitializationTheFirstPrepareStartsMaxBindsOnceAndLoads) {
    AlmaxInitializer::ResetForTests();
    MaxSdk::ResetForTests();
    // Leaves segmentation off, so with the consent and attribution given by the fixture nothing
    // remains to be awaited and the start happens inside Prepare.
    env_.UseConfiguration(R"({"AlmaxConfigNode":{"interstitialId":"i","startMediationOnInitialization":false}})");
    const auto provider = Initialized<AlMaxInterstitialProvider>();
    EXPECT_EQ(MaxSdk::CountCalls("InitializeSdk"), 0);
    EXPECT_TRUE(MaxSdk::OnInterstitialLoadedEvent.Empty()) << "nothing bound before MAX starts";
    provider->Prepare("p");
    EXPECT_EQ(MaxSdk::CountCalls("InitializeSdk"), 1);
    EXPECT_EQ(MaxSdk::OnInterstitialLoadedEvent.Count(), 1u);
    // The report runs Prepare's completion a second time. CompleteInitialization returns early
    // then; without that guard each callback would be handled twice.
    host_.Step(2);
    EXPECT_EQ(MaxSdk::OnInterstitialLoadedEvent.Count(), 1u) << "the second completion binds nothing more";
    EXPECT_EQ(provider->State(), AdState::Ready);
}

// The first impression comes while nobody subscribes to the hook and is neither stored nor
// replayed: the list ends with exactly one entry.
TEST_F(AlMaxProviderTest, ARevenueCallbackReachesTheAdImpressionHookOrIsDropped) {
    StartMax();
    const auto provider = Initialized<AlMaxInterstitialProvider>();
    MaxSdk::OnInterstitialRevenuePaidEvent.Raise(
        "i", MaxAdInfo{"i", "Net", 0.0123, "c", "p", "INTER"});  // no subscriber: dropped
    std::vector<std::string> impressions;
    ads_->impression.Add([&](const IAdImpressionInfo& i) {
        impressions.push_back(i.Mediation() + " " + ::Engine::Format("{0}", i.Revenue()) + " " + i.AdNetwork() + " " +
                              i.AdFormat() + " " + i.AdUnitId() + " " + i.Placement());
    });
    // The unit id passed beside the record is deliberately different. The provider ignores it and
    // reports the record's own id, so the result says i, not other.
    MaxSdk::OnInterstitialRevenuePaidEvent.Raise("other", MaxAdInfo{"i", "Net", 0.0123, "c", "p", "INTER"});
    EXPECT_EQ(impressions, std::vector<std::string>{"AlMAX 0.0123 Net INTER i p"});
}

// The handler must be queued, not run, when the plugin calls from another thread. The ad info is a
// temporary there and is gone before the queue is emptied, so Subscribe has to copy the arguments.
TEST_F(AlMaxProviderTest, ACallbackFromAnotherThreadChangesTheStateOnTheMainThreadOnly) {
    StartMax();
    const auto provider = Initialized<AlMaxInterstitialProvider>();
    MaxSdk::RaiseFromAnotherThread([] {
        MaxSdk::OnInterstitialLoadedEvent.Raise("i", MaxAdInfo{"i", "Net", 0.2, "", "", "INTER"});
    });
    // The callback has been raised by now, but the state is untouched until the main thread works
    // off its queue.
    EXPECT_EQ(provider->State(), AdState::PreInitialization);
    ThreadUtility::InvokeAwaitingCallbacks();
    EXPECT_EQ(provider->State(), AdState::Ready);
}

// Both providers apply the segment to the ids of their own kind. The one for M names a banner id
// only, so the banner changes from b to mb while the interstitial keeps i.
TEST_F(AlMaxProviderTest, TheSegmentOfTheMediaSourceReplacesOnlyItsNonEmptyIds) {
    struct Case {
        const char* name;
        const char* source;
        const char* bannerId;
    };
    // The source m differs from the configured M in case alone and finds no segment: the
    // comparison is case-sensitive.
    for (const auto& c : {Case{"matching", "M", "mb"}, Case{"other case", "m", "b"}}) {
        SCOPED_TRACE(c.name);
        AlmaxInitializer::ResetForTests();
        MaxSdk::ResetForTests();
        attribution_ = std::make_shared<ScriptedAttributionService>();
        attribution_->Start();
        Core::SetServices({consent_, attribution_, ads_});
        // The install has to be non-organic, or the media source would be discarded and neither
        // case would test the segment lookup.
        StartMax({{"af_status", std::string("Non-organic")}, {"media_source", std::string(c.source)}});
        const auto banner = Initialized<AlMaxBannerProvider>();
        const auto interstitial = Initialized<AlMaxInterstitialProvider>();
        // MAX is running, so Prepare calls the plugin directly and the counts below need no frame
        // step.
        banner->Prepare("p");
        interstitial->Prepare("p");
        EXPECT_EQ(MaxSdk::CountCalls(std::string("CreateBanner(") + c.bannerId + ")"), 1);
        EXPECT_EQ(MaxSdk::CountCalls("LoadInterstitial(i)"), 1);
    }
}

TEST(AlMaxMediationProviderSourceTest, NamesTheMaxProviderOfEachKind) {
    Testing::AdsTestEnvironment env;
    RegisterAppLovinMaxTypes();
    auto& registry = ::Engine::TypeRegistry::Instance();
    AlMaxMediationProviderSource source;
    EXPECT_EQ(source.GetProviderType(registry.Of<IBannerAdResult>()), registry.Of<AlMaxBannerProvider>());
    EXPECT_EQ(source.GetProviderType(registry.Of<IRewardedAdResult>()), registry.Of<AlMaxRewardedProvider>());
    EXPECT_EQ(source.GetProviderType(registry.Of<IAppOpenAdResult>()), registry.Of<AppOpenAds::AlmaxAppOpenProvider>());
    // A provider type is not an ad result kind; an unknown kind gives null instead of some default
    // provider.
    EXPECT_EQ(source.GetProviderType(registry.Of<AlMaxBannerProvider>()), nullptr);
    // The log helpers accept a null record and return a fixed text, so a caller need not check
    // before logging.
    EXPECT_EQ(ExpandAdInfo(nullptr), "Null adInfo");
    EXPECT_EQ(ExpandErrorInfo(nullptr), "Null error info");
    const MaxAdInfo info{"u", "N", 0.5, "c", "p", "INTER"};
    // The ad format is part of the record but not of this text.
    EXPECT_EQ(ExpandAdInfo(&info), "adUnitId u networkName N creativeIdentifier c placement p revenue 0.5");
}

// ---- banner provider ----

class AlMaxBannerProviderTest : public AlMaxProviderTest {
protected:
    AlMaxBannerProviderTest() {
        StartMax();
        banner_ = Initialized<AlMaxBannerProvider>();
        // Added after Initialize, so states_ holds only what happens from Prepare on and the Ready
        // counts below start at zero.
        banner_->StateChanged().Add([this](AdState state) { states_.push_back(state); });
    }
    // Loaded hidden, then shown without custom data.
    void LoadAndShow() {
        banner_->Prepare("p");
        // Lets the load finish. Without the step, Show would find the provider not yet Ready.
        host_.Step();
        banner_->Show("p");
    }
    std::shared_ptr<AlMaxBannerProvider> banner_;
    std::vector<AdState> states_;
};

// Custom data belongs to the loaded banner, so showing again with other data needs a new one,
// while repeating the same show reuses what is there.
TEST_F(AlMaxBannerProviderTest, AShowWithTheSameCustomDataNeedsNoLoadAndAnotherReloads) {
    LogCapture log;
    LoadAndShow();
    EXPECT_EQ(banner_->State(), AdState::Showing);
    EXPECT_TRUE(MaxSdk::BannerOf("b").visible);
    banner_->Show("p");
    EXPECT_EQ(MaxSdk::CountCalls("CreateBanner(b)"), 1);
    EXPECT_EQ(banner_->State(), AdState::Showing);

    // The banner on screen was loaded without custom data, so this counts as a change and a second
    // CreateBanner follows.
    banner_->Show("p", "other");
    EXPECT_TRUE(log.Contains("[AlMAX Banner] Reloading banner because customData changed"));
    EXPECT_EQ(MaxSdk::CountCalls("CreateBanner(b)"), 2);
    host_.Step();
    // The reloaded banner ends up on screen by itself: the show request survives the reload and
    // needs no further call.
    EXPECT_EQ(banner_->State(), AdState::Showing);
    EXPECT_EQ(MaxSdk::BannerOf("b").customData, "other");
}

// Ready stands for a completed load, not for visibility. A hidden banner is still loaded and comes
// back silently; a destroyed one has to be loaded again and announces it.
TEST_F(AlMaxBannerProviderTest, HideThenShowEmitsNoSecondReadyButDestroyThenPrepareDoes) {
    LoadAndShow();
    banner_->Hide();
    EXPECT_FALSE(MaxSdk::BannerOf("b").visible);
    banner_->Show("p");
    // Gives a needless load the time to report, so a second Ready would be seen by the count
    // below.
    host_.Step();
    EXPECT_EQ(std::count(states_.begin(), states_.end(), AdState::Ready), 1);
    EXPECT_TRUE(MaxSdk::BannerOf("b").visible);

    banner_->Destroy();
    // Destroying returns the provider to its default state, from which Prepare loads again instead
    // of refusing as already ready.
    EXPECT_EQ(banner_->State(), AdState::Default);
    EXPECT_FALSE(MaxSdk::BannerOf("b").exists);
    banner_->Prepare("p");
    host_.Step();
    EXPECT_EQ(std::count(states_.begin(), states_.end(), AdState::Ready), 2);
}

// A banner goes on receiving load callbacks while it is visible, so a failed refresh must not end
// a running show and a successful one must not hide it.
TEST_F(AlMaxBannerProviderTest, AFailedRefreshKeepsTheBannerAndForeignCallbacksAreIgnored) {
    LoadAndShow();
    MaxSdk::OnBannerAdLoadFailedEvent.Raise("b", MaxErrorInfo{204, "No fill", "", ""});
    EXPECT_EQ(banner_->State(), AdState::Showing);
    EXPECT_TRUE(banner_->IsReady());
    MaxSdk::OnBannerAdLoadedEvent.Raise("b", MaxAdInfo{"b", "Net", 0.3, "", "", "BANNER"});
    EXPECT_TRUE(MaxSdk::BannerOf("b").visible) << "a refresh of a visible banner stays on screen";

    // This provider is bound, since MAX is running, but its unit is b. A failure for x leaves its
    // state alone because of the id, not for lack of a subscription.
    const auto fresh = Initialized<AlMaxBannerProvider>();
    MaxSdk::OnBannerAdLoadFailedEvent.Raise("x", MaxErrorInfo{204, "No fill", "", ""});
    EXPECT_EQ(fresh->State(), AdState::PreInitialization);
}

// ---- tester panel ----

// The panel over a resource folder of its own, with or without an adapter list.
class ApplovinMaxFoldoutTest : public ::testing::Test {
protected:
    // Remembers the global resource root before replacing it; the destructor puts it back before
    // the temporary folder is removed, so later tests never read from a deleted path.
    ApplovinMaxFoldoutTest() : previousRoot_(::Engine::Storage::Resources::Root()) {
        ::Engine::Storage::Resources::SetRoot(resources_.path());
        // Opening a file for writing does not create its folder, so ShipAdapters relies on this
        // one.
        std::filesystem::create_directories(resources_ / "Core");
    }
    ~ApplovinMaxFoldoutTest() override { ::Engine::Storage::Resources::SetRoot(previousRoot_); }
    void ShipAdapters(const std::string& json) {
        // The stream is a temporary and closes at the end of the statement, so the text is on disk
        // before the panel reads it.
        std::ofstream(resources_ / "Core/ApplovinMaxAdapterVersionInfo.json") << json;
    }

    ::Engine::Testing::TempFolder resources_;
    std::filesystem::path previousRoot_;
    Testing::AdsTestEnvironment env_{
        R"({"AlmaxConfigNode":{"appLovinId":"abcdefgh","bannerId":"b","adMobAppId":"am"}})"};
};

// ShipAdapters is not called, so the adapter file is absent and a label explains that in place of
// the list. The whole output is compared, which fixes the order of the lines, the masking of the
// key and the text for ids without a value.
TEST_F(ApplovinMaxFoldoutTest, ShowsTheMaskedKeyTheIdsAndExplainsAMissingAdapterList) {
    ApplovinMaxFoldout panel;
    EXPECT_EQ(panel.Name(), "Applovin MAX");
    TesterGUI::RecordingElementFactory factory;
    panel.FillContent(factory);
    EXPECT_EQ(factory.Lines(),
              (std::vector<std::string>{"Value: Applovin ID = ****efgh", "Value: Banner ID = b",
                                        "Value: Video ID = no value", "Value: Interstitial ID = no value",
                                        "Value: App Open ID = no value", "Value: AdMob ID = am", "Button: MAX Debugger",
                                        "Label: (No User Journey Attribution Id (UniqueDeviceId)).",
                                        "Label: Adapter info not available.\nThis is normal when running in editor."}));
}

TEST_F(ApplovinMaxFoldoutTest, CopiesTheAdapterVersionsToTheClipboard) {
    ShipAdapters(R"([{"name": "AdMob", "version": "1.2"}, {"name": "Meta", "version": "3.4"}])");
    LogCapture log;
    ApplovinMaxFoldout panel;
    TesterGUI::RecordingElementFactory factory;
    panel.FillContent(factory);
    const auto lines = factory.Lines();
    // Guards the iterator arithmetic below: stepping back three from the end of a shorter list
    // would be undefined.
    ASSERT_GE(lines.size(), 3u);
    EXPECT_EQ(
        std::vector<std::string>(lines.end() - 3, lines.end()),
        (std::vector<std::string>{"Button: Copy adapter versions:", "Value:  = AdMob 1.2", "Value:  = Meta 3.4"}));
    ::Engine::UI::ButtonElement* copy = nullptr;
    // The button is found by its text among all recorded elements; the cast yields null for
    // elements of other types, which are passed over.
    for (const auto& element : factory.elements)
        if (auto* button = dynamic_cast<::Engine::UI::ButtonElement*>(element.get());
            button && button->text == "Copy adapter versions:")
            copy = button;
    // A fatal check, because the click below dereferences the pointer.
    ASSERT_NE(copy, nullptr);
    ::Engine::UI::PanelInput::Click(*copy);
    // The clipboard text has its own format: a heading, then name, colon and version per line,
    // each ending in a newline, unlike the panel's lines.
    EXPECT_EQ(::Engine::Clipboard::GetText(), "Android adapters:\nAdMob: 1.2\nMeta: 3.4\n");
    EXPECT_TRUE(log.Contains("Copied adapter info"));
}

// The text breaks off before the object and the array are closed. The reader must log this and
// return an empty list, so the panel can treat it like a list without entries.
TEST_F(ApplovinMaxFoldoutTest, ADamagedAdapterListIsLoggedAndReadsAsEmpty) {
    ShipAdapters(R"([{"name": "AdMob")");
    LogCapture log;
    EXPECT_TRUE(AlMaxAdapterVersionInfo::AdapterList().empty());
    EXPECT_TRUE(log.Contains("is not a JSON array"));
}

}  // namespace
}  // namespace Vantorin::Advertisements::AppLovinMAX
