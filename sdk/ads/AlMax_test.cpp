// The AppLovin MAX adapter: its configuration and the start-up gates of MAX (consent, attribution,
// media source), the consent it passes on, over the MAX stand-in and the simulated bridge classes.

#include "platform/android/AndroidBridge.h"
#include "platform/services/MaxSdk.h"
#include "platform/testing/LogCapture.h"
#include "platform/testing/TestHost.h"
#include "sdk/ads/AdsTestEnvironment.h"
#include "sdk/ads/AlmaxConfigNode.h"
#include "sdk/ads/AlmaxInitializer.h"
#include "sdk/foundation/Core.h"
#include "sdk/privacy/ScriptedAttributionService.h"
#include "sdk/privacy/ScriptedConsentService.h"

#include <gtest/gtest.h>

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

constexpr const char* MaxTemplate = "fHczTMzX8";
constexpr const char* AudienceNetworkTemplate = "ax0Nljnj2szF_r";

// A started SDK core with a consent service whose advertising-identifier and legal answers are not
// known yet, and an attribution provider that has not started.
class AlmaxStartTest : public ::testing::Test {
protected:
    explicit AlmaxStartTest(std::string config = R"({"AlmaxConfigNode":{"appLovinId":"abcdefgh"}})") : env(config) {
        MaxSdk::ResetForTests();
        AlmaxInitializer::ResetForTests();
        SimulatedClasses::Reset();
        Core::SetServices({consent, attribution});
    }
    ~AlmaxStartTest() override {
        AlmaxInitializer::ResetForTests();
        MaxSdk::ResetForTests();
        SimulatedClasses::Reset();
    }

    void KnowAdvertisingIdConsent() {
        consent->records.push_back(Consent(ConsentType::AdvertisingIdentifier, ConsentStatus::Granted));
        consent->changed.Raise(ConsentType::AdvertisingIdentifier);
    }
    void DecideLegal(ConsentStatus status) {
        consent->asked = true;
        consent->legalStatuses[MaxTemplate] = status;
        consent->changed.Raise(ConsentType::Legal);
    }
    // Completions in order of their calls: "first" / "queued".
    std::function<void()> Recording(std::string name) {
        return [this, name] { completions.push_back(name); };
    }

    ::Engine::Testing::TestHost host;
    Testing::AdsTestEnvironment env;
    std::shared_ptr<ScriptedConsentService> consent = std::make_shared<ScriptedConsentService>();
    std::shared_ptr<ScriptedAttributionService> attribution = std::make_shared<ScriptedAttributionService>();
    std::vector<std::string> completions;
};

TEST_F(AlmaxStartTest, MaxStartsOnlyOnceTheLastOfConsentAttributionAndMediaSourceIsKnown) {
    struct Case {
        const char* name;
        std::vector<int> order;  // 0 consent, 1 attribution, 2 media source
    };
    const std::vector<Case> cases = {
        {"consent, attribution, media source", {0, 1, 2}},
        {"attribution, media source, consent", {1, 2, 0}},
        {"media source, consent, attribution", {2, 0, 1}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        AlmaxInitializer::ResetForTests();
        MaxSdk::ResetForTests();
        consent = std::make_shared<ScriptedConsentService>();
        attribution = std::make_shared<ScriptedAttributionService>();
        Core::SetServices({consent, attribution});
        env.UseConfiguration(R"({"AlmaxConfigNode":{"appLovinId":"abcdefgh","enableSegmentationByMediaSource":true}})");
        completions.clear();

        AlmaxInitializer::EnsureInitialization(Recording("first"));
        AlmaxInitializer::EnsureInitialization(Recording("queued"));
        for (std::size_t step = 0; step < c.order.size(); ++step) {
            EXPECT_EQ(MaxSdk::CountCalls("InitializeSdk"), 0) << "before step " << step;
            switch (c.order[step]) {
                case 0: KnowAdvertisingIdConsent(), DecideLegal(ConsentStatus::Granted); break;
                case 1: attribution->Start(); break;
                case 2: attribution->ReceiveConversionData({{"af_status", std::string("Organic")}}); break;
            }
        }
        EXPECT_EQ(MaxSdk::CountCalls("InitializeSdk"), 1);
        EXPECT_EQ(completions, std::vector<std::string>{"first"}) << "the first completion runs at the start request";
        EXPECT_EQ(MaxSdk::UserId(), "device-id");

        host.Step();
        EXPECT_EQ(completions, (std::vector<std::string>{"first", "queued", "first"}));
        AlmaxInitializer::EnsureInitialization(Recording("later"));
        EXPECT_EQ(completions.back(), "later");
    }
}

TEST_F(AlmaxStartTest, ACallerAfterTheStartRequestCompletesAtOnce) {
    KnowAdvertisingIdConsent();
    DecideLegal(ConsentStatus::Granted);
    attribution->Start();
    AlmaxInitializer::EnsureInitialization(Recording("first"));
    AlmaxInitializer::EnsureInitialization(Recording("second"));
    EXPECT_EQ(completions, (std::vector<std::string>{"first", "second"})) << "before MAX reported its start";
}

TEST_F(AlmaxStartTest, WithoutAConsentServiceNothingStarts) {
    Core::SetServices({attribution});
    attribution->Start();
    AlmaxInitializer::EnsureInitialization(Recording("first"));
    host.Step(3);
    EXPECT_EQ(MaxSdk::CountCalls("InitializeSdk"), 0);
    EXPECT_TRUE(completions.empty());
}

TEST_F(AlmaxStartTest, WithoutAttributionServiceOnlyConsentIsAwaited) {
    Core::SetServices({consent});
    AlmaxInitializer::EnsureInitialization(Recording("first"));
    EXPECT_EQ(MaxSdk::CountCalls("InitializeSdk"), 0);
    KnowAdvertisingIdConsent();
    DecideLegal(ConsentStatus::Denied);
    EXPECT_EQ(MaxSdk::CountCalls("InitializeSdk"), 1);
}

TEST_F(AlmaxStartTest, LegalConsentReachesMaxAndLaterChangesArePassedOn) {
    attribution->Start();
    AlmaxInitializer::EnsureInitialization({});
    KnowAdvertisingIdConsent();
    DecideLegal(ConsentStatus::Denied);
    EXPECT_FALSE(MaxSdk::HasUserConsent());
    EXPECT_TRUE(MaxSdk::IsDoNotSell());
    EXPECT_TRUE(SimulatedClasses::CallsTo("com.facebook.ads.AdSettings").empty());

    DecideLegal(ConsentStatus::Granted);
    EXPECT_TRUE(MaxSdk::HasUserConsent());
    EXPECT_FALSE(MaxSdk::IsDoNotSell());
    EXPECT_TRUE(SimulatedClasses::CallsTo("com.facebook.ads.AdSettings").empty()) << "Audience Network's own template decides";

    consent->legalStatuses[AudienceNetworkTemplate] = ConsentStatus::Granted;
    consent->changed.Raise(ConsentType::Legal);
    const auto calls = SimulatedClasses::CallsTo("com.facebook.ads.AdSettings", "setDataProcessingOptions");
    ASSERT_EQ(calls.size(), 1u);
    ASSERT_EQ(calls[0].args.size(), 3u);
    EXPECT_TRUE(calls[0].args[0].AsStringArray().empty());
    EXPECT_EQ(calls[0].args[1].AsInt(), 0);
    EXPECT_EQ(calls[0].args[2].AsInt(), 0);
    EXPECT_EQ(SimulatedClasses::CallsTo("java.lang.reflect.Array", "newInstance").size(), 1u);
}

TEST_F(AlmaxStartTest, AFailedAskThatWasRecordedCountsAsAnAnswer) {
    attribution->Start();
    AlmaxInitializer::EnsureInitialization({});
    KnowAdvertisingIdConsent();
    EXPECT_EQ(MaxSdk::CountCalls("InitializeSdk"), 0);
    consent->asked = true;
    consent->AskForConsentFailed().Raise("no network");
    EXPECT_EQ(MaxSdk::CountCalls("InitializeSdk"), 1);
    EXPECT_FALSE(MaxSdk::HasUserConsent());
}

TEST_F(AlmaxStartTest, TheKeyIsLoggedMaskedAndLogsOffDisablesAllLogs) {
    LogCapture log;
    AlmaxInitializer::EnsureInitialization({});
    EXPECT_TRUE(log.Contains("[AlmaxInitializer] Initializing with key : ****efgh."));
    EXPECT_FALSE(log.Contains("abcdefgh"));
    EXPECT_EQ(MaxSdk::SdkKey(), "abcdefgh");
    EXPECT_FALSE(MaxSdk::IsVerboseLoggingEnabled());
    EXPECT_EQ(MaxSdk::ExtraParameter("disable_all_logs"), "true");
}

TEST_F(AlmaxStartTest, VerboseLogsLeaveTheLogsOnAndTheDebuggerOpensAtTheReport) {
    env.UseConfiguration(R"({"AlmaxConfigNode":{"appLovinId":"ab","enableMediationLogs":true,"showMediationDebugOnStart":true}})");
    LogCapture log;
    attribution->Start();
    KnowAdvertisingIdConsent();
    DecideLegal(ConsentStatus::Granted);
    AlmaxInitializer::EnsureInitialization({});
    EXPECT_TRUE(log.Contains("[AlmaxInitializer] Initializing with key : ab."));
    EXPECT_TRUE(MaxSdk::IsVerboseLoggingEnabled());
    EXPECT_EQ(MaxSdk::ExtraParameter("disable_all_logs"), "");
    EXPECT_EQ(MaxSdk::CountCalls("ShowMediationDebugger"), 0);
    host.Step();
    EXPECT_EQ(MaxSdk::CountCalls("ShowMediationDebugger"), 1);
    EXPECT_TRUE(log.Contains("[AlmaxInitializer] SDK Initialized"));
}

TEST_F(AlmaxStartTest, TheMediaSourceIsTakenOnlyFromANonOrganicInstall) {
    struct Case {
        const char* name;
        AttributionData data;
        bool fail;
        std::optional<std::string> expected;
    };
    const std::vector<Case> cases = {
        {"non-organic", {{"af_status", std::string("Non-organic")}, {"media_source", std::string("M")}}, false, "M"},
        {"organic", {{"af_status", std::string("Organic")}, {"media_source", std::string("M")}}, false, std::nullopt},
        {"no media source", {{"af_status", std::string("Non-organic")}}, false, std::nullopt},
        {"failed request", {}, true, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        AlmaxInitializer::ResetForTests();
        attribution = std::make_shared<ScriptedAttributionService>();
        Core::SetServices({consent, attribution});
        env.UseConfiguration(R"({"AlmaxConfigNode":{"enableSegmentationByMediaSource":true}})");
        attribution->Start();
        AlmaxInitializer::EnsureInitialization({});
        if (c.fail)
            attribution->FailConversionData("timeout");
        else
            attribution->ReceiveConversionData(c.data);
        EXPECT_EQ(AlmaxInitializer::MediaSource(), c.expected);
    }
}

TEST_F(AlmaxStartTest, WithSegmentationOffTheConversionDataIsNeverAwaited) {
    attribution->Start();
    KnowAdvertisingIdConsent();
    DecideLegal(ConsentStatus::Granted);
    AlmaxInitializer::EnsureInitialization({});
    EXPECT_EQ(MaxSdk::CountCalls("InitializeSdk"), 1);
    attribution->ReceiveConversionData({{"af_status", std::string("Non-organic")}, {"media_source", std::string("M")}});
    EXPECT_FALSE(AlmaxInitializer::MediaSource().has_value());
}

TEST(AlmaxConfigNodeTest, ReadsItsSectionAndKeepsTheDefaultsOfAMissingOne) {
    Testing::AdsTestEnvironment env(
        R"({"AlmaxConfigNode":{"bannerId":"b","segments":[{"mediaSource":"M","bannerId":"mb"}],"startMediationOnInitialization":false}})");
    const auto node = CurrentAlmaxConfig();
    EXPECT_EQ(node->bannerId, "b");
    EXPECT_EQ(node->appLovinId, "default");
    EXPECT_FALSE(node->startMediationOnInitialization);
    ASSERT_EQ(node->segments.size(), 1u);
    EXPECT_EQ(node->segments[0]->mediaSource, "M");
    EXPECT_EQ(node->segments[0]->bannerId, "mb");
    EXPECT_EQ(node->segments[0]->videoId, "");

    env.UseConfiguration("{}");
    EXPECT_TRUE(CurrentAlmaxConfig()->startMediationOnInitialization);
    EXPECT_EQ(MaskedSdkKey("abcdefgh"), "****efgh");
    EXPECT_EQ(MaskedSdkKey("abc"), "abc");
}

}  // namespace
}  // namespace Vantorin::Advertisements::AppLovinMAX
