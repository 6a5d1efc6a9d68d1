// The ad source's state announcements, the result texts and the ads configuration: unit defaults, the
// selector lock and migration, selector lookup and creation.
#include "platform/core/Debug.h"
#include "platform/runtime/Exceptions.h"
#include "platform/testing/LogCapture.h"
#include "sdk/ads/AdUnitTypeRegistration.h"
#include "sdk/ads/AdsTestEnvironment.h"
#include "sdk/ads/AdvertisementsConfigNode.h"
#include "sdk/ads/AdvertisementsExtensions.h"
#include "sdk/ads/AdvertisementsService.h"
#include "sdk/ads/PatternSelector.h"
#include "sdk/ads/ScriptedAdProvider.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <map>
#include <stdexcept>
#include <string>
#include <vector>

namespace Ads = Vantorin::Advertisements;
using Ads::AdState;
using Ads::Configuration::AdvertisementsConfigNode;
using Engine::LogType;
using Engine::Testing::LogCapture;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::StartsWith;
using ::testing::EndsWith;

// Named, not anonymous: coroutine frames over these types need linkage.
namespace AdsConfigurationTests {

// The constants serve both as selector names written into the JSON sections and as the values
// expected back. They are plain char pointers, so a concatenation needs a std::string on one side,
// and comparing two of them directly would compare addresses, not text.
constexpr const char* Pattern = Ads::Configuration::PatternSelectorTypeName;
constexpr const char* FirstReady = Ads::Configuration::FirstReadySelectorTypeName;
constexpr const char* CrossPromoFirst = Ads::Configuration::CrossPromoFirstSelectorTypeName;
constexpr const char* CrossPromoLast = Ads::Configuration::CrossPromoLastSelectorTypeName;

// Stands in for cross-promotion's more-games result kind.
class IMoreGamesAdResult : public virtual Ads::IAdResult {};

// Stand in for the controller classes: the unit list only asks whether a class derives AdUnitController<T>.
template <class R>
struct ControllerOver {};
// The concrete class a unit is served by. It adds nothing to its base: the derivation from
// ControllerOver<R>, as registered in ServeUnit, is what makes R an ad unit.
template <class R>
struct ServingController : ControllerOver<R> {};

// Closes the real controller definition over R, with ControllerOver<R> as the C++ type, then
// registers a concrete class on top of it. The ads types and R must both be registered before the
// call. The name has to differ for each unit because it becomes part of the class name: "Banner"
// gives Vantorin.Advertisements.Tests.BannerController.
template <class R>
void ServeUnit(Engine::TypeRegistry::Unit& unit, const std::string& name) {
    const auto* definition = unit.Registry().FindByFullName(Ads::AdUnitControllerTypeName);
    unit.Generic<ControllerOver<R>>(definition, {unit.Registry().Of<R>()}).Abstract();
    unit.Class<ServingController<R>>("Vantorin.Advertisements.Tests." + name + "Controller")
        .template Base<ControllerOver<R>>();
}

// The ad units banner, interstitial, rewarded, app-open and more-games.
void RegisterTestUnits() {
    // Has to come first: the closings made below look up the generic definitions by name, and
    // Detail::Definition throws std::invalid_argument for one that is not registered yet.
    Ads::RegisterAdvertisementsTypes();
    Engine::TypeRegistry::Instance().RegisterAssembly(
        "Vantorin.Advertisements.Tests.Units", [](Engine::TypeRegistry::Unit& unit) {
            // The interface goes in before its closings because Detail::ResultType throws for a
            // result kind the registry does not know. The attribute's text is the adUnitName that
            // the display name test expects for this unit.
            unit.Interface<IMoreGamesAdResult>("Vantorin.Advertisements.Tests.IMoreGamesAdResult")
                .Implements<Ads::IAdResult>()
                .With(Ads::AdUnitNameAttribute("CrossPromoMoreGames"));
            // Contracts before classes: the controller base and the selectors registered by the
            // next call name IAdUnitController<T> and ISelector<T> as the interfaces they
            // implement.
            Ads::RegisterAdUnitContractTypes<IMoreGamesAdResult>(unit);
            Ads::RegisterAdUnitTypes<IMoreGamesAdResult>(unit);
            // These five calls match the five records that the tests expect in a filled node, and
            // they stand in the order in which the display name test lists them.
            ServeUnit<Ads::IBannerAdResult>(unit, "Banner");
            ServeUnit<Ads::IInterstitialAdResult>(unit, "Interstitial");
            ServeUnit<Ads::IRewardedAdResult>(unit, "Rewarded");
            ServeUnit<Ads::IAppOpenAdResult>(unit, "AppOpen");
            ServeUnit<IMoreGamesAdResult>(unit, "MoreGames");
        });
}

// A build without the pattern selector module, for the life of the scope.
class WithoutPatternSelector {
public:
    // Swaps the node's type finder for one that misses a single name and passes the others on to
    // the registry, so the other selectors still resolve. The class itself stays registered, and
    // code that asks the registry directly still finds it. Create the scope before the node is
    // loaded or initialized, since the defaults are chosen then.
    WithoutPatternSelector() {
        previous_ =
            AdvertisementsConfigNode::ReplaceTypeFinder([](std::string_view name) -> AdvertisementsConfigNode::Type {
                // The comparison is by characters, because the left side is a string_view.
                return name == Pattern ? nullptr : Engine::TypeRegistry::Instance().FindByFullName(name);
            });
    }
    // Puts back the finder that was in place before, so nested scopes unwind correctly as long as
    // they end in reverse order.
    ~WithoutPatternSelector() { AdvertisementsConfigNode::ReplaceTypeFinder(std::move(previous_)); }
    // A copy would restore the saved finder a second time when it is destroyed, possibly while
    // another scope is still active.
    WithoutPatternSelector(const WithoutPatternSelector&) = delete;
    WithoutPatternSelector& operator=(const WithoutPatternSelector&) = delete;

private:
    AdvertisementsConfigNode::TypeFinder previous_;
};

// The expected log lines carry this class name in their tag, so renaming it means changing those
// texts too.
class BannerSource : public Ads::Testing::ScriptedAdProvider<Ads::IBannerAdResult, Ads::BannerAdResult> {};

// Every test starts from a started SDK with an empty configuration and the test units registered.
class AdsConfigurationTest : public ::testing::Test {
protected:
    // Runs after the members are constructed, so the environment and the log capture already exist
    // when the types are registered.
    void SetUp() override { RegisterTestUnits(); }

    // The node as the configuration loads it from this section.
    std::shared_ptr<AdvertisementsConfigNode> Loaded(const std::string& section) {
        // The section is pasted in as it stands, so it must be a complete JSON value: "{}" gives
        // {"AdvertisementsConfigNode": {}}. Each call replaces the configuration, and a later
        // ConfigNode() call answers for the newest one.
        environment_.UseConfiguration(R"({"AdvertisementsConfigNode": )" + section + "}");
        return Ads::AdvertisementsExtensions::ConfigNode();
    }
    // Maps each result type name to its selector name. Two records for the same result type would
    // fold into one entry here, the later one winning, so a caller that cares about duplicates has
    // to check the size of adUnitConfigs as well.
    static std::map<std::string, std::string> SelectorsOf(const AdvertisementsConfigNode& node) {
        std::map<std::string, std::string> selectors;
        for (const auto& entry : node.adUnitConfigs) selectors[entry->adUnitResultType] = entry->selectorType;
        return selectors;
    }

    // Declared before the log capture, so it is constructed first and destroyed last: the capture
    // does not see what the environment logs while starting up.
    Ads::Testing::AdsTestEnvironment environment_;
    LogCapture log_;
};

// ---- state announcements ----

using StateEventBaseTest = AdsConfigurationTest;

TEST_F(StateEventBaseTest, EveryStateSetIsAnnouncedAndTheDebugSwitchTellsAnUnchangedOne) {
    for (const bool debug : {false, true}) {
        SCOPED_TRACE(debug ? "debug on" : "debug off");
        Loaded(debug ? R"({"debugProviderStateChanges": true})" : "{}");
        // Drops whatever loading the configuration logged. The debug branch compares the complete
        // list of Log messages, so one leftover line would fail it.
        log_.Clear();
        BannerSource source;
        std::vector<AdState> raised;
        source.StateChanged().Add([&raised](AdState state) { raised.push_back(state); });
        source.SetState(AdState::Preparing);
        // Setting the same state again is deliberate: there is no filtering of unchanged states,
        // so three sets give three announcements, with Preparing twice.
        source.SetState(AdState::Preparing);
        source.SetState(AdState::WillShow);
        EXPECT_THAT(raised, ElementsAre(AdState::Preparing, AdState::Preparing, AdState::WillShow));
        EXPECT_EQ(source.State(), AdState::WillShow);
        if (debug) {
            // Three sets give four lines. The first Preparing logs only its setting line, the
            // repeated one only the warning, and WillShow logs the subscriber count and then its
            // setting line. The single subscriber is the lambda added above, and the trailing
            // spaces are part of the text.
            EXPECT_THAT(log_.messages(LogType::Log),
                        ElementsAre("[Advertisements:BannerSource] SetState -> setting state Preparing ",
                                    "[Advertisements:BannerSource] Warning, state was already Preparing",
                                    "[Advertisements:BannerSource] SetState WillShow subscribers=1",
                                    "[Advertisements:BannerSource] SetState -> setting state WillShow "));
        } else {
            EXPECT_FALSE(log_.Contains("[Advertisements:BannerSource]"));
        }
    }
}

TEST_F(StateEventBaseTest, AHandlerRefusingTheStateIsLoggedAndEndsThatRaiseWhileOtherFailuresReachTheCaller) {
    BannerSource source;
    int laterHandlerCalls = 0;
    bool refuse = true;
    // Captures the flag by reference, so the one handler can first refuse with
    // InvalidOperationException and later fail with an ordinary runtime_error.
    source.StateChanged().Add([&refuse](AdState) {
        if (refuse) throw Engine::InvalidOperationException("not while showing");
        throw std::runtime_error("broken handler");
    });
    source.StateChanged().Add([&laterHandlerCalls](AdState) { ++laterHandlerCalls; });

    EXPECT_NO_THROW(source.SetState(AdState::Ready));
    EXPECT_EQ(source.State(), AdState::Ready);
    // The second handler was added after the refusing one. The exception ends the raise even
    // though SetState swallows it, so handlers further down the list miss this state.
    EXPECT_EQ(laterHandlerCalls, 0);
    EXPECT_TRUE(log_.Contains(LogType::Error, "[Advertisements:BannerSource] Exception captured not while showing"));

    refuse = false;
    // Only the refusal is caught inside SetState; this error leaves it. The new state stands all
    // the same, as the next check shows, so a caller that catches the error must not assume that
    // the old state was kept.
    EXPECT_THROW(source.SetState(AdState::Showing), std::runtime_error);
    EXPECT_EQ(source.State(), AdState::Showing);
    EXPECT_EQ(laterHandlerCalls, 0);
}

TEST_F(StateEventBaseTest, ASilentChangeRaisesNothingAndIsAlwaysLogged) {
    BannerSource source;
    int raised = 0;
    source.StateChanged().Add([&raised](AdState) { ++raised; });
    source.SetStateWithoutNotify(AdState::Hidden);
    EXPECT_EQ(source.State(), AdState::Hidden);
    EXPECT_EQ(raised, 0);
    // Logged although this test does not turn on debugProviderStateChanges. The line also gives
    // the state being left, which for a new source is PreInitialization.
    EXPECT_TRUE(log_.Contains(
        "[Advertisements:BannerSource] : SetState : Hidden: was PreInitialization [silent state change]"));
}

TEST_F(StateEventBaseTest, ResultTextsNameTheRecordAndPrintNullForAMissingProvider) {
    Ads::RewardedAdResult rewarded("level_end");
    EXPECT_FALSE(rewarded.WasSuccess() || rewarded.WasClicked() || rewarded.WasRewarded());
    EXPECT_EQ(rewarded.ProviderType(), nullptr);
    // The text ends in two spaces because the error part is empty; once a description is set, it
    // stands between them. WasRewarded is printed for the rewarded record only, and the
    // constructor's argument does not appear at all.
    EXPECT_EQ(rewarded.ToString(),
              "Result: WasSuccess: False WasRewarded: False Type: RewardedAdResult Provider: null  ");

    Ads::InterstitialAdResult interstitial("day_end");
    EXPECT_EQ(interstitial.ToString(), "Result: WasSuccess: False Type: InterstitialAdResult Provider: null  ");
    interstitial.SetErrorDescription("no fill");
    // Marking the result a success does not clear the error description set before it, so the text
    // below shows both.
    interstitial.SetWasSuccess(true);
    EXPECT_EQ(interstitial.ToString(),
              "Result: WasSuccess: True Type: InterstitialAdResult Provider: null Error: no fill ");
}

// ---- unit defaults, migration and lock ----

TEST_F(AdsConfigurationTest, UnitRecordsGetTheirDefaultSelectorTheLockAndTheNewNames) {
    struct Case {
        const char* rule;
        bool patternSelector;
        const char* section;  // null: a node made without data
        std::map<std::string, std::string> selectors;
        const char* logged;     // a line that must be there, or null
        const char* notLogged;  // a text that must not be
    };
    // An unfinished fragment that stops just inside the quotes of selectorType. Each use appends a
    // selector name and then closes the quote, the record, the list and the section.
    const std::string banner = R"({"adUnitName": "Banner", "adUnitResultType": "IBannerAdResult", "selectorType": ")";
    const std::string firstReadyBanner = R"({"adUnitConfigs": [)" + banner + FirstReady + R"("}]})";
    const std::string crossPromoLastBanner = R"({"adUnitConfigs": [)" + banner + CrossPromoLast + R"("}]})";
    // The one section here that switches locking off. The others leave the key out and rely on
    // locking being on by default.
    const std::string unlockedBanner =
        R"({"enableSelectorLocking": false, "adUnitConfigs": [)" + banner + CrossPromoLast + R"("}]})";
    const std::string ownChoices =
        std::string(R"({"adUnitConfigs": [{"adUnitResultType": "IAppOpenAdResult", "selectorType": ")") +
        CrossPromoLast + R"("}, {"adUnitResultType": "IMoreGamesAdResult", "selectorType": ")" + FirstReady + R"("}]})";
    // Both old names sit on units that are not locked. On a locked unit the lock would put the
    // pattern selector over the migrated name, and the migration could not be seen.
    const std::string legacy =
        R"({"adUnitConfigs": [{"adUnitResultType": "IAppOpenAdResult", "selectorType": "Vantorin.Advertisements.CrossPromoLast`1"},
                                                     {"adUnitResultType": "IMoreGamesAdResult", "selectorType": "Vantorin.Advertisements.CrossPromoFirst`1"}]})";
    // The banner names the selector that is hidden and the interstitial names one that still
    // resolves. The banner therefore ends up empty, while the interstitial keeps its choice, there
    // being no default to reset it to.
    const std::string patternNamed = R"({"adUnitConfigs": [)" + banner + Pattern +
                                     R"("}, {"adUnitResultType": "IInterstitialAdResult", "selectorType": ")" +
                                     CrossPromoLast + R"("}]})";
    const std::string locked =
        std::string(
            "[AdvertisementsConfigNode] Selector for Banner is locked to PatternSelector. Resetting to default ") +
        Pattern + ".";
    const std::string missing = std::string("[AdvertisementsConfigNode] Could not find default selector type ") +
                                Pattern + ". Please make sure Pattern Selector module is included.";

    // The cases hold pointers into the strings above, so those strings must live as long as this
    // table. Each expected map lists all five units, because units that a section leaves out are
    // filled in with their defaults.
    const std::vector<Case> cases = {
        {"a node without data: the pattern selector but for app-open and more-games",
         true,
         nullptr,
         {{"IBannerAdResult", Pattern},
          {"IInterstitialAdResult", Pattern},
          {"IRewardedAdResult", Pattern},
          {"IAppOpenAdResult", FirstReady},
          {"IMoreGamesAdResult", CrossPromoFirst}},
         nullptr,
         "locked"},
        {"first-ready on a locked unit is an old default, reset without a word",
         true,
         firstReadyBanner.c_str(),
         {{"IBannerAdResult", Pattern},
          {"IInterstitialAdResult", Pattern},
          {"IRewardedAdResult", Pattern},
          {"IAppOpenAdResult", FirstReady},
          {"IMoreGamesAdResult", CrossPromoFirst}},
         nullptr,
         "locked"},
        {"another selector on a locked unit is reset with a warning",
         true,
         crossPromoLastBanner.c_str(),
         {{"IBannerAdResult", Pattern},
          {"IInterstitialAdResult", Pattern},
          {"IRewardedAdResult", Pattern},
          {"IAppOpenAdResult", FirstReady},
          {"IMoreGamesAdResult", CrossPromoFirst}},
         locked.c_str(),
         nullptr},
        {"with locking off the unit keeps its selector silently",
         true,
         unlockedBanner.c_str(),
         {{"IBannerAdResult", CrossPromoLast},
          {"IInterstitialAdResult", Pattern},
          {"IRewardedAdResult", Pattern},
          {"IAppOpenAdResult", FirstReady},
          {"IMoreGamesAdResult", CrossPromoFirst}},
         nullptr,
         "Selector for Banner"},
        {"app-open and more-games keep what they name",
         true,
         ownChoices.c_str(),
         {{"IBannerAdResult", Pattern},
          {"IInterstitialAdResult", Pattern},
          {"IRewardedAdResult", Pattern},
          {"IAppOpenAdResult", CrossPromoLast},
          {"IMoreGamesAdResult", FirstReady}},
         nullptr,
         "locked"},
        {"old names move to the selector classes",
         true,
         legacy.c_str(),
         {{"IBannerAdResult", Pattern},
          {"IInterstitialAdResult", Pattern},
          {"IRewardedAdResult", Pattern},
          {"IAppOpenAdResult", CrossPromoLast},
          {"IMoreGamesAdResult", CrossPromoFirst}},
         nullptr,
         nullptr},
        {"without the pattern selector the locked units have none",
         false,
         nullptr,
         {{"IBannerAdResult", ""},
          {"IInterstitialAdResult", ""},
          {"IRewardedAdResult", ""},
          {"IAppOpenAdResult", FirstReady},
          {"IMoreGamesAdResult", CrossPromoFirst}},
         missing.c_str(),
         nullptr},
        {"without the pattern selector a record naming it becomes empty, others stay",
         false,
         patternNamed.c_str(),
         {{"IBannerAdResult", ""},
          {"IInterstitialAdResult", CrossPromoLast},
          {"IRewardedAdResult", ""},
          {"IAppOpenAdResult", FirstReady},
          {"IMoreGamesAdResult", CrossPromoFirst}},
         missing.c_str(),
         "locked"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rule);
        log_.Clear();
        // Must be filled before the node is made, since the selectors are settled during loading.
        // It is destroyed at the end of each pass, so the next case starts with the normal finder
        // again.
        std::optional<WithoutPatternSelector> hidden;
        if (!c.patternSelector) hidden.emplace();
        std::shared_ptr<AdvertisementsConfigNode> node;
        if (c.section) {
            node = Loaded(c.section);
        } else {
            // Construction alone leaves the list empty; InitializeTypes fills it. A loaded node
            // comes back already filled, so the other branch does not make this call.
            node = std::make_shared<AdvertisementsConfigNode>();
            EXPECT_TRUE(node->adUnitConfigs.empty());
            node->InitializeTypes();
        }
        EXPECT_EQ(SelectorsOf(*node), c.selectors);
        // Catches a duplicate record, which the map comparison above would hide. A section with
        // one banner record must gain exactly four more.
        EXPECT_EQ(node->adUnitConfigs.size(), 5u);
        if (c.logged) {
            // Exactly once per node, not once per unit: with the pattern selector hidden, three
            // units can lack their default, yet the missing line appears a single time.
            EXPECT_EQ(log_.Count(c.logged), 1) << log_.Text();
        }
        if (c.notLogged) {
            EXPECT_FALSE(log_.Contains(c.notLogged)) << log_.Text();
        }
    }
}

TEST_F(AdsConfigurationTest, AFilledRecordCarriesTheDisplayNameAndPreparesByItself) {
    AdvertisementsConfigNode node;
    node.InitializeTypes();
    std::vector<std::string> names;
    for (const auto& entry : node.adUnitConfigs) names.push_back(entry->adUnitName);
    EXPECT_THAT(names, ElementsAre("Banner", "Interstitial", "Rewarded", "AppOpen", "CrossPromoMoreGames"));
    const auto banner = node.GetConfigForAdUnit<Ads::IBannerAdResult>();
    EXPECT_TRUE(banner->autoPrepare && banner->autoPrepareOnFinished && banner->autoRetryOnPrepareFailed);

    // Once per node: a record added later is not repaired by a second call.
    node.adUnitConfigs.front()->selectorType = CrossPromoLast;
    // The front record is the locked banner, on which a first call would have reset this selector
    // to the pattern selector. That it stays shows that the second call does nothing to it.
    node.InitializeTypes();
    EXPECT_EQ(node.adUnitConfigs.front()->selectorType, CrossPromoLast);
}

TEST_F(AdsConfigurationTest, AUnitWithoutARecordWorksWithADefaultOneButHasNoSelector) {
    const auto node = Loaded(R"({"adUnitConfigs": [{"adUnitResultType": "ISomethingElse", "selectorType": "x"}]})");
    // Loading keeps the unknown ISomethingElse record and adds the five known units, which makes
    // six. Removing the interstitial leaves the five that are counted below.
    std::erase_if(node->adUnitConfigs,
                  [](const auto& entry) { return entry->adUnitResultType == "IInterstitialAdResult"; });
    const auto record = node->GetConfigForAdUnit<Ads::IInterstitialAdResult>();
    EXPECT_EQ(record->selectorType, Pattern);
    EXPECT_EQ(log_.Count("[AdvertisementsConfigNode] No config found for IInterstitialAdResult, default will be used."),
              1);
    EXPECT_EQ(node->adUnitConfigs.size(), 5u) << "the default record is not added";
    try {
        // Unlike GetConfigForAdUnit, which answers with a default record, the selector lookup
        // needs a stored record and throws without one. The try block is there so that the message
        // can be checked along with the type.
        node->GetSelectorTypeForAdUnit<Ads::IInterstitialAdResult>();
        ADD_FAILURE() << "no error";
    } catch (const std::runtime_error& error) {
        EXPECT_STREQ(
            error.what(),
            "No config found for type Vantorin.Advertisements.IInterstitialAdResult in AdvertisementsConfigNode");
    }
}

// ---- selector lookup ----

TEST_F(AdsConfigurationTest, WithoutThePatternSelectorALockedUnitHasNoSelectorToFind) {
    // Declared before the node, so the finder is already replaced when InitializeTypes picks the
    // defaults.
    WithoutPatternSelector hidden;
    AdvertisementsConfigNode node;
    node.InitializeTypes();
    try {
        // An empty selector on a locked unit is an exception, whereas a name that does not resolve
        // is logged and answered with a fallback or null, as the next test shows.
        node.GetSelectorTypeForAdUnit<Ads::IBannerAdResult>();
        ADD_FAILURE() << "no error";
    } catch (const std::runtime_error& error) {
        EXPECT_THAT(error.what(), StartsWith("PatternSelector not available and no selector type set"));
        EXPECT_THAT(error.what(),
                    EndsWith(" for type Vantorin.Advertisements.IBannerAdResult in AdvertisementsConfigNode"));
    }
    // Only the pattern selector is hidden, so app-open still finds its own default on the same
    // node.
    EXPECT_EQ(node.GetSelectorTypeForAdUnit<Ads::IAppOpenAdResult>()->FullName(), FirstReady);
}

TEST_F(AdsConfigurationTest, ANameThatResolvesToNothingFallsBackToTheDefaultThenToThePatternSelector) {
    struct Case {
        const char* rule;
        bool patternSelector;
        const char* unit;
        const char* expected;  // null: nothing found
        std::string logged;
    };
    const std::string missing =
        "[Advertisements:GetSelectorTypeForAdUnit] Could not find selector type Nowhere.Selector`1";
    const std::vector<Case> cases = {
        {"app-open falls back to first-ready", true, "IAppOpenAdResult", FirstReady,
         missing + ", returning default " + FirstReady},
        {"an unlocked banner falls back to the pattern selector", true, "IBannerAdResult", Pattern,
         missing + ", returning default " + Pattern},
        {"with no default to fall back to, nothing", false, "IBannerAdResult", nullptr,
         missing + " and PatternSelector is not available. Please set a valid selector."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rule);
        log_.Clear();
        std::optional<WithoutPatternSelector> hidden;
        if (!c.patternSelector) hidden.emplace();
        // Locking is off so that the unknown name survives loading. With it on, the banner's
        // selector would be reset to the pattern selector before the lookup could fail.
        const auto node =
            Loaded(std::string(R"({"enableSelectorLocking": false, "adUnitConfigs": [{"adUnitResultType": ")") +
                   c.unit + R"(", "selectorType": "Nowhere.Selector`1"}]})");
        // The unit is known only at run time here, so its type is looked up by name and passed as
        // an argument. The lookup goes to the registry itself and is not affected by the hidden
        // selector.
        const auto* unitType =
            Engine::TypeRegistry::Instance().FindByFullName(std::string("Vantorin.Advertisements.") + c.unit);
        const auto* found = node->GetSelectorTypeForAdUnit(unitType);
        // A null on either side becomes the word "none", so a mismatch prints as readable names
        // and a missing type is never dereferenced.
        EXPECT_EQ(found ? found->FullName() : std::string("none"), c.expected ? c.expected : "none");
        EXPECT_TRUE(log_.Contains(LogType::Error, c.logged)) << log_.Text();
    }
}

TEST_F(AdsConfigurationTest, AMigratedLegacyNameResolvesToItsSelectorWithoutAnError) {
    const auto node = Loaded(
        R"({"adUnitConfigs": [{"adUnitResultType": "IAppOpenAdResult", "selectorType": "Vantorin.Advertisements.CrossPromoLast`1"},
                                                   {"adUnitResultType": "IMoreGamesAdResult", "selectorType": "Vantorin.Advertisements.CrossPromoFirst`1"}]})");
    EXPECT_EQ(node->GetSelectorTypeForAdUnit<Ads::IAppOpenAdResult>()->FullName(), CrossPromoLast);
    EXPECT_EQ(node->GetSelectorTypeForAdUnit<IMoreGamesAdResult>()->FullName(), CrossPromoFirst);
    // This is what proves the migration for more-games: its expected selector is also its default,
    // so the name alone could not tell a migrated record from a fallback. A fallback would have
    // logged an error.
    EXPECT_EQ(log_.Count(LogType::Error), 0) << log_.Text();
}

TEST_F(AdsConfigurationTest, TheServiceMakesTheSelectorTheUnitNamesClosedOverItsKind) {
    environment_.UseConfiguration("{}");  // no ads section: a node without data
    Ads::AdvertisementsService service;
    service.Initialize();
    EXPECT_TRUE(log_.Contains("[AdvertisementsService] No ad unit configurations found, creating defaults"));
    const auto appOpen = service.GetSelector<Ads::IAppOpenAdResult>();
    EXPECT_NE(std::dynamic_pointer_cast<Ads::Selectors::FirstReadySelector<Ads::IAppOpenAdResult>>(appOpen), nullptr);
    // The cast above also succeeds for the cross-promotion selectors, which derive from
    // FirstReadySelector, so this one rules out CrossPromoFirstSelector.
    EXPECT_EQ(std::dynamic_pointer_cast<Ads::Selectors::CrossPromoFirstSelector<Ads::IAppOpenAdResult>>(appOpen),
              nullptr);
    EXPECT_NE(std::dynamic_pointer_cast<Ads::Selectors::CrossPromoFirstSelector<IMoreGamesAdResult>>(
                  service.GetSelector<IMoreGamesAdResult>()),
              nullptr);
    // Compares addresses. The first selector is still held by appOpen, so a new one cannot happen
    // to reuse its memory.
    EXPECT_NE(service.GetSelector<Ads::IAppOpenAdResult>(), appOpen) << "a new selector for every ask";

    // The banner's default is the pattern selector, closed over its kind.
    EXPECT_NE(std::dynamic_pointer_cast<Ads::Selectors::PatternSelector<Ads::IBannerAdResult>>(
                  service.GetSelector<Ads::IBannerAdResult>()),
              nullptr);
}

TEST_F(AdsConfigurationTest, AMediationSourceOfBlanksCountsAsUnset) {
    for (const char* source : {"", "   ", "\t"}) {
        SCOPED_TRACE(std::string("'") + source + "'");
        // A raw tab is not allowed inside a JSON string, so it is written as an escape and becomes
        // a tab again when parsed. For the empty source, the first character is the terminator,
        // and the string passes through unchanged.
        const auto node =
            Loaded(std::string(R"({"mediationProviderSource": ")") + (source[0] == '\t' ? "\\t" : source) + R"("})");
        EXPECT_FALSE(node->HasExplicitMediationProviderSource());
        EXPECT_EQ(node->GetMediationProviderSourceType(), nullptr);
    }
    // Explicit means only that the text is not blank. The name does not have to resolve; that is
    // found out when the type is asked for.
    EXPECT_TRUE(Loaded(R"({"mediationProviderSource": "Nowhere.Source"})")->HasExplicitMediationProviderSource());
    log_.Clear();
    // Asks the node of the configuration loaded just above. A blank source and an unknown one both
    // give null, but the unknown one also logs an error.
    EXPECT_EQ(Ads::AdvertisementsExtensions::ConfigNode()->GetMediationProviderSourceType(), nullptr);
    EXPECT_TRUE(
        log_.Contains(LogType::Error,
                      "[Advertisements:GetMediationProviderSourceType] Could not find mediation provider source "
                      "type Nowhere.Source."));
}

}  // namespace AdsConfigurationTests
