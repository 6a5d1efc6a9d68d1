// The attribution configuration node (validity, migration, build checks) and the Facebook wrapper:
// consent-driven start, the event queue, consent forwarding, start failures, events and login texts.

#include "platform/android/AndroidBridge.h"
#include "platform/testing/LogCapture.h"
#include "platform/testing/TestHost.h"
#include "platform/services/AnalyticsPlugins.h"
#include "platform/services/Facebook.h"
#include "platform/ui/Controls.h"
#include "sdk/foundation/config/Config.h"
#include "sdk/foundation/core/Core.h"
#include "sdk/foundation/json/Json.h"
#include "sdk/foundation/threading/ThreadUtility.h"
#include "sdk/privacy/AppsFlyerConfigNode.h"
#include "sdk/privacy/FacebookConfigNode.h"
#include "sdk/privacy/FacebookService.h"
#include "sdk/privacy/PrivacyConfig.h"
#include "sdk/privacy/PrivacyTypes.h"
#include "sdk/privacy/ScriptedConsentService.h"
#include "sdk/tester/overlay/RecordingElementFactory.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace Vantorin {
namespace {

using ::Engine::Services::FacebookInitOutcome;
using ::Engine::Services::FacebookPlugin;
using ::Engine::Services::FacebookSimulation;
using Privacy::Consent;
using Privacy::ConsentStatus;
using Privacy::ConsentType;

// Gives each test a reset Core with no services and an empty configuration, and captures the log.
// The Facebook fixture below builds on it, so a change here reaches both groups of tests.
class SdkConfigTest : public ::testing::Test {
protected:
    void SetUp() override {
        Privacy::RegisterPrivacyTypes();
        Core::ResetForTests();
        Utility::ThreadUtility::ResetForTests();
        Utility::ThreadUtility::SetMainThreadId();
        Core::SetServices({});  // no start of the SDK on first use
        Configure("{}");
    }
    // Resets again so that the services and configuration a test installed don't reach the next
    // one.
    void TearDown() override {
        Core::ResetForTests();
        Utility::ThreadUtility::ResetForTests();
    }
    // The parse result is dereferenced unchecked, so the text must be valid JSON. Each call
    // replaces the whole configuration and merges nothing.
    static void Configure(const std::string& json) {
        Core::SetConfig(std::make_shared<Config>(*Json::GetPropertyTreeFromJson(json)));
    }

    ::Engine::Testing::LogCapture log_;
};

// ---- attribution configuration ----

using Attribution::AppsFlyerCustomerUserIdSource;
using Attribution::AppsFlyer::AppsFlyerConfigNode;

// The lengths 3 and 5 sit on either side of the required 4, and the empty id has a warning of its
// own. With invitations off, the same bad ids "abc" and "" pass without a warning.
TEST_F(SdkConfigTest, AnInvitationNeedsAFourCharacterOneLinkId) {
    struct Case {
        bool userInviteAttribution;
        const char* oneLinkId;
        bool valid;
        const char* warning;  // empty: none
    };
    const std::string prefix = "AppsFlyerConfigNode :: IsValid :: ";
    for (const Case& c :
         {Case{true, "abc", false, "one link ID didn't contain the correct format, and should have 4 characters."},
          Case{true, "abcde", false, "one link ID didn't contain the correct format, and should have 4 characters."},
          Case{true, "", false, "one link ID is empty."}, Case{true, "ab12", true, ""}, Case{false, "abc", true, ""},
          Case{false, "", true, ""}}) {
        SCOPED_TRACE(std::string(c.userInviteAttribution ? "invite " : "no invite ") + "'" + c.oneLinkId + "'");
        // Without this, warnings from earlier rows would be counted against the current one.
        log_.Clear();
        AppsFlyerConfigNode node;
        node.userInviteAttribution = c.userInviteAttribution;
        node.oneLinkId = c.oneLinkId;
        EXPECT_EQ(node.IsValid(), c.valid);
        const auto warnings = log_.messages(::Engine::LogType::Warning);
        // Compares the whole list, so an extra warning fails as surely as a missing one. An empty
        // expected text, seen by its first character being the terminator, stands for an empty
        // list.
        EXPECT_EQ(warnings, *c.warning ? std::vector<std::string>{prefix + c.warning} : std::vector<std::string>{});
    }
}

TEST_F(SdkConfigTest, TheLegacyCustomerUserIdFlagIsMigratedOnceAndNeverReadFromTheConfiguration) {
    const std::string migrated =
        "AppsFlyerConfigNode :: MigrateCustomerUserIdSourceIfNeeded :: Migrated legacy Customer User ID config fields "
        "to customerUserIdSource.";
    AppsFlyerConfigNode legacy;
    // The old flag set to true must turn into the DeveloperProvided source on the first read.
    legacy.startRequiresCustomUserId = true;
    legacy.OnDeserialization(nullptr);
    EXPECT_EQ(legacy.customerUserIdSource, AppsFlyerCustomerUserIdSource::DeveloperProvided);
    EXPECT_TRUE(legacy.customerUserIdSourceMigrationCompleted);
    // Turning the old flag off would give another source if the migration ran again. The completed
    // mark has to prevent that on both a second read and a write, which is why the log count below
    // stays at 1.
    legacy.startRequiresCustomUserId = false;
    legacy.OnDeserialization(nullptr);
    legacy.OnWillSerialize();
    EXPECT_TRUE(legacy.IsValid());
    EXPECT_EQ(legacy.customerUserIdSource, AppsFlyerCustomerUserIdSource::DeveloperProvided)
        << "a second read changes nothing";
    EXPECT_EQ(log_.Count(migrated), 1);

    log_.Clear();
    // This text holds a source but no completed mark, so the migration runs. It decides from the
    // old flag, which isn't loaded from the text and stays false, so the result is GameServices
    // although the text says DeveloperProvided.
    Configure(
        R"({"appsFlyer":{"customerUserIdSource":"DeveloperProvided","startRequiresCustomUserId":true,"devKey":"k"}})");
    const auto read = Privacy::ReadConfigNode<AppsFlyerConfigNode>("appsFlyer");
    EXPECT_EQ(read->customerUserIdSource, AppsFlyerCustomerUserIdSource::GameServices)
        << "the legacy flag is not in the configuration";
    EXPECT_FALSE(read->startRequiresCustomUserId);
    EXPECT_TRUE(read->customerUserIdSourceMigrationCompleted);
    EXPECT_EQ(log_.Count(migrated), 1);

    // With the completed mark present, the migration is skipped and the source in the text is
    // kept.
    Configure(
        R"({"appsFlyer":{"customerUserIdSource":"DeveloperProvided","customerUserIdSourceMigrationCompleted":true}})");
    EXPECT_EQ(Privacy::ReadConfigNode<AppsFlyerConfigNode>("appsFlyer")->customerUserIdSource,
              AppsFlyerCustomerUserIdSource::DeveloperProvided);
}

TEST_F(SdkConfigTest, BuildChecksNameTheMissingKeys) {
    AppsFlyerConfigNode appsFlyer;
    auto results = appsFlyer.ValidatePrebuild();
    // An assertion and not an expectation, because indexing the results below would be invalid if
    // the list were empty.
    ASSERT_EQ(results.size(), 1u);
    EXPECT_EQ(results[0].Severity(), ValidationSeverity::Warning);
    EXPECT_EQ(results[0].Message(), "AppsFlyer dev key is empty.");
    appsFlyer.devKey = "key";
    EXPECT_TRUE(appsFlyer.ValidatePrebuild().empty());

    // A default node lacks both keys and reports each one; the indexes below also fix their order,
    // app id before client token.
    Facebook::FacebookConfigNode facebook;
    results = facebook.ValidatePrebuild();
    ASSERT_EQ(results.size(), 2u);
    EXPECT_EQ(results[0].Message(), "'appId' is missing. Please provide a valid Facebook App ID.");
    EXPECT_EQ(results[1].Message(), "'clientToken' is missing. Please provide a valid Facebook Client Token.");
}

TEST_F(SdkConfigTest, TheShippedConfigurationCarriesTheNodesWithPlaceholders) {
    std::ifstream file(std::string(TOLLMERE_SOURCE_DIR) + "/data/Core/config.json");
    const std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    // A file that can't be opened reads as an empty string, so this line is what catches a wrong
    // path.
    ASSERT_FALSE(text.empty());
    Configure(text);
    const auto appsFlyer = Privacy::ReadConfigNode<AppsFlyerConfigNode>("appsFlyer");
    // Any non-empty placeholder is enough here; the key's form isn't checked.
    EXPECT_FALSE(appsFlyer->devKey.empty());
    EXPECT_TRUE(appsFlyer->IsValid());
    const auto facebook = Privacy::ReadConfigNode<Facebook::FacebookConfigNode>("facebook");
    EXPECT_TRUE(facebook->ValidatePrebuild().empty());
    EXPECT_TRUE(facebook->initializeAutomatically);
}

// ---- Facebook ----

using Facebook::FacebookService;

// Adds a scripted consent service and a simulated Facebook plugin that records its calls as text
// lines. Tests change the consent records, raise the change event themselves and then compare the
// recorded lines.
class FacebookTest : public SdkConfigTest {
protected:
    void SetUp() override {
        // The base goes first because it installs an empty configuration and an empty service
        // list, which would otherwise wipe out the ones set below.
        SdkConfigTest::SetUp();
        FacebookSimulation::Reset();
        Configure(R"({"facebook":{"appId":"app-1","clientToken":"client-1"}})");
        consent_ = std::make_shared<Privacy::Testing::ScriptedConsentService>();
        Core::SetServices({consent_});
    }
    void TearDown() override {
        FacebookSimulation::Reset();
        SdkConfigTest::TearDown();
    }
    // Replaces all consent records but raises no event. A service that is already waiting notices
    // the new status only when the test raises changed.
    void SetAdvertisingId(ConsentStatus status) {
        consent_->records = {Consent(ConsentType::AdvertisingIdentifier, status)};
    }
    static std::vector<std::string> Sdk() { return FacebookPlugin::Record().Calls(); }
    // Counts lines equal to the whole text, not lines that merely contain it.
    static long CountOf(const std::string& line) {
        const auto calls = Sdk();
        return std::count(calls.begin(), calls.end(), line);
    }

    ::Engine::Testing::TestHost host_;
    std::shared_ptr<Privacy::Testing::ScriptedConsentService> consent_;
};

TEST_F(FacebookTest, TheSdkWaitsForTheAdvertisingIdConsentAndSendsTheQueuedEventsBeforeItIsAnnounced) {
    FacebookService service;
    std::vector<std::string> sentAtAnnouncement;
    // Takes a copy of the calls at the moment of the announcement, so that the order of sending
    // and announcing can be checked afterwards.
    service.SdkInitialized().Add([&sentAtAnnouncement] { sentAtAnnouncement = Sdk(); });
    service.Initialize();
    EXPECT_EQ(CountOf("Init"), 0);
    service.LogEvent("e1");
    service.LogEvent("e2", 2.5f, Facebook::EventParameters{{"k", 1}});
    service.LogEvent("e3");
    // Each early call logs the "not initialised" text, yet its event is kept and sent later.
    EXPECT_EQ(log_.Count("FacebookService :: LogEvent :: " + std::string(FacebookService::NotInitializedText)), 3);
    // Neither change may start the SDK: the first is of another consent type, and the second is of
    // the right type but has no record behind it yet.
    consent_->changed.Raise(ConsentType::Legal);
    consent_->changed.Raise(ConsentType::AdvertisingIdentifier);
    EXPECT_EQ(CountOf("Init"), 0) << "the status is still unknown";

    SetAdvertisingId(ConsentStatus::Granted);
    consent_->changed.Raise(ConsentType::AdvertisingIdentifier);
    ASSERT_TRUE(service.IsSdkInitialized());
    const auto calls = Sdk();
    const auto activated = std::find(calls.begin(), calls.end(), "ActivateApp");
    ASSERT_NE(activated, calls.end());
    // Compares everything after ActivateApp, so the queued events must follow it in the order they
    // were logged, each once and with nothing in between.
    EXPECT_EQ(std::vector<std::string>(activated + 1, calls.end()),
              (std::vector<std::string>{"LogAppEvent e1 value none {}", "LogAppEvent e2 value 2.5 {k=1}",
                                        "LogAppEvent e3 value none {}"}));
    // Equal lists mean that the whole queue had gone out before the announcement and that nothing
    // was sent after it.
    EXPECT_EQ(sentAtAnnouncement, calls);
    const auto init = FacebookSimulation::LastInit();
    ASSERT_TRUE(init);
    EXPECT_EQ(init->appId, "app-1");
    EXPECT_EQ(init->clientToken, "client-1");
    EXPECT_EQ(init->javascriptSDKLocale, "en_US");
    EXPECT_TRUE(init->frictionlessRequests);

    service.LogEvent("e4");
    EXPECT_EQ(Sdk().back(), "LogAppEvent e4 value none {}");
    service.Deinitialize();
    // Deinitialize must remove the service's handler, or the consent service would go on calling
    // it.
    EXPECT_EQ(consent_->changed.Count(), 0u);
}

// Each row starts a new service with one advertising id status and legal consent denied, then
// grants the legal consent while the service runs.
TEST_F(FacebookTest, ConsentsAreForwardedAtStartAndLegalChangesAfterwards) {
    struct Case {
        ConsentStatus advertisingId;
        std::vector<std::string> trackingCalls;
        bool unavailableWarning;
    };
    // Unavailable still lets the SDK start, but no tracking value is forwarded and a warning is
    // logged instead.
    for (const Case& c : {Case{ConsentStatus::Granted, {"AdvertiserTrackingEnabled True"}, false},
                          Case{ConsentStatus::Denied, {"AdvertiserTrackingEnabled False"}, false},
                          Case{ConsentStatus::Unavailable, {}, true}}) {
        SCOPED_TRACE(Privacy::ToString(c.advertisingId));
        FacebookSimulation::Reset();
        log_.Clear();
        SetAdvertisingId(c.advertisingId);
        consent_->legalStatuses = {{"ocv9HNX_g", ConsentStatus::Denied}};
        FacebookService service;
        service.Initialize();
        ASSERT_TRUE(service.IsSdkInitialized());
        std::vector<std::string> tracking, legal;
        for (const auto& call : Sdk()) {
            // Searching backwards from position 0 can match only at the start of the line, so this
            // is a prefix test.
            if (call.rfind("AdvertiserTracking", 0) == 0) tracking.push_back(call);
            if (call.rfind("AutoLog", 0) == 0 || call.rfind("DataProcessing", 0) == 0) legal.push_back(call);
        }
        EXPECT_EQ(tracking, c.trackingCalls);
        // A denied legal consent gives just this one line; the granted one below also sends the
        // data processing options, and sends them first.
        EXPECT_EQ(legal, std::vector<std::string>{"AutoLogAppEventsEnabled False"});
        EXPECT_EQ(
            log_.Contains(::Engine::LogType::Warning,
                          "FacebookService :: HasAdvertisingIdConsents :: Advertising ID Consent Status Unavailable."),
            c.unavailableWarning);

        consent_->legalStatuses = {{"ocv9HNX_g", ConsentStatus::Granted}};
        // Drops the calls made during the start, so the comparisons below see only what the
        // consent changes cause.
        FacebookPlugin::Record().Clear();
        consent_->changed.Raise(ConsentType::AdvertisingIdentifier);
        EXPECT_TRUE(Sdk().empty()) << "only legal changes are forwarded once started";
        consent_->changed.Raise(ConsentType::Legal);
        EXPECT_EQ(Sdk(), (std::vector<std::string>{"DataProcessingOptions []", "AutoLogAppEventsEnabled True"}));
        service.Deinitialize();
    }
}

TEST_F(FacebookTest, AStartThatFailsForGoodIsNotRetriedAndAnUnexpectedFailureIs) {
    // The expected count includes the first attempt: 1 means that the second InitializeSdk call
    // never reached the plugin, 2 means that it tried again.
    struct Case {
        FacebookInitOutcome outcome;
        std::string error;
        long initsAfterRetry;
    };
    for (const Case& c :
         {Case{FacebookInitOutcome::ThrowArgument, "FacebookService :: InitializeSdk :: FB.Init failed: bad id", 1},
          Case{FacebookInitOutcome::ThrowNotSupported, "FacebookService :: InitializeSdk :: FB.Init failed: bad id", 1},
          Case{FacebookInitOutcome::ThrowOther, "FacebookService :: InitializeSdk :: Unexpected FB.Init error: bad id",
               2}}) {
        SCOPED_TRACE(c.error + " " + std::to_string(c.initsAfterRetry));
        FacebookSimulation::Reset();
        log_.Clear();
        FacebookSimulation::ScriptInit(c.outcome, 0, "bad id");
        SetAdvertisingId(ConsentStatus::Granted);
        FacebookService service;
        service.Initialize();
        // Checked before the second attempt, so the count of 1 belongs to the first failure alone.
        EXPECT_EQ(log_.Count(c.error), 1);
        service.InitializeSdk();
        EXPECT_EQ(CountOf("Init"), c.initsAfterRetry);
        EXPECT_FALSE(service.IsSdkInitialized());
        service.Deinitialize();
    }
}

TEST_F(FacebookTest, ASecondStartWhileTheFirstRunsDoesNothing) {
    // Hold keeps the plugin's start open until CompleteHeldInits, which gives the test a moment in
    // which the start is under way but unfinished.
    FacebookSimulation::ScriptInit(FacebookInitOutcome::Hold);
    consent_->records.clear();
    FacebookService service;
    int announced = 0;
    service.SdkInitialized().Add([&announced] { ++announced; });
    service.Initialize();
    // With no consent record Initialize doesn't start the SDK, so this direct call makes the one
    // recorded Init. The call after it finds that start still running and must do nothing.
    service.InitializeSdk();
    service.InitializeSdk();
    EXPECT_EQ(CountOf("Init"), 1);
    FacebookSimulation::CompleteHeldInits();
    EXPECT_EQ(announced, 1);
    // A call after completion must do nothing either, so the Init count stays at 1.
    service.InitializeSdk();
    EXPECT_EQ(CountOf("Init"), 1);
    service.Deinitialize();
}

TEST_F(FacebookTest, TheStandardEventsCarryFacebooksNamesAndParameters) {
    SetAdvertisingId(ConsentStatus::Granted);
    FacebookService service;
    service.Initialize();
    // The start records calls of its own; clearing them lets the whole list be compared below.
    FacebookPlugin::Record().Clear();
    service.LogCompletedTutorial("intro", false);
    service.LogCompletedTutorial("intro", true);
    service.LogLevelEvent(7);
    service.LogSpentCreditsEvent("van", "upgrade", 12.5f);
    // The success flag is sent as 0 or 1, not as a word. The spent amount travels as the event's
    // value, while the level is an ordinary parameter and leaves the value at none.
    EXPECT_EQ(Sdk(),
              (std::vector<std::string>{
                  "LogAppEvent fb_mobile_tutorial_completion value none {fb_content_id=intro, fb_success=0}",
                  "LogAppEvent fb_mobile_tutorial_completion value none {fb_content_id=intro, fb_success=1}",
                  "LogAppEvent fb_mobile_level_achieved value none {fb_level=7}",
                  "LogAppEvent fb_mobile_spent_credits value 12.5 {fb_content_id=van, fb_content_type=upgrade}"}));
    service.Deinitialize();
}

TEST_F(FacebookTest, LoginResultsNeverShowATokenAndEarlyCallsNeverCallBack) {
    // Distinctive texts, so that a search of the log can show whether either token was written out
    // in any message.
    const std::string sentinel = "SENTINEL-4f1c9-access-token";
    const std::string authSentinel = "SENTINEL-77ab-auth-token";
    ::Engine::Services::FacebookLoginResult scripted;
    ::Engine::Services::FacebookAccessToken token;
    token.TokenString = sentinel;
    token.UserId = "user-9";
    scripted.AccessToken = token;
    scripted.AuthenticationToken = authSentinel;
    // The raw result repeats the token, so logging the raw text would be caught as well.
    scripted.RawResult = R"({"access_token":")" + sentinel + R"(","user_id":"user-9"})";
    FacebookSimulation::ScriptLogin(scripted);

    auto service = std::make_shared<FacebookService>();
    // Registered with Core because the panel below isn't handed a service directly.
    Core::SetServices({consent_, service});
    int early = 0;
    // This login comes before the SDK has started. Its callback must never run, which is checked
    // at the end so that a late call would show too.
    service->FacebookLogin({}, [&early](const Facebook::ILoginResult&) { ++early; });
    EXPECT_EQ(log_.Count("FacebookService :: FacebookLogin :: " + std::string(FacebookService::NotInitializedText)), 1);

    SetAdvertisingId(ConsentStatus::Granted);
    service->Initialize();
    Facebook::FacebookFoldout panel;
    TesterGUI::RecordingElementFactory factory;
    panel.FillContent(factory);
    ::Engine::UI::ButtonElement* login = nullptr;
    for (auto* button : factory.Content()->FindAll<::Engine::UI::ButtonElement>())
        if (button->text == "Login") login = button;
    // Stops the test before a null button is used if the panel has no button with that text.
    ASSERT_NE(login, nullptr);
    // Two logins follow: one through the panel, whose log line is checked below, and one made
    // directly, whose result shows that the caller still gets the token.
    login->clicked.Raise();
    std::optional<std::string> accessToken;
    service->FacebookLogin({"email"}, false, [&accessToken](const Facebook::ILoginResult& result) {
        accessToken = result.AccessTokenString();
    });
    // Steps the host so that pending login results can arrive before the checks.
    host_.Step(3);

    EXPECT_EQ(early, 0);
    EXPECT_EQ(accessToken.value_or(""), sentinel) << "the result itself keeps the token";
    // The log says only that the tokens are present; the user id is written in full.
    EXPECT_TRUE(log_.Contains(
        "FACEBOOK LOGGED IN? :: True whole result LoginResult :: IsLoggedIn=True, AuthenticationTokenString=<present>, "
        "UserId=user-9, AccessTokenString=<present>"));
    EXPECT_FALSE(log_.Contains(sentinel));
    EXPECT_FALSE(log_.Contains(authSentinel));
    service->Deinitialize();
}

}  // namespace
}  // namespace Vantorin
