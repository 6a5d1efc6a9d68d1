// The consent service at SDK start with scripted views: order of views and events, child protection,
// configuration errors, failing views, the queries and consent management.
#include "platform/android/AndroidBridge.h"
#include "platform/android/PlatformThread.h"
#include "platform/core/Waits.h"
#include "platform/storage/Resources.h"
#include "platform/testing/TestHost.h"
#include "sdk/foundation/config/ConfigTools.h"
#include "sdk/foundation/core/Core.h"
#include "sdk/foundation/core/EngineApplication.h"
#include "sdk/foundation/core/FoundationTypes.h"
#include "sdk/foundation/threading/ThreadUtility.h"
#include "sdk/privacy/AndroidUserAgeRangeNativeProxy.h"
#include "sdk/privacy/ConsentService.h"
#include "sdk/privacy/PrivacyTypes.h"
#include "sdk/privacy/UserAgeRangeConsentView.h"
#include "sdk/privacy/UsercentricsConsentView.h"

#include <gmock/gmock.h>

#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace Vantorin::Privacy {
namespace {

using ::testing::ElementsAre;
using Utility::ThreadUtility;

// ---- scripted views ----

enum class Reply { Consents, Error, Throw, Nothing };

// What a view of one name does when shown; every call is written to the journal.
struct ViewScript {
    // Compared with the types the view is configured for; setting fewer here than the
    // configuration names produces the invalid view type error.
    ConsentType supported = ConsentType::None;
    Reply reply = Reply::Consents;
    std::vector<Consent> consents;
    // The message of the result for Reply::Error, and the text of the exception for Reply::Throw.
    std::string error;
};

// Keyed by view name and shared by all instances, because the service makes a new view for each
// showing and a test has no instance to set up.
std::map<std::string, ViewScript>& Scripts() {
    static std::map<std::string, ViewScript> scripts;
    return scripts;
}
// The views and the event handlers added in Start write to this one list, so a test can check how
// showings and events interleave.
std::vector<std::string>& Journal() {
    static std::vector<std::string> journal;
    return journal;
}

// Answers a frame later, as a platform would.
::Engine::Task<ConsentViewResult> Answer(ViewScript script) {
    // The script is a copy held by the coroutine, so a change to Scripts() after the view was
    // shown does not alter an answer that is already under way.
    co_await ::Engine::Tasks::NextFrame();
    switch (script.reply) {
        case Reply::Consents: co_return ConsentViewResult(script.consents);
        case Reply::Error: co_return ConsentViewResult(script.error);
        // Thrown after the wait, so the service meets the exception while awaiting the task and
        // not in the call to Show().
        case Reply::Throw: throw std::runtime_error(script.error);
        case Reply::Nothing: break;
    }
    // Reached for Reply::Nothing: a result with neither consents nor an error message, which the
    // service has to report as missing consents.
    co_return ConsentViewResult(std::string());
}

// The name is a template argument so that each view is a class of its own, as the type registry
// needs one class per registered name.
template <const char* Name>
class ScriptedView : public IConsentView {
public:
    ConsentType SupportedConsentTypes() const override { return Scripts()[Name].supported; }
    // The service leaves this call out while the age status is Unknown or Unavailable, so a
    // missing "protect" line is a meaningful outcome in these tests.
    void SetUserUnderChildProtection(bool value) override {
        Journal().push_back(std::string("protect ") + Name + (value ? " true" : " false"));
    }
    ::Engine::Task<ConsentViewResult> Show() override {
        Journal().push_back(std::string("show ") + Name);
        return Answer(Scripts()[Name]);
    }
    ::Engine::Task<ConsentViewResult> ShowLegalConsentManagement() override {
        Journal().push_back(std::string("manage ") + Name);
        return Answer(Scripts()[Name]);
    }
};

// Arrays with static storage, as a string literal cannot be passed as a template argument of type
// const char*.
constexpr char AgeName[] = "Age";
constexpr char LegalName[] = "Legal";
constexpr char AdIdName[] = "AdId";
using AgeView = ScriptedView<AgeName>;
using LegalView = ScriptedView<LegalName>;
using AdIdView = ScriptedView<AdIdName>;
// Configured by mistake: not a consent view at all.
struct NotAView {};

// The names that Entry writes into the configuration. Log lines show just the last part, such as
// "AgeView".
constexpr const char* AgeClass = "Tests.Privacy.AgeView";
constexpr const char* LegalClass = "Tests.Privacy.LegalView";
constexpr const char* AdIdClass = "Tests.Privacy.AdIdView";

void RegisterTestViews() {
    RegisterPrivacyTypes();
    ::Engine::TypeRegistry::Instance().RegisterAssembly("PrivacyTests", [](::Engine::TypeRegistry::Unit& unit) {
        unit.Class<AgeView>(AgeClass).Implements<IConsentView>();
        // The former name lets a test configure the old class name and still reach LegalView.
        unit.Class<LegalView>(LegalClass).Implements<IConsentView>().FormerlyKnownAs("Tests.Privacy.OldLegalView");
        unit.Class<AdIdView>(AdIdClass).Implements<IConsentView>();
        // Registered without the IConsentView interface: the class is found when the views are set
        // up, and it fails only when an instance is wanted. A name that is not registered fails
        // earlier, as an unsupported type.
        unit.Class<NotAView>("Tests.Privacy.NotAView");
    });
}

// The type is written as a number, so a combination such as Legal and AdvertisingIdentifier fits
// in one entry. Entries are flagged for the automatic ask unless the caller passes false.
std::string Entry(ConsentType type, const std::string& view, bool automatic = true) {
    return R"({"consentType":)" + std::to_string(static_cast<int>(type)) + R"(,"consentViewTypeName":")" + view +
           R"(","askForConsentAutomatically":)" + (automatic ? "true" : "false") + "}";
}

// ---- fixture ----

// A fresh SDK whose "consent" section each test writes, with the three scripted views answering
// successfully (age granted, legal A granted and B denied, advertising identifier granted).
class ConsentServiceTest : public ::testing::Test {
protected:
    void SetUp() override {
        RegisterTestViews();
        Core::ResetForTests();
        ThreadUtility::ResetForTests();
        ThreadUtility::SetMainThreadId();
        ConfigTools::ResetConfigCache();
        Vantorin::Engine::Application::CacheRuntimeValues();
        ::Engine::Storage::Resources::SetRoot(resources_.path());
        ::Engine::Android::SimulatedClasses::Reset();
        // Journal and scripts are static and outlive the fixture, so they are put back before
        // every test; otherwise one test's lines and altered replies would show up in the next.
        Journal().clear();
        Scripts()[AgeName] = {ConsentType::AgeCompliance,
                              Reply::Consents,
                              {Consent(ConsentType::AgeCompliance, ConsentStatus::Granted)},
                              {}};
        // Two services with different answers, which lets the tests tell the status of one service
        // from that of the other.
        Scripts()[LegalName] = {ConsentType::Legal,
                                Reply::Consents,
                                {Consent(ConsentType::Legal, "A", ConsentStatus::Granted),
                                 Consent(ConsentType::Legal, "B", ConsentStatus::Denied)},
                                {}};
        // Has no service identifier, so the service raises a status event for it but stores
        // nothing under GetConsentStatus.
        Scripts()[AdIdName] = {ConsentType::AdvertisingIdentifier,
                               Reply::Consents,
                               {Consent(ConsentType::AdvertisingIdentifier, ConsentStatus::Granted)},
                               {}};
    }
    void TearDown() override {
        Core::ResetForTests();
        // Lifts the limit that Start puts on service discovery, which would otherwise stay in
        // force for tests outside this fixture.
        Core::LimitServiceDiscoveryTo(std::nullopt);
        ConfigTools::ResetConfigCache();
        ThreadUtility::ResetForTests();
        ::Engine::Android::SimulatedClasses::Reset();
        Usercentrics::UsercentricsLocalization::ResetForTests();
        UserAgeRange::UserAgeRangeConsentView::ResetForTests();
        UserAgeRange::Android::AndroidUserAgeRangeNativeProxy::ResetForTests();
    }

    // Starts the SDK with this "consent" section (none: without one) and follows the service's events.
    std::shared_ptr<ConsentService> Start(std::optional<std::string> entries) {
        std::string json =
            R"({"servicesFacade":{"initializeCoreAutomatically":"false","remoteConfigHandlerTypeName":""})";
        // Without entries the section is left out altogether, which takes InitializeService
        // through its error return.
        if (entries) json += R"(,"consent":{"consentTypeViewConfigurations":[)" + *entries + "]}";
        resources_.Write("Core/config.json", json + "}");
        // Needed on each call because several tests start the SDK more than once, each time with a
        // different section.
        ConfigTools::ResetConfigCache();
        Core::LimitServiceDiscoveryTo(std::vector<std::string>{FoundationAssemblyName, PrivacyAssemblyName});
        // Optional, so that a callback that never ran differs from one that reported false. The
        // check follows directly, which means that Initialize has to report before it returns.
        std::optional<bool> started;
        Core::Initialize([&started](bool result) { started = result; });
        EXPECT_EQ(started, true);
        auto service = Core::GetService<ConsentService>();
        if (!service) return nullptr;
        // The handlers are added once Initialize has returned, so an event raised during start-up
        // itself is not in the journal. The scripted answers come at least a frame later and are
        // caught; tests of immediate failures use unflagged entries and ask by hand.
        service->ConsentStatusChanged().Add([](ConsentType type, std::string id, ConsentStatus status) {
            Journal().push_back("status " + ToString(type) + " " + id + " " + ToString(status));
        });
        service->ConsentChanged().Add([](ConsentType type) { Journal().push_back("changed " + ToString(type)); });
        service->AskForConsentFailed().Add([](std::string error) { Journal().push_back("failed " + error); });
        return service;
    }
    static std::string AllThree() {
        return Entry(ConsentType::AgeCompliance, AgeClass) + "," + Entry(ConsentType::Legal, LegalClass) + "," +
               Entry(ConsentType::AdvertisingIdentifier, AdIdClass);
    }
    // Runs frames until the task ends.
    ConsentViewResult Await(::Engine::Task<ConsentViewResult> task) {
        EXPECT_TRUE(host_.StepUntil(
            [&task] {
                ::Engine::Android::PlatformThread::Flush();
                return task.IsCompleted();
            },
            60));
        return task.GetResult();
    }
    // Lets a running ask finish.
    void Settle() { host_.Step(10); }

    ::Engine::Testing::TestHost host_;
    ::Engine::Testing::TempFolder resources_{"sdk-consent"};
    ::Engine::Testing::LogCapture log_;
};

// ---- automatic ask ----

TEST_F(ConsentServiceTest, AtStartTheAutomaticEntriesAreAskedInPriorityOrderAndAnnouncedOnlyAfterTheWholeAsk) {
    struct Case {
        const char* name;
        std::string entries;
    };
    const std::string age = Entry(ConsentType::AgeCompliance, AgeClass), legal = Entry(ConsentType::Legal, LegalClass),
                      adId = Entry(ConsentType::AdvertisingIdentifier, AdIdClass);
    // The three configurations differ only in the order of their entries, and the expected journal
    // is the same for each: the order comes from ConsentPriority and not from the file.
    for (const Case& c :
         {Case{"in priority order", age + "," + legal + "," + adId}, Case{"reversed", adId + "," + legal + "," + age},
          Case{"legal first", legal + "," + age + "," + adId}}) {
        SCOPED_TRACE(c.name);
        Journal().clear();
        log_.Clear();
        const auto service = Start(c.entries);
        ASSERT_NE(service, nullptr);
        // The views answer after a frame and no frame has run yet, so nothing can be marked as
        // asked.
        EXPECT_FALSE(service->DidAskForConsent(ConsentType::All)) << "start-up does not wait for the answers";
        Settle();
        // Age has no "protect" line because its own view supplies that status, and no "status"
        // line because the age record raises only ConsentChanged. Its Granted answer gives "false"
        // for the other two. The double space before the last "Granted" is the empty service
        // identifier.
        EXPECT_THAT(Journal(), ElementsAre("show Age", "protect Legal false", "show Legal", "protect AdId false",
                                           "show AdId", "status Legal A Granted", "status Legal B Denied",
                                           "status AdvertisingIdentifier  Granted", "changed AgeCompliance",
                                           "changed Legal", "changed AdvertisingIdentifier"));
        EXPECT_TRUE(log_.Contains("ConsentService AskForConsentAutomatically automatic ask types 'All'."));
        EXPECT_TRUE(
            log_.Contains("ConsentService CreateViewsInfos supportedConsentTypes=All views=AgeCompliance:AgeView, "
                          "Legal:LegalView, AdvertisingIdentifier:AdIdView"));
        EXPECT_TRUE(service->DidAskForConsent(ConsentType::All));
        EXPECT_EQ(service->GetConsentStatus("A"), ConsentStatus::Granted);
        EXPECT_EQ(service->GetConsentStatus("B"), ConsentStatus::Denied);
        // No view answered for C, and the advertising identifier consent was not stored under the
        // empty identifier in the next check, so both are Unknown.
        EXPECT_EQ(service->GetConsentStatus("C"), ConsentStatus::Unknown);
        EXPECT_EQ(service->GetConsentStatus(""), ConsentStatus::Unknown);
        Core::ResetForTests();
    }
}

TEST_F(ConsentServiceTest, OnlyFlaggedEntriesWithAViewAreAskedAutomatically) {
    // One entry is flagged but has no view, the other has a view but is not flagged, so neither
    // may be asked.
    const auto service =
        Start(Entry(ConsentType::AgeCompliance, "") + "," + Entry(ConsentType::Legal, LegalClass, false));
    Settle();
    EXPECT_TRUE(log_.Contains(
        "ConsentService CreateViewsInfos consent type 'AgeCompliance' has no configured view and will not be "
        "supported by 'AskForConsentAsync'."));
    EXPECT_TRUE(log_.Contains(
        "ConsentService AskForConsentAutomatically skipping automatic ask for type 'AgeCompliance' because consent "
        "view is not configured."));
    // The flagged entry counts as configured for the automatic ask, hence the empty type list in
    // this line instead of the message that no types are configured.
    EXPECT_TRUE(log_.Contains("ConsentService AskForConsentAutomatically automatic ask types 'None'."));
    EXPECT_TRUE(Journal().empty());
}

TEST_F(ConsentServiceTest, WithoutAConsentSectionNothingIsAsked) {
    const auto service = Start(std::nullopt);
    ASSERT_NE(service, nullptr);
    Settle();
    EXPECT_TRUE(log_.Contains(::Engine::LogType::Error,
                              "'ConsentConfigNode' is not set up. This is required for ConsentService to work."));
    // Missing configuration is logged but does not keep the service from being initialised; it
    // simply supports nothing.
    EXPECT_TRUE(service->IsInitialized());
    EXPECT_TRUE(Journal().empty());
    EXPECT_EQ(service->GetConsents(ConsentType::AgeCompliance).front().Status(), ConsentStatus::Unavailable);
}

// ---- child protection ----

TEST_F(ConsentServiceTest, TheAgeAnswerTellsTheLaterViewsWhetherTheUserIsUnderChildProtection) {
    struct Case {
        const char* name;
        std::optional<ConsentStatus> age;  // none: the age view fails; Unavailable: no age view
        std::vector<std::string> protection;
    };
    // Only Granted and Denied produce a call. A failed age view leaves the record Unknown, and
    // without an age view it is Unavailable; in both cases the later views are told nothing.
    for (const Case& c :
         {Case{"granted", ConsentStatus::Granted, {"protect Legal false", "protect AdId false"}},
          Case{"denied", ConsentStatus::Denied, {"protect Legal true", "protect AdId true"}},
          Case{"age view failed", std::nullopt, {}}, Case{"no age view", ConsentStatus::Unavailable, {}}}) {
        SCOPED_TRACE(c.name);
        Journal().clear();
        // The last two rounds leave the consents from the round before in the script. That does no
        // harm, as one replies with an error and the other does not configure the age view.
        if (c.age && *c.age != ConsentStatus::Unavailable)
            Scripts()[AgeName].consents = {Consent(ConsentType::AgeCompliance, *c.age)};
        Scripts()[AgeName].reply = c.age ? Reply::Consents : Reply::Error;
        Scripts()[AgeName].error = "no age";
        // An empty optional differs from Unavailable, so the failing case still gets its age view.
        const bool withAgeView = c.age != ConsentStatus::Unavailable;
        const auto service = Start(withAgeView ? AllThree()
                                               : Entry(ConsentType::Legal, LegalClass) + "," +
                                                     Entry(ConsentType::AdvertisingIdentifier, AdIdClass));
        Settle();
        std::vector<std::string> protection;
        for (const auto& line : Journal())
            if (line.starts_with("protect")) protection.push_back(line);
        EXPECT_EQ(protection, c.protection);
        Core::ResetForTests();
    }
}

TEST_F(ConsentServiceTest, AStoredAgeDenialProtectsALaterLegalAskWithoutAskingAgeAgain) {
    Scripts()[AgeName].consents = {Consent(ConsentType::AgeCompliance, ConsentStatus::Denied)};
    const auto service = Start(AllThree());
    Settle();
    Journal().clear();
    // Only the Legal view matches this ask. The denial reaches it through the record that
    // AskForConsentAsync reads from the first, already applied ask.
    const auto result = Await(service->AskForConsentAsync(ConsentType::Legal));
    EXPECT_TRUE(result.IsSuccessful());
    EXPECT_THAT(Journal(), ElementsAre("protect Legal true", "show Legal", "status Legal A Granted",
                                       "status Legal B Denied", "changed Legal"));
    // The advertising identifier follows an age denial whatever its own service says.
    EXPECT_EQ(service->GetConsents(ConsentType::AdvertisingIdentifier).front().Status(), ConsentStatus::Denied);
}

// ---- failures ----

TEST_F(ConsentServiceTest, AnAskThatCannotBeServedFailsAtOnceAndAppliesNothing) {
    // The first two cases fail inside AskViews when an instance is checked, the next two are
    // refused in AskForConsentAsync before any view is made, and the last is an ask for None,
    // which succeeds with an empty list.
    struct Case {
        const char* name;
        std::string entries;
        ConsentType asked;
        std::string error;  // empty: succeeds
    };
    for (const Case& c : {
             // LegalView is scripted to support Legal alone but is configured for
             // AdvertisingIdentifier too. The age view sorts first and answers, so this case also
             // shows that its consents are dropped.
             Case{"a view made responsible for a type it does not support",
                  Entry(ConsentType::AgeCompliance, AgeClass, false) + "," +
                      Entry(ConsentType::Legal | ConsentType::AdvertisingIdentifier, LegalClass, false),
                  ConsentType::All, "Configuration error. Invalid consent type for view."},
             Case{"a configured class that is no consent view",
                  Entry(ConsentType::Legal, "Tests.Privacy.NotAView", false), ConsentType::Legal,
                  "Configuration error. Invalid consent type for view."},
             Case{"a type without view", Entry(ConsentType::Legal, LegalClass, false),
                  ConsentType::Legal | ConsentType::AgeCompliance,
                  "Unable to ask for consent. Unsupported consent type."},
             Case{"a view class that does not exist", Entry(ConsentType::Legal, "Tests.Privacy.Missing", false),
                  ConsentType::Legal, "Unable to ask for consent. Unsupported consent type."},
             Case{"nothing", Entry(ConsentType::Legal, LegalClass, false), ConsentType::None, ""},
         }) {
        SCOPED_TRACE(c.name);
        const auto service = Start(c.entries);
        Journal().clear();
        const auto result = Await(service->AskForConsentAsync(c.asked));
        EXPECT_EQ(result.Error(), c.error);
        std::vector<std::string> expected;
        if (!c.error.empty()) expected.push_back("failed " + c.error);
        // The age view may have run first; nothing it returned is applied either.
        std::vector<std::string> events;
        for (const auto& line : Journal())
            if (!line.starts_with("show") && !line.starts_with("protect")) events.push_back(line);
        // One failure event and nothing else: a status or changed line here would mean that part
        // of a refused ask had been applied.
        EXPECT_EQ(events, expected);
        EXPECT_FALSE(service->DidAskForConsent(ConsentType::AgeCompliance));
        EXPECT_FALSE(service->DidAskForConsent(ConsentType::Legal));
        if (c.error.empty()) {
            ASSERT_TRUE(result.Consents());
            EXPECT_TRUE(result.Consents()->empty());
        }
        Core::ResetForTests();
    }
    // The log is not cleared between the rounds, so the line from the fourth case can be checked
    // here.
    EXPECT_TRUE(log_.Contains(
        ::Engine::LogType::Error,
        "ConsentService consent view type 'Tests.Privacy.Missing' not found. Check 'ConsentConfigNode'."));
}

TEST_F(ConsentServiceTest, AFailingViewLetsTheOthersRunAndMarksItsTypesAskedButAThrowingOneDoesNot) {
    // Three outcomes in one ask: the age view returns an error, the Legal view answers normally
    // and the advertising identifier view throws.
    Scripts()[AgeName].reply = Reply::Error;
    Scripts()[AgeName].error = "no location";
    Scripts()[AdIdName].reply = Reply::Throw;
    Scripts()[AdIdName].error = "bridge gone";
    const auto service =
        Start(Entry(ConsentType::AgeCompliance, AgeClass, false) + "," + Entry(ConsentType::Legal, LegalClass, false) +
              "," + Entry(ConsentType::AdvertisingIdentifier, AdIdClass, false));
    const auto result = Await(service->AskForConsentAsync(ConsentType::All));

    // The result carries a general message, while the text for each view is in ConsentErrors().
    EXPECT_EQ(result.Error(), "Error while showing consents in at least one consent view.");
    ASSERT_TRUE(result.ConsentErrors());
    EXPECT_EQ(
        *result.ConsentErrors(),
        (ConsentViewResult::ErrorMap{{ConsentType::AgeCompliance, "no location"},
                                     {ConsentType::AdvertisingIdentifier, "Exception while showing consent view."}}));
    ASSERT_TRUE(result.Consents());
    // The consents of the Legal view, A and B, come back even though the ask as a whole reports an
    // error.
    EXPECT_EQ(result.Consents()->size(), 2u);
    // Failures are announced as each view ends, consents only after the last one. No "protect"
    // line appears, since the failed age view left the age status Unknown.
    EXPECT_THAT(Journal(), ElementsAre("show Age", "failed no location", "show Legal", "show AdId",
                                       "failed Exception while showing consent view.", "status Legal A Granted",
                                       "status Legal B Denied", "changed Legal"));
    // AgeCompliance is marked through its error and Legal through its applied consents. Being
    // asked does not imply an answer, as the Unknown age status below shows.
    EXPECT_TRUE(service->DidAskForConsent(ConsentType::AgeCompliance | ConsentType::Legal));
    EXPECT_FALSE(service->DidAskForConsent(ConsentType::AdvertisingIdentifier));
    EXPECT_EQ(service->GetConsents(ConsentType::AgeCompliance).front().Status(), ConsentStatus::Unknown);
    // The text of the exception goes to the log alone; the event and the error map carry the fixed
    // message.
    EXPECT_TRUE(log_.Contains(::Engine::LogType::Error,
                              "ConsentService AskForConsentAsync::Show Exception while showing consent view. "
                              "view=AdIdView exception=bridge gone"));
}

TEST_F(ConsentServiceTest, AViewThatAnswersWithoutConsentsIsReportedAndLeavesItsTypeUnasked) {
    // The reply stays Reply::Consents, so this is a result without an error but with an empty
    // list, which has to be treated as no answer.
    Scripts()[LegalName].consents.clear();
    const auto service = Start(Entry(ConsentType::Legal, LegalClass, false));
    const auto result = Await(service->AskForConsentAsync(ConsentType::Legal));
    ASSERT_TRUE(result.ConsentErrors());
    EXPECT_EQ(result.ConsentErrors()->at(ConsentType::Legal),
              "Consent view returned invalid result: consents are missing.");
    EXPECT_THAT(Journal(),
                ElementsAre("show Legal", "failed Consent view returned invalid result: consents are missing."));
    // An empty answer does not count as asked, whereas an answer with an error message does.
    EXPECT_FALSE(service->DidAskForConsent(ConsentType::Legal));
}

// ---- queries ----

TEST_F(ConsentServiceTest, QueriesFollowTheConfigurationAndOutliveADeinitialization) {
    const auto service =
        Start(Entry(ConsentType::AgeCompliance, AgeClass, false) + "," + Entry(ConsentType::Legal, LegalClass, false));
    // All, None and a pair of types each fall through to the default branch of GetConsents, which
    // takes one type at a time.
    for (const ConsentType bitmask :
         {ConsentType::All, ConsentType::None, ConsentType::Legal | ConsentType::AgeCompliance}) {
        SCOPED_TRACE(ToString(bitmask));
        log_.Clear();
        EXPECT_TRUE(service->GetConsents(bitmask).empty());
        EXPECT_EQ(log_.Count("ConsentService GetConsents invalid 'consentType'. GetConsents method does not support "
                             "'consentType' parameter in "
                             "form of bitmask."),
                  1);
    }
    // Before any answer a configured Legal gives an empty list, a configured age gives one Unknown
    // record, and the advertising identifier, which has no entry here, gives Unavailable.
    EXPECT_TRUE(service->GetConsents(ConsentType::Legal).empty());
    const auto age = service->GetConsents(ConsentType::AgeCompliance);
    ASSERT_EQ(age.size(), 1u);
    EXPECT_EQ(age.front().Status(), ConsentStatus::Unknown);
    EXPECT_EQ(age.front().ContextFlags(), ConsentContextFlags::None);
    EXPECT_EQ(service->GetConsents(ConsentType::AdvertisingIdentifier).front().Status(), ConsentStatus::Unavailable);
    EXPECT_FALSE(service->DidAskForConsent(ConsentType::None));

    // Asking twice raises the same events twice.
    Await(service->AskForConsentAsync(ConsentType::Legal));
    Journal().clear();
    Await(service->AskForConsentAsync(ConsentType::Legal));
    // The second answer equals the first and still raises every event, as the service does not
    // look for a difference.
    EXPECT_THAT(Journal(),
                ElementsAre("show Legal", "status Legal A Granted", "status Legal B Denied", "changed Legal"));

    Core::Deinitialize();
    // The shared pointer held by the test keeps the service usable after deinitialisation. The
    // asked flags and supported types are gone, but the two Legal consents remain.
    EXPECT_FALSE(service->DidAskForConsent(ConsentType::Legal));
    EXPECT_EQ(service->GetConsents(ConsentType::Legal).size(), 2u);
    EXPECT_EQ(Await(service->AskForConsentAsync(ConsentType::Legal)).Error(),
              "Unable to ask for consent. Unsupported consent type.");
}

TEST_F(ConsentServiceTest, TheAdvertisingIdentifierRecordIsTheServicesCachedStatusUnlessAgeIsDenied) {
    // Uses the SDK's own advertising identifier view instead of the scripted one, because
    // GetConsents takes this status from the advertising id service and not from what a view
    // returned.
    const auto service =
        Start(Entry(ConsentType::AgeCompliance, AgeClass, false) + "," +
              Entry(ConsentType::AdvertisingIdentifier, "Vantorin.Privacy.AdvertisingIdentifierConsentView", false));
    EXPECT_EQ(service->GetConsents(ConsentType::AdvertisingIdentifier).front().Status(), ConsentStatus::Unknown)
        << "before the first answer";
    const auto result = Await(service->AskForConsentAsync(ConsentType::AdvertisingIdentifier));
    ASSERT_TRUE(result.IsSuccessful()) << result.Error();
    EXPECT_EQ(service->GetConsents(ConsentType::AdvertisingIdentifier).front().Status(), ConsentStatus::Granted);
    // Only age is asked again. The advertising identifier turns from Granted to Denied with no new
    // answer of its own, because GetConsents tests the age record first.
    Scripts()[AgeName].consents = {Consent(ConsentType::AgeCompliance, ConsentStatus::Denied)};
    Await(service->AskForConsentAsync(ConsentType::AgeCompliance));
    EXPECT_EQ(service->GetConsents(ConsentType::AdvertisingIdentifier).front().Status(), ConsentStatus::Denied);
}

// ---- consent management ----

TEST_F(ConsentServiceTest, ConsentManagementAppliesOnlyASuccessfulAnswerWithConsents) {
    struct Case {
        const char* name;
        std::string entries;
        Reply reply;
        std::string error;
        std::vector<std::string> events;
    };
    // A failure here comes back in the result alone: the failing cases have no "failed" line, as
    // consent management does not raise AskForConsentFailed. The last two cases end before a view
    // is shown, so their journals are empty.
    for (const Case& c : {
             Case{"answered",
                  Entry(ConsentType::Legal, LegalClass, false),
                  Reply::Consents,
                  "",
                  {"manage Legal", "status Legal A Granted", "status Legal B Denied", "changed Legal"}},
             Case{"failed", Entry(ConsentType::Legal, LegalClass, false), Reply::Error, "closed", {"manage Legal"}},
             Case{"no consents",
                  Entry(ConsentType::Legal, LegalClass, false),
                  Reply::Nothing,
                  "Legal consent management returned invalid result: consents are missing.",
                  {"manage Legal"}},
             Case{"the view's former name",
                  Entry(ConsentType::Legal, "Tests.Privacy.OldLegalView", false),
                  Reply::Consents,
                  "",
                  {"manage Legal", "status Legal A Granted", "status Legal B Denied", "changed Legal"}},
             Case{"no legal view",
                  Entry(ConsentType::AgeCompliance, AgeClass, false),
                  Reply::Consents,
                  "Unable to open consent management: legal consent view is not configured.",
                  {}},
             Case{"not a consent view",
                  Entry(ConsentType::Legal, "Tests.Privacy.NotAView", false),
                  Reply::Consents,
                  "Configuration error. Invalid consent type for view.",
                  {}},
         }) {
        SCOPED_TRACE(c.name);
        Scripts()[LegalName].reply = c.reply;
        Scripts()[LegalName].error = c.error;
        const auto service = Start(c.entries);
        Journal().clear();
        const auto result = Await(service->OpenConsentManagementAsync());
        EXPECT_EQ(result.Error(), c.error);
        EXPECT_EQ(Journal(), c.events);
        // Only a successful answer marks Legal as asked. This differs from AskForConsentAsync,
        // where an error returned by the view marks its types too.
        EXPECT_EQ(service->DidAskForConsent(ConsentType::Legal), c.error.empty());
        Core::ResetForTests();
    }
}

TEST(ConsentTypeText, NamesMembersAndCombinationsAsLogLinesWriteThem) {
    EXPECT_EQ(ToString(ConsentType::None), "None");
    EXPECT_EQ(ToString(ConsentType::All), "All");
    EXPECT_EQ(ToString(ConsentType::Legal | ConsentType::AdvertisingIdentifier), "Legal, AdvertisingIdentifier");
    // The order of the names is fixed and does not follow the operands: AgeCompliance was given
    // first but is written last.
    EXPECT_EQ(ToString(ConsentType::AgeCompliance | ConsentType::Legal), "Legal, AgeCompliance");
    // A value that cannot be written with the member names falls back to its number.
    EXPECT_EQ(ToString(static_cast<ConsentType>(9)), "9");
    EXPECT_EQ(ToString(ConsentContextFlags::NoStrictAgeSignal), "NoStrictAgeSignal");
}

}  // namespace
}  // namespace Vantorin::Privacy
