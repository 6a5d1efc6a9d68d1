// Firebase analytics and crash reporting over their simulated bridge classes: user properties,
// the analytics consent, events and their parameters, the app instance id, crash collection.

#include "platform/android/AndroidBridge.h"
#include "platform/android/BuiltInClasses.h"
#include "platform/android/FirebaseClasses.h"
#include "platform/android/PlatformThread.h"
#include "platform/core/TaskCompletionSource.h"
#include "platform/storage/Preferences.h"
#include "platform/testing/LogCapture.h"
#include "platform/testing/TestHost.h"
#include "sdk/foundation/core/Core.h"
#include "sdk/foundation/threading/ThreadUtility.h"
#include "sdk/privacy/AndroidFirebase.h"
#include "sdk/privacy/AndroidFirebaseCrashlyticsService.h"
#include "sdk/privacy/FirebaseRemoteConfigConfigNode.h"
#include "sdk/foundation/config/Config.h"
#include "sdk/foundation/config/ConfigTools.h"
#include "sdk/foundation/json/Json.h"
#include "sdk/privacy/FirebaseService.h"
#include "sdk/privacy/PrivacyTypes.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace Vantorin::Firebase {
namespace {

using ::Engine::Android::JavaCall;
using ::Engine::Android::JavaKind;
using ::Engine::Android::JavaValue;
using ::Engine::Android::PlatformThread;
using ::Engine::Android::SimulatedBundle;
using ::Engine::Android::SimulatedClasses;
using ::Engine::Android::SimulatedFirebaseAnalytics;
using ::Engine::Android::SimulatedFirebaseCrashlytics;
using Privacy::Consent;
using Privacy::ConsentContextFlags;
using Privacy::ConsentStatus;
using Privacy::ConsentType;
using Utility::ThreadUtility;

// A consent service whose records the test sets.
class TableConsentService final : public Privacy::IConsentService {
public:
    // Keyed by consent template id. An id that is missing here reads as Unknown, so a test lists
    // just the templates it has an answer for.
    std::map<std::string, ConsentStatus> statuses;
    std::vector<Consent> ageRecords;
    // A set of flags, so one value can stand for several types asked about at once.
    ConsentType asked = ConsentType::None;
    ::Engine::Event<ConsentType> changed;
    ::Engine::Event<std::string> failed;

    bool IsInitialized() const override { return true; }
    void Initialize() override {}
    void Deinitialize() override {}
    ::Engine::Event<ConsentType>& ConsentChanged() override { return changed; }
    ::Engine::Event<ConsentType, std::string, ConsentStatus>& ConsentStatusChanged() override { return statusChanged_; }
    ::Engine::Event<std::string>& AskForConsentFailed() override { return failed; }
    // Age compliance is the one type with records. A query for another type gets an empty list,
    // which reads the same as no record at all.
    std::vector<Consent> GetConsents(ConsentType type) const override {
        return type == ConsentType::AgeCompliance ? ageRecords : std::vector<Consent>{};
    }
    // Looks the id up with find, so asking for an unknown template neither adds an entry nor
    // fails.
    ConsentStatus GetConsentStatus(const std::string& id) const override {
        const auto found = statuses.find(id);
        return found == statuses.end() ? ConsentStatus::Unknown : found->second;
    }
    // None is turned away first, so a query for no type at all answers false whatever asked holds.
    bool DidAskForConsent(ConsentType types) const override {
        return types != ConsentType::None && Privacy::Contains(asked, types);
    }
    ::Engine::Task<Privacy::ConsentViewResult> AskForConsentAsync(ConsentType) override { return Unused(); }
    ::Engine::Task<Privacy::ConsentViewResult> OpenConsentManagementAsync() override { return Unused(); }

private:
    // Returns a task that is already completed, so a caller awaiting one of the two dialogs would
    // continue at once instead of hanging.
    static ::Engine::Task<Privacy::ConsentViewResult> Unused() {
        ::Engine::TaskCompletionSource<Privacy::ConsentViewResult> done;
        done.TrySetResult(Privacy::ConsentViewResult(std::string("not used")));
        return done.Task();
    }
    ::Engine::Event<ConsentType, std::string, ConsentStatus> statusChanged_;
};

// Core, the thread utility, the simulated Java classes and the Firebase wrapper keep static state,
// so the fixture resets all four both before and after each test. Recorded calls and the shared
// implementation therefore do not leak from one test to the next.
class FirebaseTest : public ::testing::Test {
protected:
    void SetUp() override {
        Privacy::RegisterPrivacyTypes();
        Core::ResetForTests();
        ThreadUtility::ResetForTests();
        // Set after the reset, so that the thread running the test counts as the main thread.
        ThreadUtility::SetMainThreadId();
        SimulatedClasses::Reset();
        FirebaseWrapper::ResetForTests();
        consent_ = std::make_shared<TableConsentService>();
        // Registers the table after the Core reset, under the same pointer the tests keep in
        // consent_. A change to its fields is therefore seen by the code under test the next time
        // it asks.
        Core::SetServices({consent_});
    }
    void TearDown() override {
        SimulatedClasses::Reset();
        FirebaseWrapper::ResetForTests();
        Core::ResetForTests();
        ThreadUtility::ResetForTests();
    }

    // The shared implementation with its consent handling started, as once Core has started.
    std::shared_ptr<Android::AndroidFirebase> StartFirebase() {
        // Takes the wrapper's shared object rather than a new one, so a test acts on the instance
        // that other users of the wrapper get too.
        auto firebase = std::dynamic_pointer_cast<Android::AndroidFirebase>(FirebaseWrapper::Firebase());
        firebase->Initialize();
        // Consent handling begins with this event, so it is raised after Initialize, once the
        // implementation can be listening. Tests that need certain consent values from the start
        // must set them before calling this method.
        Core::InitializationSucceeded().Raise();
        return firebase;
    }
    // Returns the recorded calls of one analytics method since the calls were last cleared or
    // reset, in a form that Args can turn into text.
    static std::vector<JavaCall> Analytics(const char* method) {
        return SimulatedClasses::CallsTo(SimulatedFirebaseAnalytics::ClassName, method);
    }
    // Makes one string per call by joining the described arguments with a comma and a space. A
    // call with a name and a null value, for example, becomes: String "p", null. Comparing the
    // whole list checks the number of calls, their order and the Java kind of each argument
    // together.
    static std::vector<std::string> Args(const std::vector<JavaCall>& calls) {
        std::vector<std::string> texts;
        for (const auto& call : calls) {
            std::string text;
            for (const auto& arg : call.args) text += (text.empty() ? "" : ", ") + arg.Describe();
            texts.push_back(text);
        }
        return texts;
    }

    ::Engine::Testing::TestHost host_;
    std::shared_ptr<TableConsentService> consent_;
};

// ---- the service ----

TEST_F(FirebaseTest, UserPropertiesUpTo36CharactersPassUnchangedLongerOnesAreCutAndNullClears) {
    auto service = std::make_shared<FirebaseService>();
    service->Initialize();
    Core::InitializationSucceeded().Raise();
    ::Engine::Testing::LogCapture log;
    // The two values sit on either side of the limit: 36 characters must pass as they are, while
    // 37 lose exactly the last one, the "c".
    const std::string fits(36, 'a');
    const std::string tooLong = std::string(36, 'b') + "c";
    service->SetUserPropertyString("p", fits);
    service->SetUserPropertyString("p", tooLong);
    service->SetUserPropertyString("p", std::nullopt);
    // Null has to reach the Android side as a real null argument, because passing it is what
    // clears the property. Skipping the call would leave the old value in place.
    EXPECT_EQ(
        Args(Analytics("setUserProperty")),
        (std::vector<std::string>{"String \"p\", String \"" + fits + "\"",
                                  "String \"p\", String \"" + std::string(36, 'b') + "\"", "String \"p\", null"}));
    EXPECT_EQ(
        log.Count(
            "Length of the value for 'p' User Property exceeded 36 characters and will be truncated before sending to "
            "Firebase. Original value: '" +
            tooLong + "', Truncated value: '" + std::string(36, 'b') + "'."),
        1);
    // The escaped bytes are the UTF-8 form of an en dash. The space after them also ends the last
    // hex escape, which would otherwise swallow any hex digits that followed.
    EXPECT_EQ(log.Count("User-property 'p' received a null value \xE2\x80\x93 passing null (clears property)."), 1);
    service->Deinitialize();
}

TEST_F(FirebaseTest, TheImplementationIsMadeOnceAndSharedAndNamedInTheLog) {
    ::Engine::Testing::LogCapture log;
    const auto first = FirebaseWrapper::Firebase();
    // Compares pointers, so a second object of the same kind would fail here.
    EXPECT_EQ(FirebaseWrapper::Firebase(), first);
    EXPECT_EQ(log.Count("Created: AndroidFirebase"), 1);
}

// ---- analytics consent ----

TEST_F(FirebaseTest, TheAnalyticsConsentFollowsTheFirebaseTemplateAndTheAgeRecord) {
    // In a row, an empty setConsent or personalisedAds list means that no such call may be made,
    // which differs from a call that passes false.
    struct Case {
        const char* name;
        std::map<std::string, ConsentStatus> statuses;
        std::vector<Consent> age;
        ConsentType asked;
        std::vector<std::string> setConsent;       // the calls made
        std::vector<std::string> personalisedAds;  // "allow_personalized_ads" values set
        bool hasConsent;
        bool hasAsked;
    };
    const auto granted = ConsentStatus::Granted;
    // The rows separate two answers. A non-strict age denial keeps analytics consent but turns
    // personalised ads off, while a strict one turns both off. In the fifth row just the second
    // template id is granted, and ads are allowed although analytics consent is false. Where the
    // age is neither known nor asked for, nothing is sent, even with both templates granted.
    const std::vector<Case> cases{
        {"non-strict age denial",
         {{"diWdt4yLB", granted}, {"GqhZxB-iiydzEk", granted}},
         {Consent(ConsentType::AgeCompliance, ConsentStatus::Denied, ConsentContextFlags::NoStrictAgeSignal)},
         ConsentType::None,
         {"boolean true"},
         {"String \"false\""},
         true,
         true},
        {"age unavailable",
         {{"diWdt4yLB", granted}, {"GqhZxB-iiydzEk", granted}},
         {Consent(ConsentType::AgeCompliance, ConsentStatus::Unavailable)},
         ConsentType::None,
         {"boolean true"},
         {"String \"true\""},
         true,
         true},
        {"strict age denial",
         {{"diWdt4yLB", granted}, {"GqhZxB-iiydzEk", granted}},
         {Consent(ConsentType::AgeCompliance, ConsentStatus::Denied)},
         ConsentType::None,
         {"boolean false"},
         {"String \"false\""},
         false,
         true},
        {"templates unknown, legal not asked",
         {},
         {Consent(ConsentType::AgeCompliance, granted)},
         ConsentType::None,
         {},
         {},
         false,
         false},
        {"legal asked, Firebase template unknown",
         {{"GqhZxB-iiydzEk", granted}},
         {Consent(ConsentType::AgeCompliance, granted)},
         ConsentType::Legal,
         {"boolean false"},
         {"String \"true\""},
         false,
         true},
        {"age not known nor asked",
         {{"diWdt4yLB", granted}, {"GqhZxB-iiydzEk", granted}},
         {},
         ConsentType::Legal,
         {},
         {},
         false,
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Calls pile up across rows within one test, so they are cleared here. The wrapper reset
        // below gives each row a new implementation that carries no earlier consent answer.
        SimulatedClasses::ClearCalls();
        FirebaseWrapper::ResetForTests();
        // The three fields are filled before StartFirebase, because the consent is evaluated
        // during the start and no change event is raised afterwards.
        consent_->statuses = c.statuses;
        consent_->ageRecords = c.age;
        consent_->asked = c.asked;
        const auto firebase = StartFirebase();
        EXPECT_EQ(Args(Analytics("setConsent")), c.setConsent);
        std::vector<std::string> ads;
        // Argument 0 is the property name and argument 1 its value. Every user property call is
        // collected, so an additional property set during the start would fail the comparison as
        // well.
        for (const auto& call : Analytics("setUserProperty")) ads.push_back(call.args.at(1).Describe());
        EXPECT_EQ(ads, c.personalisedAds);
        EXPECT_EQ(firebase->HasConsent(), c.hasConsent);
        EXPECT_EQ(firebase->HasAskedForConsent(), c.hasAsked);
        // Ends this instance's consent handling before the next row starts another one against the
        // same Core and consent service. Otherwise its calls could mix with those of the next row.
        firebase->Deinitialize();
    }
}

TEST_F(FirebaseTest, ConsentIsCheckedAgainOnLegalOrAgeChangesAndFailuresButNotOnAnAdvertisingIdentifierChange) {
    // Started with an empty table, so no consent has been sent when the changes below begin.
    const auto firebase = StartFirebase();
    std::vector<bool> raised;
    firebase->HasConsentChanged().Add([&raised](bool value) { raised.push_back(value); });
    consent_->statuses = {{"diWdt4yLB", ConsentStatus::Granted}, {"GqhZxB-iiydzEk", ConsentStatus::Granted}};
    consent_->ageRecords = {Consent(ConsentType::AgeCompliance, ConsentStatus::Granted)};
    // The records already allow consent at this point. If this change type were not filtered out,
    // a call with true would be recorded here.
    consent_->changed.Raise(ConsentType::AdvertisingIdentifier);
    EXPECT_TRUE(Analytics("setConsent").empty());
    consent_->changed.Raise(ConsentType::Legal);
    EXPECT_EQ(Args(Analytics("setConsent")), std::vector<std::string>{"boolean true"});
    consent_->statuses["diWdt4yLB"] = ConsentStatus::Denied;
    // A failed request for consent also leads to a new look at the records. The denial set just
    // above is picked up although no change event was raised for it.
    consent_->failed.Raise("no answer");
    EXPECT_EQ(Args(Analytics("setConsent")), (std::vector<std::string>{"boolean true", "boolean false"}));
    // The same value again: no event, but the Android side is told all the same.
    firebase->SetConsent(false);
    // Three calls went to Android but just two events were raised: the event reports a change of
    // value, while the call is repeated each time.
    EXPECT_EQ(raised, (std::vector<bool>{true, false}));
    EXPECT_EQ(Args(Analytics("setConsent")),
              (std::vector<std::string>{"boolean true", "boolean false", "boolean false"}));
    firebase->Deinitialize();
    // After Deinitialize the same change must have no effect, so the count stays at the three
    // calls made before.
    consent_->changed.Raise(ConsentType::Legal);
    EXPECT_EQ(Analytics("setConsent").size(), 3u);
}

TEST_F(FirebaseTest, ConsentHandlingWaitsForCoreWhenTheImplementationStartsFirst) {
    const auto firebase = std::dynamic_pointer_cast<Android::AndroidFirebase>(FirebaseWrapper::Firebase());
    // Every type counts as asked from the beginning, so the first false below can come only from
    // Core not having started yet.
    consent_->asked = ConsentType::All;
    firebase->Initialize();
    EXPECT_FALSE(firebase->HasAskedForConsent());
    Core::InitializationSucceeded().Raise();
    EXPECT_TRUE(firebase->HasAskedForConsent());
    firebase->Deinitialize();
}

// ---- events ----

TEST_F(FirebaseTest, AnEventLoggedOnceIsSentOnceAlsoAcrossARestartAndMarkedBeforeItIsSent) {
    auto firebase = StartFirebase();
    bool markedBeforeSending = false;
    // Puts a handler in place of the simulated logEvent that looks at the stored mark while the
    // call is still running. It sees 1 only if the mark was written first. The call is still
    // recorded, which the count at the end relies on.
    SimulatedClasses::RegisterStatic(
        SimulatedFirebaseAnalytics::ClassName, "logEvent", [&markedBeforeSending](const std::vector<JavaValue>&) {
            markedBeforeSending = ::Engine::Storage::Preferences::GetInt("event_x_tracked") == 1;
            return JavaValue();
        });
    ::Engine::Testing::LogCapture log;
    firebase->LogEventOnce("x");
    firebase->LogEventOnce("x");
    EXPECT_TRUE(markedBeforeSending);
    // Sent without consent, after the warning.
    EXPECT_EQ(log.Count("Firebase consent is not granted. Won't log Firebase events."), 1);
    // Saving and reloading makes the mark pass through storage, so the part after the restart
    // cannot succeed on values held in memory alone.
    ASSERT_TRUE(::Engine::Storage::Preferences::Save());
    ::Engine::Storage::Preferences::Reload();
    firebase->Deinitialize();
    // Drops the shared implementation as well, so the new one can know of the event solely through
    // the stored mark.
    FirebaseWrapper::ResetForTests();
    firebase = StartFirebase();
    firebase->LogEventOnce("x");
    // The recorded calls were never cleared, so this one call covers both attempts before the
    // restart and the one after it.
    EXPECT_EQ(Analytics("logEvent").size(), 1u);
    firebase->Deinitialize();
}

TEST_F(FirebaseTest, CallsBeforeTheBridgeIsOpenAreDroppedWithAWarning) {
    // Taken straight from the wrapper without Initialize, so the bridge is still closed when the
    // event is logged.
    const auto firebase = FirebaseWrapper::Firebase();
    ::Engine::Testing::LogCapture log;
    EXPECT_NO_THROW(firebase->LogEvent("early"));
    EXPECT_EQ(log.Count("AndroidFirebase logEvent dropped: Firebase analytics is not initialized."), 1);
    // Not initialized either. Logging through it must return quietly instead of throwing.
    Android::AndroidFirebaseCrashlyticsService crashes;
    EXPECT_NO_THROW(crashes.LogMessage("early"));
    EXPECT_TRUE(SimulatedClasses::CallsTo(SimulatedFirebaseAnalytics::ClassName).empty());
}

TEST_F(FirebaseTest, EventParametersKeepTheirKindsAndUnsupportedOnesAreLeftOut) {
    const auto firebase = StartFirebase();
    // The explicit types decide what each std::any holds, and that decides the Java kind. Of the
    // eight entries seven arrive: the 16-bit integer has no counterpart and is left out, while the
    // empty value is kept as a null String.
    firebase->LogEvent("e", EventParameters{{"keyA", 1.0f},
                                            {"keyB", std::string("val2")},
                                            {"keyC", std::int32_t{15}},
                                            {"keyD", std::int16_t{3}},
                                            {"keyE", std::any()},
                                            {"keyF", std::int64_t{7}},
                                            {"keyG", 2.5},
                                            {"keyH", true}});
    const auto calls = Analytics("logEvent");
    ASSERT_EQ(calls.size(), 1u);
    // Argument 1 of logEvent is the parameter bundle. The cast gives null for any other object,
    // and the assertion below stops the test before it is used.
    const auto bundle = std::dynamic_pointer_cast<SimulatedBundle>(calls[0].args.at(1).AsObject());
    ASSERT_TRUE(bundle);
    std::vector<std::string> entries;
    // Each entry becomes its key, kind and value, so 1.0f under keyA reads "keyA float 1.0" and
    // cannot be mistaken for the double under keyG.
    for (const auto& entry : bundle->Entries())
        entries.push_back(entry.key + " " + ::Engine::Android::ToString(entry.kind) + " " + entry.value.ToString());
    EXPECT_EQ(entries,
              (std::vector<std::string>{"keyA float 1.0", "keyB String val2", "keyC int 15", "keyE String null",
                                        "keyF long 7", "keyG double 2.5", "keyH boolean true"}));
    firebase->Deinitialize();
}

TEST_F(FirebaseTest, TheAppInstanceIdArrivesOnThePlatformThreadAndIsSetOnTheMainThread) {
    auto service = std::make_shared<FirebaseService>();
    // The list is passed whole, with the consent service in it again, so both services are
    // registered together.
    Core::SetServices({consent_, service});
    service->Initialize();
    // The id is still empty directly after Initialize, since the answer has to pass through two
    // threads first.
    EXPECT_FALSE(service->AppInstanceId());
    EXPECT_TRUE(host_.StepUntil(
        [&service] {
            // The order follows the path of the id: the platform thread delivers the answer, which
            // queues a callback for the main thread, and the next line runs that queue. The other
            // way round, the callback would wait for another pass.
            PlatformThread::Flush();
            ThreadUtility::InvokeAwaitingCallbacks();
            return service->AppInstanceId().has_value();
        },
        10));
    // Falls back to an empty string, so a wait that ran out shows up as a failed comparison and
    // not as an exception from an empty optional.
    EXPECT_EQ(service->AppInstanceId().value_or(""), SimulatedFirebaseAnalytics::DesktopAppInstanceId);
    service->Deinitialize();
}

// ---- crash reporting ----

TEST_F(FirebaseTest, CrashCollectionFollowsTheCrashReportingTemplate) {
    using Android::AndroidFirebaseCrashlyticsService;
    // Reads the recorded calls anew each time it is invoked, so the expected lists below grow
    // until the calls are cleared.
    const auto collection = [] {
        return Args(
            SimulatedClasses::CallsTo(SimulatedFirebaseCrashlytics::ClassName, "setCrashlyticsCollectionEnabled"));
    };
    {
        SCOPED_TRACE("unknown at start, then denied by a legal change");
        AndroidFirebaseCrashlyticsService service;
        service.Initialize();
        EXPECT_TRUE(collection().empty());
        // The status changes without an event here. The service must notice it on the legal
        // change, not on the advertising identifier change that comes before.
        consent_->statuses["42vRvlulK96R-F"] = ConsentStatus::Denied;
        consent_->changed.Raise(ConsentType::AdvertisingIdentifier);
        EXPECT_TRUE(collection().empty());
        consent_->changed.Raise(ConsentType::Legal);
        EXPECT_EQ(collection(), std::vector<std::string>{"boolean false"});
        consent_->statuses["42vRvlulK96R-F"] = ConsentStatus::Granted;
        // A change can carry several types at once. Legal being among them is enough for the
        // status to be read again.
        consent_->changed.Raise(ConsentType::Legal | ConsentType::AgeCompliance);
        EXPECT_EQ(collection(), (std::vector<std::string>{"boolean false", "boolean true"}));
        service.Deinitialize();
        // Zero handlers left shows that Deinitialize removed the subscription, so the event cannot
        // call into the service after the block destroys it.
        EXPECT_EQ(consent_->changed.Count(), 0u);
    }
    {
        SCOPED_TRACE("granted at start");
        // The template is still Granted from the block above, which is the starting state this
        // block needs. Just the recorded calls are cleared.
        SimulatedClasses::ClearCalls();
        AndroidFirebaseCrashlyticsService service;
        service.Initialize();
        EXPECT_EQ(collection(), std::vector<std::string>{"boolean true"});
        // With the template granted at start there is no handler on the change event, unlike in
        // the block above, where the unknown status made the service listen.
        EXPECT_EQ(consent_->changed.Count(), 0u);
        service.Deinitialize();
    }
}

TEST_F(FirebaseTest, CrashReportingPassesValuesWithTheirKindsAndTheObsoleteExceptionFormSendsNothing) {
    Android::AndroidFirebaseCrashlyticsService service;
    service.Initialize();
    IFirebaseCrashlyticsService& crashes = service;
    // The table is empty in this test, so these calls also show that values are passed on while
    // the crash reporting template is Unknown.
    crashes.SetCustomKey("s", "text");
    crashes.SetCustomKey("i", std::int32_t{4});
    crashes.SetCustomKey("f", 0.5f);
    crashes.SetCustomKey("b", true);
    crashes.LogMessage("m");
    crashes.SetUserId("u");
    crashes.LogException(std::string("boom"));
    ::Engine::Testing::LogCapture log;
    // This form writes a log line in place of a report. The list of reportException calls below
    // therefore holds "boom" and not "old".
    service.LogException(std::runtime_error("old"));
    const auto calls = [](const char* method) {
        return Args(SimulatedClasses::CallsTo(SimulatedFirebaseCrashlytics::ClassName, method));
    };
    EXPECT_EQ(calls("setCustomKey"),
              (std::vector<std::string>{"String \"s\", String \"text\"", "String \"i\", int 4",
                                        "String \"f\", float 0.5", "String \"b\", boolean true"}));
    EXPECT_EQ(calls("logMessage"), std::vector<std::string>{"String \"m\""});
    EXPECT_EQ(calls("setUserId"), std::vector<std::string>{"String \"u\""});
    EXPECT_EQ(calls("reportException"), std::vector<std::string>{"String \"boom\""});
    EXPECT_EQ(log.Count("AndroidFirebaseCrashlyticsService LogException Exception 'old' not sent. Method obsolete"), 1);
    service.Deinitialize();
}

// ---- remote config settings ----

TEST_F(FirebaseTest, TheRemoteConfigNodeReadsItsSectionAndOverridesNeedTheStoredSwitch) {
    using Configuration::FirebaseRemoteConfigConfigNode;
    // The two adjacent raw literals join into a single JSON text, so the split falls between two
    // fields and has no effect on the content.
    Core::SetConfig(std::make_shared<Config>(*Json::GetPropertyTreeFromJson(
        R"({"core_firebaseRemoteConfig":{"delayFetchUntilConsent":true,"coreDiffKey":"K","remoteConfigEditorMode":"UseAndroidConfiguration",)"
        R"("overrideValues":[{"key":"a","value":"1"},{"key":"","value":"x"},{"key":"k","value":"v","enabled":false}]}})")));
    const auto node =
        Core::Config()->GetConfigNode<FirebaseRemoteConfigConfigNode>(FirebaseRemoteConfigConfigNode::ConfigKey);
    ASSERT_TRUE(node);
    EXPECT_TRUE(node->delayFetchUntilConsent);
    EXPECT_EQ(node->coreDiffKey, "K");
    EXPECT_EQ(node->remoteConfigEditorMode, Configuration::RemoteConfigEditorMode::UseAndroidConfiguration);
    ASSERT_EQ(node->overrideValues.size(), 3u);
    // The first entry has no "enabled" field and counts as enabled. The second has none either but
    // shows as disabled because its key is empty, and the third is switched off explicitly.
    EXPECT_EQ(node->overrideValues[0].ToString(), "a: 1");
    EXPECT_EQ(node->overrideValues[1].ToString(), ": x (Disabled)");
    EXPECT_EQ(node->overrideValues[2].ToString(), "k: v (Disabled)");

    // Overrides need two switches: the node's own field and the stored preference. The stored one
    // has not been set yet, so the answer is false.
    EXPECT_FALSE(node->UseOverrideValues());
    ::Engine::Testing::LogCapture log;
    node->SetUseOverrideValues(true);
    EXPECT_EQ(::Engine::Storage::Preferences::GetInt(FirebaseRemoteConfigConfigNode::ValueOverrideEnablePrefsKey), 1);
    EXPECT_EQ(log.Count("[FirebaseRemoteConfig] remembering override flag True"), 1);
    EXPECT_TRUE(node->UseOverrideValues());
    // The stored switch stays at 1 here, so turning off the field alone must be enough to disable
    // the overrides.
    node->useOverrideValues = false;
    EXPECT_FALSE(node->UseOverrideValues());
}

TEST_F(FirebaseTest, TheShippedRemoteConfigSectionHoldsTheDefaults) {
    const auto text = ConfigTools::LoadConfigText(false);
    // Stops the test when no text was loaded, since the next line dereferences it.
    ASSERT_TRUE(text);
    Core::SetConfig(std::make_shared<Config>(*Json::GetPropertyTreeFromJson(*text)));
    const auto node =
        Core::Config()->GetConfigNode<Configuration::FirebaseRemoteConfigConfigNode>("core_firebaseRemoteConfig");
    // The values checked below are the defaults, so they alone would not prove that the section
    // exists in the loaded text.
    ASSERT_TRUE(Core::Config()->ContainsPropertyTreeKey("core_firebaseRemoteConfig"));
    EXPECT_FALSE(node->delayFetchUntilConsent);
    EXPECT_EQ(node->coreDiffKey, "CORE_CONFIG_DIFF");
    EXPECT_TRUE(node->useOverrideValues);
    EXPECT_TRUE(node->overrideValues.empty());
}

}  // namespace
}  // namespace Vantorin::Firebase
