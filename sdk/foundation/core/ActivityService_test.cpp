// The activity service's entries and exits, the waits for a window, and message dialog contents.

#include "platform/core/Tasks.h"
#include "platform/runtime/TypeRegistry.h"
#include "platform/testing/LogCapture.h"
#include "platform/testing/TestHost.h"
#include "sdk/foundation/core/ActivityService.h"
#include "sdk/foundation/config/Config.h"
#include "sdk/foundation/core/Core.h"
#include "sdk/foundation/core/CoreService.h"
#include "sdk/foundation/core/Exceptions.h"
#include "sdk/foundation/core/FoundationTypes.h"
#include "sdk/foundation/json/JsonParser.h"
#include "sdk/foundation/localization/MessageDialogContent.h"
#include "sdk/foundation/threading/WindowWaits.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace {

using ::Engine::LogType;
using ::Engine::Testing::LogCapture;
using ::testing::ElementsAre;
using Vantorin::ActivityService;
using Vantorin::Core;
using StatePtr = std::shared_ptr<Vantorin::States::IState>;

// While one is in scope, an error passed to Exceptions is thrown to the caller; once it ends, the
// same error lets the code run on. Keep the scope around just the calls meant to throw.
struct ThrowingExceptions {
    ThrowingExceptions() { Vantorin::Exceptions::Initialize(nullptr); }
    ~ThrowingExceptions() { Vantorin::Exceptions::Deinitialize(); }
};

// Records the answers a caller got.
struct Answers {
    std::vector<std::string> got;
    // The callback points back to this object, which must outlive it. Named("exit") answered with
    // false records "exit false", so one list shows both the results and their order.
    Vantorin::IActivityService::Callback Named(std::string name) {
        return [this, name](bool result) { got.push_back(name + (result ? " true" : " false")); };
    }
};

// Never leaves by itself: a test raises exited to play somebody else ending the state.
class FakeState : public Vantorin::States::IState {
public:
    explicit FakeState(std::string id) : id(std::move(id)) {}
    std::string Identifier() const override { return id; }
    ::Engine::Event<StatePtr>& Exited() override { return exited; }

    std::string id;
    ::Engine::Event<StatePtr> exited;
};

// A state machine that only takes notes. EnterState and ExitState record the request and change
// nothing, so a test sets the flags and raises the events itself, in the order it wants to
// examine.
class FakeStates : public Vantorin::CoreService, public virtual Vantorin::States::IStateService {
public:
    // The defaults describe a machine that is up and idle, in which an entry asks for its state
    // immediately.
    bool started = true, shuttingDown = false, switching = false;
    std::vector<std::string> calls;

    void StartUp() override {}
    void ShutDown(std::function<void()> callback) override { callback(); }
    void ProcessBackRequest() override {}
    bool IsStarted() const override { return started; }
    bool IsShuttingDown() const override { return shuttingDown; }
    bool IsSwitchingState() const override { return switching; }
    ::Engine::Event<>& StartSucceeded() override { return startSucceeded; }
    ::Engine::Event<StatePtr, StatePtr>& ActiveStateChanged() override { return activeStateChanged; }
    void EnterState(const std::string& id) override { calls.push_back("enter " + id); }
    void ExitState(const StatePtr& state) override { calls.push_back("exit " + state->Identifier()); }

    ::Engine::Event<> startSucceeded;
    ::Engine::Event<StatePtr, StatePtr> activeStateChanged;

protected:
    void InitializeService() override {}
    void DeinitializeService() override {}
};

// A window whose steps the test finishes by hand.
class FakeWindow : public Vantorin::UI::IActivityWindow {
public:
    // Neither the steps nor Succeed and Fail change these flags. The window still reports itself
    // as not visible after a successful show, and a test that needs another answer sets it.
    bool visible = false, hidden = true, showing = false, hiding = false, showQueued = false, hideQueued = false;
    std::vector<std::string> calls;
    Callback success, failure;

    bool IsVisible() const override { return visible; }
    bool IsHidden() const override { return hidden; }
    bool IsShowing() const override { return showing; }
    bool IsHiding() const override { return hiding; }
    bool IsRegisteredInShowQueue() const override { return showQueued; }
    bool IsRegisteredInHideQueue() const override { return hideQueued; }
    // A call without callbacks is recorded plainly and one with callbacks gets " ..." after it, so
    // "hide now" and "hide now ..." tell an interruption from an exit.
    void Show() override { calls.push_back("show"); }
    void Show(Callback s, Callback f) override { Pending("show", std::move(s), std::move(f)); }
    void ShowWithoutTransition() override { calls.push_back("show now"); }
    void ShowWithoutTransition(Callback s, Callback f) override { Pending("show now", std::move(s), std::move(f)); }
    void Hide() override { calls.push_back("hide"); }
    void Hide(Callback s, Callback f) override { Pending("hide", std::move(s), std::move(f)); }
    void HideWithoutTransition() override { calls.push_back("hide now"); }
    void HideWithoutTransition(Callback s, Callback f) override { Pending("hide now", std::move(s), std::move(f)); }

    // The callback is taken out before it runs, so a step it starts can store a new one in the
    // same place without losing it.
    void Succeed() { std::exchange(success, nullptr)(); }
    void Fail() { std::exchange(failure, nullptr)(); }

private:
    // Only the latest step can be finished: a new one replaces the callbacks of a step still open,
    // which then never get an answer.
    void Pending(const char* step, Callback s, Callback f) {
        calls.push_back(std::string(step) + " ...");
        success = std::move(s);
        failure = std::move(f);
    }
};

class FakeWindows : public Vantorin::CoreService, public virtual Vantorin::UI::IUIService {
public:
    std::shared_ptr<FakeWindow> window = std::make_shared<FakeWindow>();
    std::shared_ptr<Vantorin::UI::IWindow> GetCurrentFocusedWindow() override { return nullptr; }
    void HideCurrentFocusedWindow() override {}
    // The service asks by contract type and the window waits ask by key; both reach the same
    // window, and anything else gives null.
    std::shared_ptr<Vantorin::UI::IWindow> GetWindow(const std::type_info& contract) override {
        return contract == typeid(Vantorin::UI::IActivityWindow) ? window : nullptr;
    }
    std::shared_ptr<Vantorin::UI::IWindow> GetWindow(const std::string& key) override {
        return key == "activity" ? window : nullptr;
    }

protected:
    void InitializeService() override {}
    void DeinitializeService() override {}
};

// Serves as its own system plug-in, so a test raises the touch events directly on this object.
class FakePlugins : public Vantorin::CoreService,
                    public virtual Vantorin::Plugins::IPluginsService,
                    public Vantorin::Plugins::ISystem {
public:
    ::Engine::Event<>& Initialized() override { return initialized; }
    Vantorin::Plugins::ISystem* System() override { return this; }
    Vantorin::Plugins::ITracking* Tracking() override { return nullptr; }
    Vantorin::Plugins::IConfig* Config() override { return nullptr; }
    ::Engine::Event<>& DisableAllTouches() override { return disable; }
    ::Engine::Event<>& EnableAllTouches() override { return enable; }

    ::Engine::Event<> initialized, disable, enable;

protected:
    void InitializeService() override {}
    void DeinitializeService() override {}
};

// Runs a real service against the fakes. A test picks the neighbours through Start, moves the
// state machine with Arrive or its events, finishes window steps by hand, and compares the
// recorded calls, answers and log.
class ActivityTest : public ::testing::Test {
protected:
    void SetUp() override {
        Vantorin::RegisterFoundationTypes();
        Core::ResetForTests();
    }
    void TearDown() override {
        // Some tests deinitialise the service themselves, so it is done here only if still needed,
        // and before Core is reset.
        if (activity_ && activity_->IsInitialized()) activity_->Deinitialize();
        Core::ResetForTests();
    }

    // The service started with these neighbours in place.
    void Start(std::vector<std::shared_ptr<Vantorin::ICoreService>> services) {
        // The neighbours go in first because initialisation looks them up in Core to subscribe.
        Core::SetServices(std::move(services));
        // Shared ownership is required, as the service's handlers reach it through weak_from_this.
        activity_ = std::make_shared<ActivityService>();
        activity_->Initialize();
        // A failed assertion here leaves only this helper, not the test that called it.
        ASSERT_TRUE(activity_->IsInitialized());
    }
    void StartFull() { Start({states_, windows_}); }
    // Entering with a fake state machine: the state machine is asked, then the state arrives.
    void Arrive(const char* previous = "menu") {
        // Raised whether or not the state was asked for. The service ignores it while switching is
        // true, so a test that set the flag clears it first.
        states_->activeStateChanged.Raise(std::make_shared<FakeState>(previous), activityState_);
    }

    std::shared_ptr<ActivityService> activity_;
    std::shared_ptr<FakeStates> states_ = std::make_shared<FakeStates>();
    std::shared_ptr<FakeWindows> windows_ = std::make_shared<FakeWindows>();
    std::shared_ptr<FakeState> activityState_ = std::make_shared<FakeState>("activity");
    FakeWindow& window() { return *windows_->window; }
    Answers answers_;
    LogCapture log_;
};

// With neither state machine nor window service each step ends within the call. The count runs 1,
// 2, 1, 0, and the first exit's answer is held back until the 0.
TEST_F(ActivityTest, PlainFormCountsHoldersAndAnswersAtTheLastExit) {
    Start({});
    activity_->Enter(answers_.Named("enter 1"));
    EXPECT_EQ(log_.Count("Activity cannot show ActivityWindow. Reporting successful show anyways."), 1);
    activity_->Enter(answers_.Named("enter 2"));
    EXPECT_THAT(answers_.got, ElementsAre("enter 1 true", "enter 2 true"));
    EXPECT_TRUE(activity_->IsEntered());

    activity_->Exit(answers_.Named("exit 1"));
    EXPECT_EQ(log_.Count("Activity entered state released. Current entered state is '1'"), 1);
    EXPECT_EQ(answers_.got.size(), 2u);  // waits for the last holder
    log_.Clear();
    activity_->Exit(answers_.Named("exit 2"));
    // No state was ever held, hence the empty name in the message about leaving it.
    EXPECT_THAT(log_.messages(),
                ElementsAre("Activity Exit", "Activity cannot hide ActivityWindow. Reporting successful hide anyways.",
                            "Hide Activity Window Success. Leaving ActivityState ''",
                            "Activity call exit callback with result 'True'"));
    EXPECT_THAT(answers_.got, ElementsAre("enter 1 true", "enter 2 true", "exit 1 true", "exit 2 true"));
    EXPECT_FALSE(activity_->IsEntered());
}

// The count is 0 both times. The throwing release is caught and answers false; without the throw
// the code runs on, finds no holders, and finishes like a normal last exit with true.
TEST_F(ActivityTest, AnExitWithoutHolderFailsWhenTheExceptionRoutineThrowsElseEndsAsTheLast) {
    Start({});
    {
        ThrowingExceptions raising;
        activity_->Exit(answers_.Named("exit"));
    }
    EXPECT_THAT(answers_.got, ElementsAre("exit false"));
    EXPECT_TRUE(log_.Contains(
        LogType::Error,
        "Trying to exit Activity when it was not entered.\n Semaphore exception: Value is 0 when trying to release"));
    activity_->Exit(answers_.Named("logged"));
    EXPECT_THAT(answers_.got, ElementsAre("exit false", "logged true"));
    EXPECT_FALSE(activity_->IsEntered());
}

TEST_F(ActivityTest, EntriesWaitForTheActivityStateAndTheWindow) {
    StartFull();
    activity_->Enter(answers_.Named("first"));
    // The count is 2 while the first entry is still in progress, so this callback is queued with
    // the first. Its false also replaces the transition choice of the first entry.
    activity_->Enter(false, answers_.Named("second"));  // joins the entry in progress
    EXPECT_THAT(states_->calls, ElementsAre("enter activity"));
    EXPECT_TRUE(answers_.got.empty());
    Arrive();
    EXPECT_TRUE(log_.Contains("ActivityState became active over 'menu'"));
    EXPECT_THAT(window().calls, ElementsAre("show now ..."));  // the latest entry asked for no transition
    window().Succeed();
    EXPECT_THAT(answers_.got, ElementsAre("first true", "second true"));

    // This takes the count from 2 to 1 and leaves the window alone; the next exit reaches 0, and
    // its choice of no transition is the one used.
    activity_->Exit();
    activity_->Exit(false, answers_.Named("exit"));
    EXPECT_THAT(window().calls, ElementsAre("show now ...", "hide now ..."));
    window().Succeed();
    EXPECT_TRUE(log_.Contains("Hide Activity Window Success. Leaving ActivityState 'activity'"));
    // The state is left only after the window has reported that it is hidden.
    EXPECT_THAT(states_->calls, ElementsAre("enter activity", "exit activity"));
    EXPECT_THAT(answers_.got, ElementsAre("first true", "second true", "exit true"));
}

// The state has arrived and is held when the show fails, so the service must both answer the entry
// and ask the machine to leave the state.
TEST_F(ActivityTest, AWindowThatFailsToShowAnswersTheEntriesFalseAndLeavesTheState) {
    StartFull();
    activity_->Enter(answers_.Named("enter"));
    Arrive();
    window().Fail();
    EXPECT_TRUE(log_.Contains(
        LogType::Error,
        "Something is interfering with ActivityWindow while Activity is using it. This should never happen!"));
    EXPECT_THAT(answers_.got, ElementsAre("enter false"));
    EXPECT_THAT(states_->calls, ElementsAre("enter activity", "exit activity"));
}

// One entry passes through both waits: not started, then started but still switching, then idle.
// The state is requested once, at the end.
TEST_F(ActivityTest, WaitsForTheStateMachineToStartOrFinishItsTransition) {
    states_->started = false;
    StartFull();
    activity_->Enter(answers_.Named("enter"));
    EXPECT_TRUE(log_.Contains("Activity awaiting for state machine startup."));
    EXPECT_TRUE(states_->calls.empty());
    states_->started = true;
    states_->switching = true;
    // Switching is already true at this point, so the start does not enter the state but hands the
    // entry over to the second wait.
    states_->startSucceeded.Raise();
    EXPECT_TRUE(log_.Contains("Activity awaiting for end of state transition."));
    states_->switching = false;
    // Any state will do here, since the wait is for the end of the transition; the null previous
    // state is allowed as well.
    states_->activeStateChanged.Raise(nullptr, std::make_shared<FakeState>("game"));
    EXPECT_THAT(states_->calls, ElementsAre("enter activity"));
}

TEST_F(ActivityTest, LeavingWhileEnteringStillWaitsAnswersBothSides) {
    // One flag sets up both cases: false gives a machine not started and not switching, true gives
    // one started and in a transition.
    for (bool started : {false, true}) {
        Core::ResetForTests();
        answers_.got.clear();
        states_->started = started;
        states_->switching = started;
        StartFull();
        activity_->Enter(answers_.Named("enter"));
        activity_->Exit(answers_.Named("exit"));
        EXPECT_TRUE(log_.Contains(started ? "Exit Activity during state transition wait"
                                          : "Exit Activity during state during state machine startup wait"));
        // The entry is answered before the exit, and no state is entered or left because the
        // request never reached the machine.
        EXPECT_THAT(answers_.got, ElementsAre("enter false", "exit true"));
        EXPECT_TRUE(states_->calls.empty());
        // Each pass creates a new service on the same fake state machine, so the old one has to
        // give up its subscriptions first.
        activity_->Deinitialize();
    }
}

// The count goes 1, 0, 1 during a single transition. The new entry is answered at once, while the
// first stays unanswered because the activity state has not arrived.
TEST_F(ActivityTest, AnEntryWhileTheLastExitWaitsForATransitionCancelsThatExit) {
    StartFull();
    activity_->Enter(answers_.Named("enter"));
    states_->switching = true;
    activity_->Exit(answers_.Named("exit"));
    EXPECT_TRUE(answers_.got.empty());
    activity_->Enter(answers_.Named("again"));
    EXPECT_THAT(answers_.got, ElementsAre("exit false", "again true"));
    EXPECT_TRUE(activity_->IsEntered());
}

// The exit comes after the state was requested but before it arrived. On arrival the entry is
// answered false and the window is told to hide without ever having been shown.
TEST_F(ActivityTest, AWaitingExitCarriedOutOnArrivalAnswersTheEntryFalseAndClearsItsMark) {
    StartFull();
    activity_->Enter(answers_.Named("enter"));
    states_->switching = true;
    activity_->Exit(answers_.Named("exit"));
    states_->switching = false;
    Arrive();
    // The exit has no answer yet, as it is still waiting for the hide step to finish.
    EXPECT_THAT(answers_.got, ElementsAre("enter false"));
    EXPECT_THAT(window().calls, ElementsAre("hide ..."));
    window().Succeed();
    EXPECT_THAT(answers_.got, ElementsAre("enter false", "exit true"));
    EXPECT_THAT(states_->calls, ElementsAre("enter activity", "exit activity"));

    // The finished exit is not taken for a waiting one: the next entry starts afresh.
    activity_->Enter(answers_.Named("next"));
    // No new answer yet, and a new request for the state: this entry waits for an arrival of its
    // own.
    EXPECT_THAT(answers_.got, ElementsAre("enter false", "exit true"));
    EXPECT_THAT(states_->calls, ElementsAre("enter activity", "exit activity", "enter activity"));
}

// Both stored forms, though they use different field names, must leave the service with an empty
// state key. The entry then fails immediately and does not wait for a state that cannot come.
TEST_F(ActivityTest, AMissingStateKeyAnswersTheEntryFalse) {
    for (const char* stored :
         {R"({"activityConfig": {"activityStateKey": ""}})", R"({"activityConfig": {"activitySubstateKey": ""}})"}) {
        Core::ResetForTests();
        // Has to precede StartFull, because the service reads its configuration node during
        // initialisation.
        Core::SetConfig(std::make_shared<Vantorin::Config>(*Vantorin::JsonParser::ParseJsonToPropertyTree(stored)));
        answers_.got.clear();
        states_->calls.clear();
        StartFull();
        activity_->Enter(answers_.Named("enter"));
        EXPECT_TRUE(log_.Contains(LogType::Error,
                                  "Activity State in activity config is not configured. Check ActivityConfig."));
        EXPECT_THAT(answers_.got, ElementsAre("enter false")) << stored;
        EXPECT_TRUE(states_->calls.empty());
        activity_->Deinitialize();
    }
}

// The holder stays in throughout. The window disappears with the state and returns at the next
// state change, together with a second request for the state, and the caller notices nothing.
TEST_F(ActivityTest, TheStateLeftBySomebodyElseIsResumedAtTheNextStateChange) {
    StartFull();
    activity_->Enter(answers_.Named("enter"));
    Arrive();
    window().Succeed();
    // The service did not ask for this exit, so it counts as an interruption and the window is
    // hidden without a transition.
    activityState_->exited.Raise(activityState_);
    EXPECT_TRUE(log_.Contains("ActivityState exited. It will be resumed once next state is loaded."));
    EXPECT_THAT(window().calls, ElementsAre("show ...", "hide now"));
    // Any next state triggers the return; "shop" is simply where the machine went.
    states_->activeStateChanged.Raise(activityState_, std::make_shared<FakeState>("shop"));
    EXPECT_THAT(window().calls, ElementsAre("show ...", "hide now", "show now"));
    EXPECT_THAT(states_->calls, ElementsAre("enter activity", "enter activity"));
    // Still a single answer, because the return does not start a new entry.
    EXPECT_THAT(answers_.got, ElementsAre("enter true"));
}

// The first arrival finds no entry in progress and leaves the window untouched. After an entry the
// same state is accepted, with a null previous state logged as an empty name.
TEST_F(ActivityTest, AnActivityStateArrivingUnaskedOnlyWarns) {
    StartFull();
    Arrive();
    EXPECT_TRUE(window().calls.empty());
    activity_->Enter();
    log_.Clear();
    states_->activeStateChanged.Raise(nullptr, activityState_);
    EXPECT_TRUE(log_.Contains("ActivityState became active over ''"));
}

// Disabling touches acts as an entry and enabling them as an exit, both without a callback. With
// no state machine or window each takes effect within the raise.
TEST_F(ActivityTest, ThePlugInsTouchEventsEnterAndExit) {
    auto plugins = std::make_shared<FakePlugins>();
    Start({plugins});
    plugins->disable.Raise();
    EXPECT_TRUE(activity_->IsEntered());
    plugins->enable.Raise();
    EXPECT_FALSE(activity_->IsEntered());
    activity_->Deinitialize();
    // A subscription left behind would make this raise count as a new entry.
    plugins->disable.Raise();  // no longer followed
    EXPECT_FALSE(activity_->IsEntered());
}

// The registered type must be assignable to its contract, and Core must hand out the same object
// through its activity slot when it is given as an ordinary service.
TEST_F(ActivityTest, IsDeclaredAsTheConfigurableActivityContract) {
    const auto& registry = ::Engine::TypeRegistry::Instance();
    const auto* type = registry.FindByFullName("Vantorin.ActivityService");
    const auto* contract = registry.FindByFullName("Vantorin.IActivityService");
    ASSERT_NE(type, nullptr);
    ASSERT_NE(contract, nullptr);
    EXPECT_TRUE(contract->IsAssignableFrom(type));
    // The slot takes it like any service in place.
    Start({});
    Core::SetServices({activity_});
    EXPECT_EQ(Core::Activity(), activity_);
}

// ---- window waits ----

TEST(WindowWaits, KeepWaitingWhileTheWindowIsOnItsWay) {
    // The first six fields are copied to the window and the last two are the expected answers,
    // with show before hide.
    struct Case {
        bool visible, hidden, showing, hiding, showQueued, hideQueued, waitsShow, waitsHide;
    };
    // Being on the way counts only until the goal is reached. Rows one and two wait for a show
    // that is running or queued, row three does not because the window is already visible, and row
    // four has nothing under way. The last three rows do the same for hiding.
    for (const auto& c : std::vector<Case>{{false, true, true, false, false, false, true, false},
                                           {false, true, false, false, true, false, true, false},
                                           {true, false, true, false, true, false, false, false},
                                           {false, true, false, false, false, false, false, false},
                                           {true, false, false, true, false, false, false, true},
                                           {true, false, false, false, false, true, false, true},
                                           {false, true, false, true, false, true, false, false}}) {
        auto window = std::make_shared<FakeWindow>();
        window->visible = c.visible, window->hidden = c.hidden, window->showing = c.showing, window->hiding = c.hiding;
        window->showQueued = c.showQueued, window->hideQueued = c.hideQueued;
        Vantorin::UI::WaitForWindowShow show(window);
        Vantorin::UI::WaitForWindowHide hide(window);
        EXPECT_EQ(show.keepWaiting(), c.waitsShow);
        EXPECT_EQ(hide.keepWaiting(), c.waitsHide);
        // The waits themselves ask the window to show and to hide, once each, whatever its flags
        // say.
        EXPECT_THAT(window->calls, ElementsAre("show", "hide"));
    }
}

::Engine::Task<> AwaitShown(std::string key, std::shared_ptr<int> done) {
    // Key and counter are parameters by value, so they live in the coroutine while it is
    // suspended, after the caller's own arguments are gone.
    co_await Vantorin::UI::WaitForWindowShow(key);
    // Reached only when the wait is over, so the counter shows how many waits have ended.
    ++*done;
}

// A missing window must not block the caller: without the service the coroutine runs to its end
// inside the call. With a window it goes on only when the flags change.
TEST(WindowWaits, ByKeyTheWaitFollowsTheWindowAndEndsAtOnceWithoutWindowService) {
    Vantorin::RegisterFoundationTypes();
    ::Engine::Testing::TestHost host;
    Core::ResetForTests();
    Core::SetServices({});
    Vantorin::UI::WaitForWindowShow none("activity");
    EXPECT_EQ(none.window, nullptr);
    EXPECT_FALSE(none.keepWaiting());
    auto done = std::make_shared<int>(0);
    auto finished = AwaitShown("activity", done);
    // No host step was needed, which shows that the wait did not suspend.
    EXPECT_EQ(*done, 1);  // ended at once

    auto windows = std::make_shared<FakeWindows>();
    Core::SetServices({windows});
    windows->window->showing = true;
    auto waiting = AwaitShown("activity", done);
    // The window is still showing during all three steps, so the count stays at the 1 left by the
    // first wait.
    host.Step(3);
    EXPECT_EQ(*done, 1);
    EXPECT_THAT(windows->window->calls, ElementsAre("show"));
    windows->window->showing = false;
    windows->window->visible = true;
    // One step after the window has become visible is enough to resume the coroutine.
    host.Step();
    EXPECT_EQ(*done, 2);
    EXPECT_EQ(Vantorin::UI::WaitForWindowHide("missing").window, nullptr);
    Core::ResetForTests();
}

// ---- message dialog content ----

TEST(MessageDialogContent, LegacyFieldsMoveIntoTheLocalizedTexts) {
    Core::ResetForTests();
    Core::SetServices({});
    Vantorin::UI::PredefinedWindows::MessageDialogContent content;
    content.title = "title.key";
    content.titleParams = {"3", "days"};
    content.text = "";
    content.textParams = {};
    content.buttons = {"ok", "cancel"};
    // One list for two buttons: it belongs to the first by position, and the second must end up
    // without parameters.
    content.buttonParams = {{"now"}};
    content.OnValidate();

    EXPECT_EQ(content.title, "");
    EXPECT_TRUE(content.titleParams.empty());
    EXPECT_EQ(content.titleContent->localizedEntry->localizedStringKey, "title.key");
    ASSERT_EQ(content.titleContent->localizedTextParams->size(), 2u);
    const auto& second = *(*content.titleContent->localizedTextParams)[1];
    // Old parameters are literal text, so "days" is kept as a raw string and not as a key to be
    // looked up.
    EXPECT_FALSE(second.isValueLocalizedStringKey);
    EXPECT_EQ(second.rawString, "days");
    EXPECT_EQ(second.localizedStringKey, "");
    // With no services in place the key itself comes back as the text.
    EXPECT_EQ(content.titleContent->Value(), "title.key");
    EXPECT_EQ(content.textContent->Value(), "");  // an empty key leaves the content as it was

    ASSERT_EQ(content.buttonsContent.size(), 2u);
    EXPECT_EQ(content.buttonsContent[0]->localizedEntry->localizedStringKey, "ok");
    EXPECT_EQ(content.buttonsContent[0]->Parameters(), std::vector<std::string>{"now"});
    EXPECT_EQ(content.buttonsContent[1]->localizedEntry->localizedStringKey, "cancel");
    EXPECT_TRUE(content.buttonsContent[1]->Parameters().empty());
    EXPECT_TRUE(content.buttons.empty());
    EXPECT_TRUE(content.buttonParams.empty());

    std::string key = "k";
    std::vector<std::string> params;
    {
        ThrowingExceptions raising;
        try {
            Vantorin::UI::PredefinedWindows::MessageDialogContent::FillLabelContent(nullptr, key, params);
            // Reached only if the call returns normally, which would mean the null content went
            // unnoticed.
            ADD_FAILURE() << "no argument error";
        } catch (const std::invalid_argument& error) {
            EXPECT_THAT(error.what(), ::testing::HasSubstr("'content'"));
        }
    }
    // The call failed on its argument before the key was emptied, so the caller's text is not
    // lost.
    EXPECT_EQ(key, "k");
    Core::ResetForTests();
}

// An entry of another type shows up as null and is not skipped, so positions in the result still
// match those of the stored parameters.
TEST(MessageDialogContent, LabelContentSeesItsEntriesAsLabelTexts) {
    Vantorin::UI::LabelContent content(std::make_shared<Vantorin::UI::LabelText>(std::string("k")));
    ASSERT_NE(content.labelText(), nullptr);
    EXPECT_TRUE(content.labelText()->isValueLocalizedStringKey);
    content.localizedTextParams->push_back(std::make_shared<Vantorin::UI::LabelText>(std::string("p")));
    content.localizedTextParams->push_back(std::make_shared<Vantorin::Localization::LocalizedEntry>());
    const auto params = content.labelTextParams();
    ASSERT_EQ(params.size(), 2u);
    EXPECT_NE(params[0], nullptr);
    EXPECT_EQ(params[1], nullptr);
}

}  // namespace
