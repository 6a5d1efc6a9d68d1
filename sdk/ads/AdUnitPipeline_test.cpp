// The prepare with time-out, the simple selectors and the controller base (provider discovery and the
// prepare pipeline), with scripted providers and selectors on the fake clock.
#include "platform/core/Time.h"
#include "platform/testing/LogCapture.h"
#include "platform/testing/TestHost.h"
#include "sdk/ads/AdUnitControllerBase.h"
#include "sdk/ads/AdsTestEnvironment.h"
#include "sdk/ads/AdvertisementsExtensions.h"
#include "sdk/ads/CrossPromoFirstSelector.h"
#include "sdk/ads/CrossPromoLastSelector.h"
#include "sdk/ads/FirstReadySelector.h"
#include "sdk/ads/ScriptedAdProvider.h"
#include "sdk/ads/ScriptedSelector.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace Ads = Vantorin::Advertisements;
using Ads::AdState;
using Ads::AdvertisementsExtensions;
using Engine::LogType;
using Engine::Testing::LogCapture;
using Engine::Testing::TestHost;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using namespace Vantorin::Advertisements::Testing;

// Named, not anonymous: coroutine frames over these types need linkage.
namespace AdUnitPipelineTests {

using Interstitial = Ads::IInterstitialAdResult;
using Banner = Ads::IBannerAdResult;
using Source = ScriptedAdProvider<Interstitial, Ads::InterstitialAdResult>;
using Provider = std::shared_ptr<Ads::IAdUnitProvider<Interstitial>>;

// Separate classes exist for their names: the logs print the provider's class, and the tests match
// text such as "provider: PlainSource", so renaming one breaks those expectations. PlainSource and
// OtherSource add no marker of their own and behave alike; two types are there so that a test can
// hold two plain providers that differ in type.
class PlainSource : public Source {};
class OtherSource : public Source {};
// The scripted base decides the role the pipeline sees. Mediation and bidding providers that are
// ready are accepted as they are, while a ready house ad still goes through the placement update,
// so a test has to pick the class by the path it wants to reach.
class MediationSource : public ScriptedMediationProvider<Interstitial, Ads::InterstitialAdResult> {};
class BiddingSource : public ScriptedBiddingProvider<Interstitial, Ads::InterstitialAdResult> {};
class HouseSource : public ScriptedCrossPromoProvider<Interstitial, Ads::InterstitialAdResult> {};
class BannerLoader : public ScriptedAdProvider<Banner, Ads::BannerAdResult> {};

// Banner providers and mediation sources that discovery finds in the registry.
class BannerMediation : public ScriptedMediationProvider<Banner, Ads::BannerAdResult> {};
class BannerBidding : public ScriptedBiddingProvider<Banner, Ads::BannerAdResult> {};
class BannerHouse : public ScriptedCrossPromoProvider<Banner, Ads::BannerAdResult> {};
// Carries the dummy marker but not IMediationProvider. The filter still counts it as a mediation
// provider, so it drops out when a configured source yields no usable provider, even with dummies
// allowed.
class BannerDummy : public ScriptedAdProvider<Banner, Ads::BannerAdResult>, public Ads::IDummyProvider {};
class BannerMediationSource : public Ads::IMediationProviderSource {
public:
    // Compares TypeInfo pointers, so a match needs the very object TypeOf returns for the banner
    // result. For another ad unit it answers null, which discovery reads as "no mediation provider
    // here" and not as an error.
    const Engine::TypeInfo* GetProviderType(const Engine::TypeInfo* adResultType) override {
        return adResultType == Ads::TypeOf<Banner>() ? Ads::TypeOf<BannerMediation>() : nullptr;
    }
};
class SilentMediationSource : public Ads::IMediationProviderSource {
public:
    const Engine::TypeInfo* GetProviderType(const Engine::TypeInfo*) override { return nullptr; }
};
class WrongMediationSource : public Ads::IMediationProviderSource {
public:
    // Hands back a type that is registered but is no ad provider, to reach the "not assignable"
    // branch: discovery has to check what a source returns before it uses it.
    const Engine::TypeInfo* GetProviderType(const Engine::TypeInfo*) override {
        return Ads::TypeOf<Ads::StateEventBase>();
    }
};

// Puts the banner test classes in the type registry, where GetProviders looks for them and where a
// configured source name is resolved. The interstitial sources are left out because the tests
// create those by hand and pass them to Initialize.
void RegisterTestProviders() {
    Ads::RegisterAdvertisementsTypes();
    Engine::TypeRegistry::Instance().RegisterAssembly(
        "Vantorin.Advertisements.Tests.Providers", [](Engine::TypeRegistry::Unit& unit) {
            using Contract = Ads::IAdUnitProvider<Banner>;
            // The order of these registrations matters: the discovery test expects the providers
            // as BannerMediation, BannerBidding, BannerHouse, BannerDummy, the same order as here.
            // The interfaces listed in Implements must agree with the C++ bases, since the filter
            // decides by the registered type.
            unit.Class<BannerMediation>("Vantorin.Advertisements.Tests.BannerMediation")
                .Base<Ads::StateEventBase>()
                .Implements<Contract, Ads::IMediationProvider>();
            unit.Class<BannerBidding>("Vantorin.Advertisements.Tests.BannerBidding")
                .Base<Ads::StateEventBase>()
                .Implements<Contract, Ads::IBiddingProvider>();
            unit.Class<BannerHouse>("Vantorin.Advertisements.Tests.BannerHouse")
                .Base<Ads::StateEventBase>()
                .Implements<Contract, Ads::ICrossPromoProvider, Ads::IPlacementAwareAdProvider>();
            unit.Class<BannerDummy>("Vantorin.Advertisements.Tests.BannerDummy")
                .Base<Ads::StateEventBase>()
                .Implements<Contract, Ads::IDummyProvider>();
            // The full names of the three sources are repeated as text in the
            // mediationProviderSource setting of the discovery tests. A change here without one
            // there turns those rows into the "could not be resolved" case.
            unit.Class<BannerMediationSource>("Vantorin.Advertisements.Tests.BannerMediationSource")
                .Implements<Ads::IMediationProviderSource>();
            unit.Class<SilentMediationSource>("Vantorin.Advertisements.Tests.SilentMediationSource")
                .Implements<Ads::IMediationProviderSource>();
            unit.Class<WrongMediationSource>("Vantorin.Advertisements.Tests.WrongMediationSource")
                .Implements<Ads::IMediationProviderSource>();
        });
}

// The base with the rest of a controller stubbed: it records the states it is told and opens up what
// the pipeline tests drive.
template <class T, class Record>
class TestController : public Ads::AdUnitControllerBase<T> {
public:
    using Base = Ads::AdUnitControllerBase<T>;
    using typename Base::Provider;
    using PrepareCallback = typename Ads::IAdUnitController<T>::PrepareCallback;
    using ResultCallback = typename Ads::IAdUnitController<T>::ResultCallback;

    // Holds each state passed to StateChangedHandler, in order and with repeats. This is not the
    // same as State(): a unit without providers reports PrepareFailed here while State() stays
    // Default, so tests check the two separately.
    std::vector<AdState> reported;

    using Base::DelayedPrepare;
    using Base::GetProviders;
    using Base::isCurrentlyShowing;
    using Base::LifecycleCancellationToken;
    using Base::prepareOnFinished;
    using Base::prepareOnInitialize;
    using Base::PrepareInternal;
    using Base::prepareResultCallback;
    using Base::retryPrepareOnFailed;
    using Base::SendPrepareCallback;

    // The stubs below make the class concrete; the tests start work through PrepareInternal,
    // DelayedPrepare or Initialize. IsReady answers false whatever the providers do, so a
    // readiness check that yields true for this controller must have looked at its providers.
    bool IsReady() const override { return false; }
    bool IsShowing() const override { return false; }
    void Prepare(const std::string&) override {}
    void Prepare() override {}
    void Prepare(PrepareCallback, const std::string&) override {}
    void Prepare(PrepareCallback) override {}
    void Show(const std::string&) override {}
    void Show(const std::string&, const std::string&) override {}
    void Show() override {}
    void Show(ResultCallback, const std::string&) override {}
    void Show(ResultCallback, const std::string&, const std::string&) override {}
    void Show(ResultCallback) override {}
    // Six accessors return the same event object, so a handler added through one is added for the
    // others too. Tests that care which state was reached should read reported instead.
    Engine::Event<>& Ready() override { return unused_; }
    Engine::Event<>& PrepareFailed() override { return unused_; }
    Engine::Event<>& WillShow() override { return unused_; }
    Engine::Event<>& Showing() override { return unused_; }
    Engine::Event<>& ShowFailed() override { return unused_; }
    Engine::Event<>& Clicked() override { return unused_; }
    Engine::Event<const T&>& Finished() override { return finished_; }

protected:
    // The explicit this-> is required: currentPlacement sits in a base class that depends on T,
    // and an unqualified name would not be looked up there.
    std::shared_ptr<T> GetDefaultResult() override { return std::make_shared<Record>(this->currentPlacement); }
    void StateChangedHandler(AdState newState) override { reported.push_back(newState); }
    void HandleFinish(std::shared_ptr<T>) override {}
    void HandleShowFailed(std::string) override {}

private:
    Engine::Event<> unused_;
    Engine::Event<const T&> finished_;
};
// Plain classes over the template give the controller a short class name, which the log prefixes
// contain, as in "[Advertisements:InterstitialTestController:PrepareInternal]".
class InterstitialTestController : public TestController<Interstitial, Ads::InterstitialAdResult> {};
class BannerTestController : public TestController<Banner, Ads::BannerAdResult> {};

// Every test starts on a fresh fake clock with an empty configuration.
class AdsPipelineTest : public ::testing::Test {
protected:
    // The fixture's members are built before SetUp runs, so the host, the environment and the log
    // capture are already in place when the types are registered. Registration is repeated for
    // each test.
    void SetUp() override { RegisterTestProviders(); }

    // Steps frames until the task is done (at most about 15 s of real time).
    template <class R>
    void Finish(const Engine::Task<R>& task, const std::function<void(double elapsed)>& eachFrame = nullptr) {
        // The clock is read when Finish is entered, not when the task was started. The seconds
        // given to eachFrame and the value left in elapsed_ match the task's own duration when
        // Finish is called straight after the call that made the task, with no frames stepped in
        // between.
        const double start = Engine::Time::realtimeSinceStartupAsDouble();
        host_.StepUntil(
            [&] {
                // The callback is skipped once the task has ended, so a script cannot touch the
                // provider after the answer and disturb the counts checked next.
                if (eachFrame && !task.IsCompleted()) eachFrame(Engine::Time::realtimeSinceStartupAsDouble() - start);
                return task.IsCompleted();
            },
            1000);
        elapsed_ = Engine::Time::realtimeSinceStartupAsDouble() - start;
        // ASSERT_TRUE compiles only in a function that returns void, so the measured time leaves
        // through elapsed_. A failure here ends Finish, not the test that called it.
        ASSERT_TRUE(task.IsCompleted());
    }

    // Members are torn down in reverse order, so the host outlives the environment and the log
    // capture.
    TestHost host_;
    Ads::Testing::AdsTestEnvironment environment_;
    LogCapture log_;
    double elapsed_ = 0;
};

// ---- prepare with time-out ----

using PrepareOrTimeoutTest = AdsPipelineTest;

// Each row builds its own provider, starts one prepare, plays its script frame by frame and then
// checks five things: the answer, when it came, how often Prepare was called, what was logged, and
// that no handler remains on the provider. A new way for the wait to end belongs here as a row.
TEST_F(PrepareOrTimeoutTest, AnswersByTheProvidersStateWithinTheTimeOutAndAlwaysLetsGoOfTheProvider) {
    struct Case {
        const char* rule;
        // A factory and not a finished provider, so the provider is created inside the loop, after
        // the log has been cleared, and its counters start from zero for the row.
        std::function<std::shared_ptr<Source>()> make;
        std::optional<std::int64_t> timeoutMs;  // none: the configured 10000 ms
        // Called every frame with the real seconds since the call, until it answers.
        std::function<void(Source&, Engine::CancellationTokenSource&, double)> drive;
        // Means that the task is complete when the call returns, before a single frame is stepped.
        // For such rows seconds is not checked.
        bool answeredAtOnce;
        bool expected;
        double seconds;  // when it answered, when not at once
        int prepares;
        const char* logged;
        const char* notLogged;
    };
    // Loads the provider before the call under test, so it is Ready while its prepares counter is
    // still 0. That is how the rows tell "was already ready" from "became ready inside Prepare",
    // which counts 1.
    auto ready = [](std::shared_ptr<Source> source) {
        source->Load();
        return source;
    };
    // The check for Preparing makes the action run once. With 0.2 and FailLoad, the first frame at
    // or past 0.2 s moves the state to PrepareFailed; the task may need another frame to answer,
    // and on that frame the state no longer matches, so the failure is not raised twice.
    auto after = [](double seconds, std::function<void(Source&)> act) {
        return [seconds, act](Source& source, Engine::CancellationTokenSource&, double now) {
            if (now >= seconds && source.State() == AdState::Preparing) act(source);
        };
    };
    // In the three ready rows, "Calling Prepare" in the log does not mean Prepare ran. Mediation
    // and bidding answer before that line is written. The house ad gets past it so that it can
    // learn the placement, yet its prepares count stays 0 because it is ready already.
    const std::vector<Case> cases = {
        {"a ready mediation provider: true at once, no prepare",
         [&] { return ready(std::make_shared<MediationSource>()); },
         {},
         nullptr,
         true,
         true,
         0,
         0,
         nullptr,
         "Calling Prepare"},
        {"a ready bidding provider: true at once, no prepare",
         [&] { return ready(std::make_shared<BiddingSource>()); },
         {},
         nullptr,
         true,
         true,
         0,
         0,
         nullptr,
         "Calling Prepare"},
        {"a ready cross-promotion provider learns the placement and answers true",
         [&] { return ready(std::make_shared<HouseSource>()); },
         {},
         nullptr,
         true,
         true,
         0,
         0,
         "[Advertisements : PrepareOrTimeout] Calling Prepare on HouseSource with timeout=10000",
         nullptr},
        {"one ready inside Prepare: true at once",
         [] {
             // The state changes while Prepare is still on the stack, so no later event will
             // arrive. The answer has to come from the state after Prepare returns; waiting for an
             // event instead would run into the 10 s time-out.
             auto source = std::make_shared<PlainSource>();
             source->onPrepare = PrepareAnswer::ReadyAtOnce;
             return source;
         },
         {},
         nullptr,
         true,
         true,
         0,
         1,
         "Prepare SUCCESS for IInterstitialAdResult, provider: PlainSource",
         nullptr},
        {"one stuck in Preparing: false after the time-out",
         [] { return std::make_shared<PlainSource>(); },
         {},
         nullptr,
         false,
         false,
         10.0,
         1,
         "[Advertisements:PrepareOrTimeout] Prepare TIMEOUT 10000ms passed for IInterstitialAdResult, provider: "
         "PlainSource (Realtime=",
         nullptr},
        {"one failing after 200 ms: false then, no time-out",
         [] { return std::make_shared<PlainSource>(); },
         {},
         after(0.2, [](Source& s) { s.FailLoad(); }),
         false,
         false,
         0.2,
         1,
         "[Advertisements:PrepareOrTimeout] Prepare FAILED for PlainSource, state:PrepareFailed after",
         "TIMEOUT"},
        {"one ready after a second: true then",
         [] { return std::make_shared<PlainSource>(); },
         {},
         after(1.0, [](Source& s) { s.Load(); }),
         false,
         true,
         1.0,
         1,
         "[Advertisements:PrepareOrTimeout] Prepare SUCCESS for IInterstitialAdResult, provider: PlainSource is ready "
         "after",
         nullptr},
        {"one finishing a show instead: false at once",
         [] { return std::make_shared<PlainSource>(); },
         {},
         after(0.5, [](Source& s) { s.SetState(AdState::Finished); }),
         false,
         false,
         0.5,
         1,
         "Prepare FAILED - didn't result with provider PlainSource  being ready, state:Finished, returning null after",
         "TIMEOUT"},
        {"a token cancelled while waiting: false",
         [] { return std::make_shared<PlainSource>(); },
         {},
         [](Source&, Engine::CancellationTokenSource& cancel, double now) {
             // There is no guard on the provider's state here: the provider stays in Preparing,
             // and Cancel is called on each frame from 0.5 s until the task ends. The end must
             // come from the token, which the absence of "TIMEOUT" in the log confirms.
             if (now >= 0.5) cancel.Cancel();
         },
         false,
         false,
         0.5,
         1,
         "[Advertisements : PrepareOrTimeout] Cancellation requested  IInterstitialAdResult, provider: PlainSource "
         "(Realtime=",
         "TIMEOUT"},
        {"a time-out of 0: the answer Prepare gave, at once", [] { return std::make_shared<PlainSource>(); }, 0,
         nullptr, true, false, 0, 1, "Prepare TIMEOUT 0ms passed", nullptr},
        {"a shorter time-out of its own", [] { return std::make_shared<PlainSource>(); }, 2500, nullptr, false, false,
         2.5, 1, "Prepare TIMEOUT 2500ms passed", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rule);
        // Clearing per row keeps the "not logged" checks honest: a "TIMEOUT" or "Calling Prepare"
        // left by an earlier row would otherwise fail this one.
        log_.Clear();
        auto source = c.make();
        Engine::CancellationTokenSource cancel;
        const Provider provider = source;
        // This tests whether a time-out was given, not its value. A row with 0 therefore takes the
        // overload with an explicit time-out and ends at once, while an empty one takes the
        // overload that reads the configured 10000 ms.
        const auto task =
            c.timeoutMs ? AdvertisementsExtensions::PrepareOrTimeout<Interstitial>(provider, "level", *c.timeoutMs,
                                                                                   cancel.Token())
                        : AdvertisementsExtensions::PrepareOrTimeout<Interstitial>(provider, "level", cancel.Token());
        // Must come before Finish, which steps frames: after that, an answer given at once and one
        // given a frame later look the same.
        EXPECT_EQ(task.IsCompleted(), c.answeredAtOnce);
        Finish(task, [&](double now) {
            if (c.drive) c.drive(*source, cancel, now);
        });
        EXPECT_EQ(task.Result(), c.expected);
        if (!c.answeredAtOnce) {
            // Answers arrive on frame boundaries, so the time is compared with a margin of 0.05 s.
            // At about 15 ms a frame that is roughly three frames: a time-out of 2.5 s may be seen
            // at up to 2.55 s.
            EXPECT_NEAR(elapsed_, c.seconds, 0.05);
        }
        EXPECT_EQ(source->prepares, c.prepares);
        // A provider lives on after the call and is prepared again and again, so a handler left
        // behind would pile up with each prepare. The check covers the ready, failed, timed-out
        // and cancelled endings alike.
        EXPECT_EQ(source->StateChanged().Count(), 0u) << "the handler stays attached";
        if (c.logged) {
            EXPECT_TRUE(log_.Contains(c.logged)) << log_.Text();
        }
        if (c.notLogged) {
            EXPECT_FALSE(log_.Contains(c.notLogged)) << log_.Text();
        }
        // The cast gives null for the other sources, so this applies to the house ad row alone.
        // Its placement must be passed on exactly once, even though Prepare is not called.
        if (auto* house = dynamic_cast<HouseSource*>(source.get())) {
            EXPECT_THAT(house->updatedPlacements, ElementsAre("level"));
        }
    }
}

// Guards against continuing the waiter inside the provider's own event. If that happened, the
// caller's code would run, and could change or prepare the provider again, while the provider is
// still going through its handlers.
TEST_F(PrepareOrTimeoutTest, TheWaiterGoesOnOnlyAfterTheProvidersRaiseHasReturned) {
    auto source = std::make_shared<PlainSource>();
    const auto task = AdvertisementsExtensions::PrepareOrTimeout<Interstitial>(source, "level", {});
    bool answeredInsideRaise = false;
    // Added after PrepareOrTimeout has attached its own handler, and it notes whether the task is
    // already complete while the raise is still in progress.
    source->StateChanged().Add([&](AdState) { answeredInsideRaise = task.IsCompleted(); });
    source->Load();
    EXPECT_FALSE(answeredInsideRaise);
    // Load has returned and the task is still open; it takes one frame to complete. Tests that
    // load a provider by hand therefore step the host before they read the result.
    EXPECT_FALSE(task.IsCompleted());
    host_.Step();
    ASSERT_TRUE(task.IsCompleted());
    EXPECT_TRUE(task.Result());
}

TEST_F(PrepareOrTimeoutTest, ABannerAlreadyLoadingIsNotAskedAgainAndAReadinessTestGoesByType) {
    auto banner = std::make_shared<BannerLoader>();
    // The state is set directly and Prepare is not called, so prepares stays 0 unless the code
    // under test asks for a load. The call must attach to the load in progress and answer when
    // that one ends.
    banner->SetState(AdState::Preparing);
    const auto task = AdvertisementsExtensions::PrepareOrTimeout<Banner>(banner, "bottom", {});
    host_.Step(5);
    banner->Load();
    Finish(task);
    EXPECT_TRUE(task.Result());
    EXPECT_EQ(banner->prepares, 0);

    // A configured time-out of its own, and a token cancelled before the call.
    environment_.UseConfiguration(R"({"AdvertisementsConfigNode": {"timeoutPrepareAfterMs": 300}})");
    auto slow = std::make_shared<PlainSource>();
    const auto timed = AdvertisementsExtensions::PrepareOrTimeout<Interstitial>(slow, "level", {});
    Finish(timed);
    // The 300 ms come from the configuration set just above, which shows that the default is read
    // at the call and not kept from an earlier one.
    EXPECT_NEAR(elapsed_, 0.3, 0.05);
    Engine::CancellationTokenSource cancelled;
    cancelled.Cancel();
    // A token that is cancelled beforehand ends the call before Prepare: the task is complete with
    // false, and prepares keeps the 1 from the timed call above.
    const auto refused = AdvertisementsExtensions::PrepareOrTimeout<Interstitial>(slow, "level", cancelled.Token());
    EXPECT_TRUE(refused.IsCompleted() && !refused.Result());
    EXPECT_EQ(slow->prepares, 1);
}

// ---- simple selectors ----

using SelectorTest = AdsPipelineTest;

TEST_F(SelectorTest, AnEmptyListGivesNoneAndOnlyTheCrossPromoLastSelectorSaysItFellBack) {
    Ads::Selectors::FirstReadySelector<Interstitial> firstReady;
    Ads::Selectors::CrossPromoFirstSelector<Interstitial> crossPromoFirst;
    Ads::Selectors::CrossPromoLastSelector<Interstitial> crossPromoLast;
    for (Ads::ISelector<Interstitial>* selector :
         std::vector<Ads::ISelector<Interstitial>*>{&firstReady, &crossPromoFirst, &crossPromoLast}) {
        // The arguments are the candidates, the placement, whether the choice must be immediate,
        // and the token. With no candidates a selector has to end with null; it may not wait or
        // fault.
        const auto task = selector->SelectProvider({}, "level", false, {});
        Finish(task);
        EXPECT_EQ(task.Result(), nullptr);
    }
    // Compares the whole log after all three selectors have run, so a line from either of the
    // other two would fail here as well.
    EXPECT_THAT(log_.messages(),
                ElementsAre("[Advertisements:CrossPromoLastSelector] Mediation provider was not ready, falling back."));
}

// The loading provider stands first in the list in both halves, to show that readiness counts and
// not position. It must not be asked to prepare while another candidate is ready.
TEST_F(SelectorTest, FirstReadyTakesAReadyPlainProviderAsItIsAndConfirmsAReadyHouseAd) {
    auto loading = std::make_shared<PlainSource>();
    loading->SetState(AdState::Preparing);
    auto mediation = std::make_shared<MediationSource>();
    mediation->Load();
    Ads::Selectors::FirstReadySelector<Interstitial> selector;
    const auto plain = selector.SelectProvider({loading, mediation}, "level", false, {});
    // Checked without stepping a frame: taking a provider that is ready involves no wait.
    ASSERT_TRUE(plain.IsCompleted());
    EXPECT_EQ(plain.Result(), mediation);
    EXPECT_EQ(loading->prepares + mediation->prepares, 0);

    auto house = std::make_shared<HouseSource>();
    house->Load();
    // The third argument asks for an immediate choice, which reaches PrepareOrTimeout as a
    // time-out of 0. The ready house ad still passes through that call, because that is where it
    // learns the placement.
    const auto confirmed = selector.SelectProvider({loading, house}, "level", true, {});
    Finish(confirmed);
    EXPECT_EQ(confirmed.Result(), house);
    EXPECT_TRUE(log_.Contains("Calling Prepare on HouseSource with timeout=0"));
    EXPECT_FALSE(log_.Contains("Calling Prepare on PlainSource"));
}

TEST_F(SelectorTest, WithNothingReadyTheFirstToFinishPreparingWinsWhereverItStands) {
    auto first = std::make_shared<PlainSource>();
    auto second = std::make_shared<OtherSource>();
    Ads::Selectors::FirstReadySelector<Interstitial> selector;
    const auto task = selector.SelectProvider({first, second}, "level", false, {});
    // After a few frames both providers have been asked, so the prepares run side by side. If they
    // ran one after the other, second would stay at 0 until first had used up its 10 s.
    host_.Step(3);
    EXPECT_EQ(first->prepares, 1);
    EXPECT_EQ(second->prepares, 1);
    second->Load();
    Finish(task);
    EXPECT_EQ(task.Result(), second);
    // The loser's prepare is not cancelled: it waits out its own time-out.
    EXPECT_EQ(first->StateChanged().Count(), 1u);
    // Just past the configured 10000 ms, counted from the start of the prepare. The loser's wait
    // then ends by itself and takes its handler off, which brings the count from 1 to 0.
    host_.StepSeconds(10.1f);
    EXPECT_EQ(first->StateChanged().Count(), 0u);

    // Every prepare failing gives none.
    auto failing = std::make_shared<PlainSource>();
    failing->onPrepare = PrepareAnswer::FailAtOnce;
    const auto none = selector.SelectProvider({failing}, "level", false, {});
    Finish(none);
    EXPECT_EQ(none.Result(), nullptr);
}

TEST_F(SelectorTest, CrossPromoFirstFallsBackWithTheHouseAdTakingPartAgain) {
    // Mediation stands first in the list, yet the house ad is tried alone before it. The house ad
    // fails at once, the fallback is logged, and a second round asks both providers.
    auto mediation = std::make_shared<MediationSource>();
    auto house = std::make_shared<HouseSource>();
    house->onPrepare = PrepareAnswer::FailAtOnce;
    Ads::Selectors::CrossPromoFirstSelector<Interstitial> selector;
    const auto task = selector.SelectProvider({mediation, house}, "level", false, {});
    // Mediation is in Preparing only after the fallback round has asked it, so the state check
    // holds the load back until then and also keeps it from being repeated.
    Finish(task, [&](double now) {
        if (now > 0.5 && mediation->State() == AdState::Preparing) mediation->Load();
    });
    EXPECT_EQ(task.Result(), mediation);
    EXPECT_EQ(log_.Count("[Advertisements:CrossPromoFirstSelector] CrossPromo provider was not ready, falling back."),
              1);
    EXPECT_EQ(house->prepares, 2) << "first on its own, then with the others";

    // A house ad that gets ready is chosen before the others are asked.
    auto willing = std::make_shared<HouseSource>();
    // Mediation is still ready from the first half, but a house ad that has yet to load is waited
    // for and chosen. The preference outranks readiness.
    const auto chosen = selector.SelectProvider({mediation, willing}, "level", false, {});
    host_.Step();
    willing->Load();
    Finish(chosen);
    EXPECT_EQ(chosen.Result(), willing);
}

TEST_F(SelectorTest, CrossPromoLastTriesTheOtherProviderFirstAndTheHouseAdNext) {
    auto house = std::make_shared<HouseSource>();
    Ads::Selectors::CrossPromoLastSelector<Interstitial> selector;
    // With no other provider in the list, the first stage has nothing to wait for: within one
    // frame the fallback is logged and the house ad is asked, instead of a full time-out passing
    // first.
    const auto onlyHouse = selector.SelectProvider({house}, "level", false, {});
    host_.Step();
    EXPECT_EQ(log_.Count("[Advertisements:CrossPromoLastSelector] Mediation provider was not ready, falling back."), 1);
    EXPECT_EQ(house->prepares, 1);
    house->Load();
    Finish(onlyHouse);
    EXPECT_EQ(onlyHouse.Result(), house);

    auto mediation = std::make_shared<MediationSource>();
    mediation->onPrepare = PrepareAnswer::ReadyAtOnce;
    auto idleHouse = std::make_shared<HouseSource>();
    // The house ad comes first in the list and must still be left alone: its count of 0 shows that
    // it is not prepared in advance while the other provider is tried.
    const auto task = selector.SelectProvider({idleHouse, mediation}, "level", false, {});
    Finish(task);
    EXPECT_EQ(task.Result(), mediation);
    EXPECT_EQ(idleHouse->prepares, 0);
}

// ---- provider discovery ----

TEST_F(AdsPipelineTest, FilterProviderTypesFollowsTheMediationSourceAndTheDummySwitch) {
    using Base = Ads::AdUnitControllerBase<Banner>;
    // The types are passed in by hand, so these rows test the filter alone, without the registry
    // search or the creation of providers. The order is kept in the result, because kept is
    // compared element by element.
    const std::vector<const Engine::TypeInfo*> types = {Ads::TypeOf<BannerMediation>(), Ads::TypeOf<BannerBidding>(),
                                                        Ads::TypeOf<BannerHouse>(), Ads::TypeOf<BannerDummy>()};
    struct Case {
        const char* rule;
        const char* source;
        bool dummies;
        std::vector<std::string> kept;
        LogType logType;
        std::string logged;  // empty: nothing at all logged
    };
    const std::string tail = " Only non-mediation providers will be loaded.";
    // Bidding and house providers survive in each row; what changes is the mediation provider and
    // the dummy. A source that is set but gives nothing usable does not fall back to loading all
    // mediation providers, and in the "Nowhere.Source" row the dummy goes too, although dummies
    // are allowed there.
    const std::vector<Case> cases = {
        {"no source: every mediation provider, as before",
         "",
         false,
         {"BannerMediation", "BannerBidding", "BannerHouse"},
         LogType::Log,
         "[Advertisements:GetProviders] No mediation provider source configured for IBannerAdResult; using legacy "
         "implicit mediation provider loading."},
        {"a source of blanks is no source",
         "   ",
         false,
         {"BannerMediation", "BannerBidding", "BannerHouse"},
         LogType::Log,
         "legacy implicit"},
        {"dummies when allowed",
         "",
         true,
         {"BannerMediation", "BannerBidding", "BannerHouse", "BannerDummy"},
         LogType::Log,
         "legacy implicit"},
        {"the source's provider for the unit",
         "Vantorin.Advertisements.Tests.BannerMediationSource",
         false,
         {"BannerMediation", "BannerBidding", "BannerHouse"},
         LogType::Log,
         ""},
        {"a source with none for the unit",
         "Vantorin.Advertisements.Tests.SilentMediationSource",
         false,
         {"BannerBidding", "BannerHouse"},
         LogType::Warning,
         "[Advertisements:GetProviders] Mediation provider source "
         "'Vantorin.Advertisements.Tests.SilentMediationSource' does not provide a "
         "mediation provider for IBannerAdResult." +
             tail},
        {"a source that resolves to nothing",
         "Nowhere.Source",
         true,
         {"BannerBidding", "BannerHouse"},
         LogType::Error,
         "[Advertisements:GetProviders] Mediation provider source 'Nowhere.Source' could not be resolved for "
         "IBannerAdResult." +
             tail},
        {"a source naming no provider class",
         "Vantorin.Advertisements.Tests.WrongMediationSource",
         false,
         {"BannerBidding", "BannerHouse"},
         LogType::Error,
         "[Advertisements:GetProviders] Provider type 'Vantorin.Advertisements.StateEventBase' returned by mediation "
         "source "
         "'Vantorin.Advertisements.Tests.WrongMediationSource' is not assignable to "
         "Vantorin.Advertisements.IAdUnitProvider`1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rule);
        environment_.UseConfiguration(std::string(R"({"AdvertisementsConfigNode": {"mediationProviderSource": ")") +
                                      c.source + R"("}})");
        const auto node = AdvertisementsExtensions::ConfigNode();
        // Cleared after the configuration has been set and read, so what remains is the filter's
        // own output. The row with an empty logged text relies on this, since it accepts no line
        // at all.
        log_.Clear();
        std::vector<std::string> kept;
        for (const auto* type : Base::FilterProviderTypes(types, node.get(), Ads::TypeOf<Banner>(),
                                                          Ads::TypeOf<Ads::IAdUnitProvider<Banner>>(), c.dummies))
            kept.push_back(type->Name());
        EXPECT_EQ(kept, c.kept);
        if (c.logged.empty()) {
            EXPECT_TRUE(log_.lines().empty()) << log_.Text();
        } else {
            EXPECT_TRUE(log_.Contains(c.logType, c.logged)) << log_.Text();
        }
    }
    // The dummy counts as mediation without having that interface, and the house ad does not. This
    // is what makes the filter treat the two differently when a source fails.
    EXPECT_TRUE(Base::IsMediationProviderType(Ads::TypeOf<BannerDummy>()));
    EXPECT_FALSE(Base::IsMediationProviderType(Ads::TypeOf<BannerHouse>()));
}

TEST_F(AdsPipelineTest, DiscoveryMakesAndInitialisesEveryAllowedProviderAndReadsTheUnitsFlags) {
    // The flags are mixed on purpose: two are the opposite of the default true, and one agrees
    // with it. A reader that ignored the entry for IBannerAdResult would leave all three true and
    // fail below.
    environment_.UseConfiguration(R"({"AdvertisementsConfigNode": {"useDummyProvidersOnDevice": true, "adUnitConfigs": [
        {"adUnitResultType": "IBannerAdResult", "autoPrepare": false, "autoPrepareOnFinished": true, "autoRetryOnPrepareFailed": false}]}})");
    auto controller = std::make_shared<BannerTestController>();
    // GetProviders does more than return a list: it creates the providers, initialises each one
    // once, and sets the three prepare flags on the controller from the unit's entry. The flags
    // are therefore meaningful only after this call.
    auto found = controller->GetProviders();
    std::vector<std::string> names;
    for (const auto& provider : found) {
        names.push_back(Ads::ClassNameOf(provider.get()));
        using BannerSource = ScriptedAdProvider<Banner, Ads::BannerAdResult>;
        EXPECT_EQ(dynamic_cast<BannerSource&>(*provider).initializes, 1);
    }
    EXPECT_THAT(names, ElementsAre("BannerMediation", "BannerBidding", "BannerHouse", "BannerDummy"));
    EXPECT_FALSE(controller->prepareOnInitialize);
    EXPECT_TRUE(controller->prepareOnFinished);
    EXPECT_FALSE(controller->retryPrepareOnFailed);

    // The second configuration has no unit entries and no dummy switch. On the same controller the
    // flags must go back to true and not keep the false values read before, and both BannerDummy
    // and BannerMediation drop out.
    environment_.UseConfiguration(
        R"({"AdvertisementsConfigNode": {"mediationProviderSource": "Vantorin.Advertisements.Tests.SilentMediationSource"}})");
    names.clear();
    for (const auto& provider : controller->GetProviders()) names.push_back(Ads::ClassNameOf(provider.get()));
    EXPECT_THAT(names, ElementsAre("BannerBidding", "BannerHouse"));
    EXPECT_TRUE(controller->prepareOnInitialize && controller->prepareOnFinished && controller->retryPrepareOnFailed);
}

TEST_F(AdsPipelineTest, AReadinessTestByInterfaceIgnoresDerivationWhileOneByClassHonoursIt) {
    auto controller = std::make_shared<BannerTestController>();
    auto mediation = std::make_shared<BannerMediation>();
    // A null selector is enough here: the providers are stored all the same, and the readiness
    // check needs nothing else.
    controller->Initialize({std::make_shared<BannerHouse>(), mediation}, nullptr);
    struct Case {
        const char* rule;
        const Engine::TypeInfo* type;
        bool includeDerivedTypes;
        bool expected;
    };
    // With mediation as the one ready provider, StateEventBase gives false without derived types
    // and true with them. An interface matches in either case, since no object can be exactly an
    // interface. The last row fails because the house ad has that interface but is not ready.
    const std::vector<Case> cases = {
        {"an interface, derived or not", Ads::TypeOf<Ads::IMediationProvider>(), false, true},
        {"the exact class", Ads::TypeOf<BannerMediation>(), false, true},
        {"a base class only with derived types", Ads::TypeOf<Ads::StateEventBase>(), false, false},
        {"a base class with derived types", Ads::TypeOf<Ads::StateEventBase>(), true, true},
        {"an interface no ready provider has", Ads::TypeOf<Ads::ICrossPromoProvider>(), true, false},
    };
    mediation->Load();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rule);
        EXPECT_EQ(AdvertisementsExtensions::IsProviderReady<Banner>(controller.get(), c.type, c.includeDerivedTypes),
                  c.expected);
    }
    // The same exact-class query gave true before this call, so the answer follows the provider's
    // present state and is not remembered.
    mediation->FailLoad();
    EXPECT_FALSE(
        AdvertisementsExtensions::IsProviderReady<Banner>(controller.get(), Ads::TypeOf<BannerMediation>(), false));
    EXPECT_FALSE(AdvertisementsExtensions::IsProviderReady<Banner>(nullptr, Ads::TypeOf<BannerMediation>(), false));
}

// ---- prepare pipeline ----

class ControllerTest : public AdsPipelineTest {
protected:
    // Uses whatever controller_ and selector_ hold at the time, so a test that needs fresh ones,
    // or flags such as prepareOnInitialize, must set them before calling this.
    void Start(std::vector<Provider> providers) { controller_->Initialize(std::move(providers), selector_); }

    std::shared_ptr<InterstitialTestController> controller_ = std::make_shared<InterstitialTestController>();
    // Without a mode set, the selector records each call and leaves its answer open until the test
    // sets it through calls[i].answer. This lets a test choose the order in which overlapping
    // prepares finish.
    std::shared_ptr<ScriptedSelector<Interstitial>> selector_ = std::make_shared<ScriptedSelector<Interstitial>>();
};

// Having no providers is an ordinary outcome and not an error: the task succeeds, the failure is
// reported through the handler, and the selector is not consulted.
TEST_F(ControllerTest, AUnitWithoutProvidersReportsPrepareFailedAndStaysDefault) {
    Start({});
    const auto task = controller_->PrepareInternal("level", false);
    EXPECT_TRUE(task.IsCompletedSuccessfully());
    EXPECT_THAT(controller_->reported, ElementsAre(AdState::PrepareFailed));
    EXPECT_EQ(controller_->State(), AdState::Default);
    EXPECT_TRUE(log_.Contains("[Advertisements:InterstitialTestController:PrepareInternal] No providers were found."));
    EXPECT_TRUE(selector_->calls.empty());
}

TEST_F(ControllerTest, OfTwoPreparesBackToBackOnlyTheNewerSetsTheCurrentProvider) {
    auto older = std::make_shared<PlainSource>();
    auto newer = std::make_shared<OtherSource>();
    // Both are ready beforehand, so once the selector has answered, the controller has nothing to
    // wait for and the outcome depends on the order of the answers alone.
    older->Load();
    newer->Load();
    Start({older, newer});
    const auto first = controller_->PrepareInternal("level", false);
    const auto second = controller_->PrepareInternal("level", false);
    ASSERT_EQ(selector_->calls.size(), 2u);
    // Starting the second prepare cancels the first one's token during the call itself, before a
    // frame passes.
    EXPECT_TRUE(selector_->calls[0].token.IsCancellationRequested());
    selector_->calls[1].answer.TrySetResult(newer);
    Finish(second);
    // The late answer must change nothing. Without the check for staleness the older provider
    // would replace the newer one, and its state events would be passed on to the controller.
    selector_->calls[0].answer.TrySetResult(older);
    Finish(first);
    EXPECT_EQ(controller_->CurrentProvider(), newer);
    EXPECT_EQ(controller_->State(), AdState::Ready);
    // Both runs report that they start, but only the newer reports an end. A second Ready here
    // would mean that the overtaken run had got through.
    EXPECT_THAT(controller_->reported, ElementsAre(AdState::Preparing, AdState::Preparing, AdState::Ready));
    // The overtaken selection ends with none once its token is cancelled.
    EXPECT_TRUE(
        log_.Contains("[Advertisements:InterstitialTestController:PrepareInternal] Ignoring stale prepare result from "
                      "provider null."));
    // The controller listens to its current provider alone. One handler on the newer and none on
    // the older also shows that neither prepare left its own wait attached.
    EXPECT_EQ(newer->StateChanged().Count(), 1u);
    EXPECT_EQ(older->StateChanged().Count(), 0u);

    // The current provider's states reach the controller.
    newer->SetState(AdState::Showing);
    EXPECT_EQ(controller_->reported.back(), AdState::Showing);
}

TEST_F(ControllerTest, AProviderThatDoesNotGetReadyLeavesTheWorkingCopyAndTheSelectorIsAskedAgain) {
    for (const bool lastGetsReady : {false, true}) {
        SCOPED_TRACE(lastGetsReady ? "the last one gets ready" : "none gets ready");
        // Each round needs a new controller and selector, because reported and calls grow and are
        // compared in full.
        controller_ = std::make_shared<InterstitialTestController>();
        selector_ = std::make_shared<ScriptedSelector<Interstitial>>();
        selector_->mode = ScriptedSelector<Interstitial>::Answer::FirstCandidate;
        auto failing = std::make_shared<PlainSource>();
        failing->onPrepare = PrepareAnswer::FailAtOnce;
        auto last = std::make_shared<OtherSource>();
        last->onPrepare = lastGetsReady ? PrepareAnswer::ReadyAtOnce : PrepareAnswer::FailAtOnce;
        Start({failing, last});
        const auto task = controller_->PrepareInternal("level", false);
        Finish(task);
        ASSERT_EQ(selector_->calls.size(), 2u);
        EXPECT_EQ(selector_->calls[0].candidates, (std::vector<Provider>{failing, last}));
        // The failed provider is taken out of the list used for this prepare, so the selector,
        // which here picks the first candidate, cannot return it again and the loop must come to
        // an end. Providers() still holds both, which lets the next prepare try the failed one
        // again.
        EXPECT_EQ(selector_->calls[1].candidates, (std::vector<Provider>{last}));
        EXPECT_EQ(controller_->Providers().size(), 2u);
        if (lastGetsReady) {
            EXPECT_EQ(controller_->CurrentProvider(), last);
            EXPECT_THAT(controller_->reported, ElementsAre(AdState::Preparing, AdState::Ready));
        } else {
            EXPECT_EQ(controller_->CurrentProvider(), nullptr);
            EXPECT_THAT(controller_->reported, ElementsAre(AdState::Preparing, AdState::PrepareFailed));
            EXPECT_TRUE(
                log_.Contains("[Advertisements:InterstitialTestController:PrepareInternal] Selector ScriptedSelector`1 "
                              "returned null after"));
        }
    }
}

// An exception from a selector is caught and treated as if it had returned null: the task
// succeeds, and the unit reports PrepareFailed as after any unsuccessful prepare. A missing
// selector is handled differently and does fault the task.
TEST_F(ControllerTest, AThrowingSelectorIsLoggedAndTakenAsNoProvider) {
    selector_->mode = ScriptedSelector<Interstitial>::Answer::Throw;
    Start({std::make_shared<PlainSource>()});
    const auto task = controller_->PrepareInternal("level", false);
    Finish(task);
    EXPECT_TRUE(task.IsCompletedSuccessfully());
    EXPECT_TRUE(log_.Contains(
        LogType::Error,
        "[Advertisements:InterstitialTestController] SelectProvider on ScriptedSelector`1 threw an exception "
        "scripted selector failure"));
    EXPECT_THAT(controller_->reported, ElementsAre(AdState::Preparing, AdState::PrepareFailed));
}

TEST_F(ControllerTest, WithoutASelectorAPrepareFailsItsTaskForTheCallerToLogAndNothingBreaks) {
    controller_->prepareOnInitialize = true;
    controller_->Initialize({std::make_shared<PlainSource>()}, nullptr);
    EXPECT_TRUE(log_.Contains(
        LogType::Error,
        "[Advertisements:InterstitialTestController:Initialize] Selector returned from service was null."));
    // A frame is stepped so that an automatic prepare that had been put off would show up before
    // the check.
    host_.Step();
    EXPECT_TRUE(controller_->reported.empty()) << "no automatic prepare without a selector";

    const auto task = controller_->PrepareInternal("level", false);
    Finish(task);
    EXPECT_TRUE(task.IsFaulted());
    EXPECT_NE(task.Exception(), nullptr);
    // Called directly, PrepareInternal leaves the exception in its task. DelayedPrepare returns
    // nothing to look at, so it has to catch the exception and log it, or the failure would go
    // unseen.
    controller_->DelayedPrepare("level", false);
    host_.Step();
    EXPECT_TRUE(
        log_.Contains(LogType::Error,
                      "[Advertisements:DelayedPrepare] Exception [Advertisements:InterstitialTestController] Cannot "
                      "prepare: the unit has no selector.)."))
        << log_.Text();
    EXPECT_EQ(controller_->CurrentProvider(), nullptr);
}

TEST_F(ControllerTest, DeinitializeCancelsTheRunningPrepareAndTheNextWorkingLifeHasAFreshToken) {
    auto source = std::make_shared<PlainSource>();
    source->Load();
    Start({source});
    // Taken before Deinitialize, because the controller gives out a new token for its next life.
    // This copy must turn cancelled, while the one read after the restart must not be.
    const auto lifecycle = controller_->LifecycleCancellationToken();
    const auto task = controller_->PrepareInternal("level", false);
    ASSERT_EQ(selector_->calls.size(), 1u);
    controller_->Deinitialize();
    EXPECT_TRUE(selector_->calls[0].token.IsCancellationRequested());
    EXPECT_TRUE(lifecycle.IsCancellationRequested());
    EXPECT_TRUE(controller_->Providers().empty());
    EXPECT_EQ(source->deinitializes, 1);
    EXPECT_FALSE(controller_->prepareOnFinished);

    // An answer that arrives after Deinitialize must not bring the unit back: the ready provider
    // is offered, yet CurrentProvider stays null.
    selector_->calls[0].answer.TrySetResult(source);
    Finish(task);
    EXPECT_EQ(controller_->CurrentProvider(), nullptr);
    EXPECT_TRUE(log_.Contains("Ignoring stale prepare result from provider null."));

    // The same controller and provider are started again, so Deinitialize must leave both fit for
    // reuse. A lifecycle token still cancelled from before would stop the prepares of the new life
    // at once.
    Start({source});
    EXPECT_FALSE(controller_->LifecycleCancellationToken().IsCancellationRequested());
    EXPECT_TRUE(selector_->calls.size() == 1u) << "supplied providers do not prepare by themselves";
}

TEST_F(ControllerTest, AnAutomaticFirstPrepareUsesTheInitialPlacementAndAShowBlocksAPrepare) {
    auto source = std::make_shared<PlainSource>();
    source->Load();
    // Set before Start, since Initialize reads the flag and calls the selector before it returns;
    // no frame is needed for the first call to appear.
    controller_->prepareOnInitialize = true;
    Start({source});
    ASSERT_EQ(selector_->calls.size(), 1u);
    EXPECT_EQ(selector_->calls[0].placement, "initialPlacement");
    EXPECT_FALSE(selector_->calls[0].immediate);
    selector_->calls[0].answer.TrySetResult(source);
    host_.Step(2);
    EXPECT_EQ(controller_->CurrentProvider(), source);

    // While an ad is showing, a prepare must not swap the provider under it. The call ends at
    // once, and the count of selector calls stays at 1.
    controller_->isCurrentlyShowing = true;
    const auto skipped = controller_->PrepareInternal("level", false);
    EXPECT_TRUE(skipped.IsCompleted());
    EXPECT_EQ(selector_->calls.size(), 1u);
    EXPECT_TRUE(
        log_.Contains("[Advertisements:InterstitialTestController:PrepareInternal] PrepareInternal called while ad is "
                      "showing or pending, "
                      "skipping provider switch (provider=PlainSource)."));

    // An immediate prepare for a show reports no state of its own.
    controller_->isCurrentlyShowing = false;
    // From here the selector answers by itself, so the immediate prepare below can run to its end
    // without the test setting an answer.
    selector_->mode = ScriptedSelector<Interstitial>::Answer::FirstCandidate;
    const auto reportedBefore = controller_->reported.size();
    Finish(controller_->PrepareInternal("level", true));
    EXPECT_EQ(controller_->reported.size(), reportedBefore);
    EXPECT_EQ(controller_->CurrentProvider(), source);
}

TEST_F(ControllerTest, SendPrepareCallbackAnswersTheRequestOnceAndAvailabilityEveryTime) {
    std::vector<bool> answers, availability;
    controller_->AvailabilityChanged().Add([&availability](bool available) { availability.push_back(available); });
    controller_->prepareResultCallback = [&answers](bool ready) { answers.push_back(ready); };
    // Works on a controller that was not initialised. The stored callback is used up by the first
    // call, so the false that follows reaches the availability listeners but not the request,
    // which would otherwise be answered twice.
    controller_->SendPrepareCallback(true);
    controller_->SendPrepareCallback(false);
    EXPECT_THAT(answers, ElementsAre(true));
    EXPECT_THAT(availability, ElementsAre(true, false));
}

}  // namespace AdUnitPipelineTests
