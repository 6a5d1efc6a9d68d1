// Asynchronous members and event handlers of objects that are destroyed while they wait.
// The sanitizer build turns any resume into a freed object into a failure here.

#include "platform/core/Event.h"
#include "platform/core/SceneBehaviour.h"
#include "platform/core/SceneObject.h"
#include "platform/core/TaskCompletionSource.h"
#include "platform/core/Tasks.h"
#include "platform/testing/TempFolder.h"
#include "platform/testing/TestHost.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

using namespace Engine;
using Engine::Testing::LogCapture;
using Engine::Testing::TestHost;

namespace {

// NameOf indexes its table with these values and the first test counts from 0 to WhenAll. A new
// kind therefore goes before WhenAll, with its name at the same place in the table; placed after
// WhenAll it would never be tested.
enum class WaitKind {
    NextFrame,
    ScaledSeconds,
    RealSeconds,
    Condition,
    EndOfFrame,
    CompletionSource,
    OtherMemberTask,
    WhenAll
};

// Counts its destruction, so a test sees the coroutine frame go.
struct FrameLocal {
    int* destroyed;
    ~FrameLocal() { ++*destroyed; }
};

// Lives in the test and not in the component, so the counts can still be read and written once the
// Waiter has been freed.
struct Probe {
    int framesDestroyed = 0;
    int predicateCalls = 0;
    int resumed = 0;
};

class Waiter : public SceneBehaviour {
public:
    int value = 0;
    Probe* probe = nullptr;

    // Runs one kind of wait and then writes to the object. CompletionSource, OtherMemberTask and
    // WhenAll use the source; the other kinds ignore it.
    Task<> WaitThenWrite(WaitKind kind, TaskCompletionSource<> source) {
        // Takes the address of the test's counter up front, so the destructor does not go through
        // this, which may be freed by the time the frame is destroyed.
        FrameLocal local{&probe->framesDestroyed};
        // Reads both probe and value through this, so a poll after the destruction would touch
        // freed memory as well as raise the count. Since value starts at 0 and nothing lifts it
        // above 100, the condition wait cannot end by itself.
        std::function<bool()> ready = [this] {
            ++probe->predicateCalls;
            return value > 100;
        };
        switch (kind) {
            case WaitKind::NextFrame: co_await Tasks::NextFrame(); break;
            case WaitKind::ScaledSeconds: co_await Tasks::WaitScaledSeconds(1); break;
            case WaitKind::RealSeconds: co_await Tasks::WaitRealSeconds(1); break;
            case WaitKind::Condition: co_await Tasks::WaitUntilTrue(ready); break;
            case WaitKind::EndOfFrame: co_await Tasks::EndOfFrame(); break;
            case WaitKind::CompletionSource: co_await source.Task(); break;
            case WaitKind::OtherMemberTask: {
                // Two frames are suspended here, this one and Inner's, and both have to go with
                // the object. On a live object value would run from 0 to 1 in Inner, to 2 with its
                // result and to 3 after the switch.
                int inner = co_await Inner(source);
                value += inner;
                break;
            }
            case WaitKind::WhenAll: {
                Task<> a = Tasks::WaitScaledSeconds(1);
                // One half is a timer and the other the source, so a source that has already
                // completed still leaves this wait pending for the rest of the second.
                std::vector<Task<>> both{a, source.Task()};
                co_await Tasks::WhenAll(both);
                break;
            }
        }
        // Reached only when the wait resumed. The write to the object is what the sanitizer
        // catches, and the count is what a plain build can check.
        ++value;
        ++probe->resumed;
    }

    Task<int> Inner(TaskCompletionSource<> source) {
        FrameLocal local{&probe->framesDestroyed};
        co_await source.Task();
        ++value;
        ++probe->resumed;
        co_return 1;
    }

    // Destroys its own object before its first wait: the wait must not resume it either.
    Task<> DestroyOwnObjectThenWait() {
        FrameLocal local{&probe->framesDestroyed};
        // Frees this while the coroutine is still running. From here to the wait only the frame's
        // own locals may be used, and local qualifies because it holds its own pointer to the
        // counter.
        Object::DestroyAtOnce(&sceneObject());
        co_await Tasks::NextFrame();
        ++value;
        ++probe->resumed;
    }

    // Two waits in a row let the test destroy the object in either: first half a second of real
    // time, then the source.
    Routine RoutineThenWrite(TaskCompletionSource<> source) {
        FrameLocal local{&probe->framesDestroyed};
        co_await Tasks::WaitRealSeconds(0.5);
        co_await source.Task();
        ++value;
        ++probe->resumed;
    }
};

// What an outside awaiter of the member task sees.
Task<> AwaitOutcome(Task<> task, std::string* outcome) {
    // Cancellation has a handler of its own ahead of the general one, so a test can tell it from a
    // failure, which leaves its message instead. An outcome that stays empty means the awaiter was
    // never resumed.
    try {
        co_await task;
        *outcome = "succeeded";
    } catch (const OperationCanceledException&) {
        *outcome = "canceled";
    } catch (const std::exception& e) {
        *outcome = e.what();
    }
}

// There is no range check: the table must have an entry for each WaitKind, in the order of the
// enum.
const char* NameOf(WaitKind kind) {
    static const char* names[] = {"next frame",   "scaled seconds",    "real seconds",      "condition",
                                  "end of frame", "completion source", "other member task", "when all"};
    return names[static_cast<int>(kind)];
}

}  // namespace

// Runs each kind of wait twice. In one run the object goes while the source is still open, in the
// other after the source has completed but before the queued resume has run. For kinds that do not
// use the source, the second run only shows that completing it changes nothing.
TEST(BoundMembers, DestroyedWhileWaitingIsNeverResumedAndItsAwaitersSeeACancellation) {
    for (int k = 0; k <= static_cast<int>(WaitKind::WhenAll); ++k) {
        const auto kind = static_cast<WaitKind>(k);
        for (const bool dispatched : {false, true}) {
            SCOPED_TRACE(std::string(NameOf(kind)) + (dispatched ? ", completion already dispatched" : ""));
            TestHost host;
            Probe probe;
            TaskCompletionSource<> source;
            auto& go = host.CreateObject("waiter");
            auto& waiter = go.AddComponent<Waiter>();
            waiter.probe = &probe;
            // A handle taken while the object is alive. It must read as empty after the
            // destruction, whereas the plain references go and waiter may not be used any more.
            Ref<Waiter> before(waiter);
            Task<> task = waiter.WaitThenWrite(kind, source);
            std::string outcome;
            AwaitOutcome(task, &outcome).Forget();
            // Waits for longer than a frame are destroyed after they were tested once.
            if (kind != WaitKind::NextFrame && kind != WaitKind::EndOfFrame) host.Step(1, 0.1f);
            // Makes sure the destruction hits a coroutine that is really waiting; a task that had
            // already finished would make the checks below meaningless.
            ASSERT_FALSE(task.IsCompleted());
            // Only the condition wait polls, so this is 0 for the other kinds. Comparing with it
            // later shows that no poll happened after the destruction.
            const int predicateCallsBefore = probe.predicateCalls;

            // The source's completion is queued for the next Update when the object goes.
            if (dispatched) source.SetResult();
            Object::DestroyAtOnce(&go);
            EXPECT_FALSE(before);
            // WaitThenWrite and Inner each have a FrameLocal, so the nested wait counts two
            // frames.
            const int expectedFrames = kind == WaitKind::OtherMemberTask ? 2 : 1;
            // With nothing dispatched, the frames must already be gone when DestroyAtOnce returns,
            // and completing the source afterwards must find nobody to resume. In the dispatched
            // runs the queued completion may still hold a frame, so the count is checked only
            // after the steps below.
            if (!dispatched) {
                EXPECT_EQ(probe.framesDestroyed, expectedFrames);
                source.SetResult();
            }

            // Thirty frames of 0.1 seconds make 3 seconds, well past the one-second waits, so a
            // wait that survived the object would have ended by now.
            host.Step(30, 0.1f);
            EXPECT_EQ(probe.resumed, 0);
            EXPECT_EQ(probe.framesDestroyed, expectedFrames);
            EXPECT_EQ(probe.predicateCalls, predicateCallsBefore);
            EXPECT_TRUE(task.IsCanceled());
            EXPECT_EQ(outcome, "canceled");
            // The cancelled waits must also leave the scheduler's list, not just stay silent in
            // it.
            EXPECT_EQ(TaskScheduler::PendingWaitCount(), 0u);
        }
    }
}

// Two objects start the same one-second wait and one is destroyed the deferred way. They share a
// probe, so its counts are sums over both.
TEST(BoundMembers, DeferredDestroyEndsTheWaitAtTheEndOfTheFrameAndLiveObjectsResumeAsUsual) {
    TestHost host;
    Probe probe;
    // Passed only because the signature asks for a source; a scaled-seconds wait does not look at
    // it.
    TaskCompletionSource<> never;
    auto& kept = host.CreateObject("kept").AddComponent<Waiter>();
    auto& gone = host.CreateObject("gone").AddComponent<Waiter>();
    kept.probe = gone.probe = &probe;
    Task<> keptTask = kept.WaitThenWrite(WaitKind::ScaledSeconds, never);
    Task<> goneTask = gone.WaitThenWrite(WaitKind::ScaledSeconds, never);
    Object::Destroy(&gone.sceneObject());
    EXPECT_EQ(probe.framesDestroyed, 0);  // still alive until the end of the frame
    host.Step(1, 0.1f);
    // Just the frame of gone: kept is 0.1 seconds into its one-second wait and still holds its
    // own.
    EXPECT_EQ(probe.framesDestroyed, 1);
    // Together with the first step this makes 1.3 seconds, enough for the wait of kept to end.
    host.StepSeconds(1.2f, 0.1f);
    EXPECT_TRUE(keptTask.IsCompletedSuccessfully());
    EXPECT_EQ(kept.value, 1);
    EXPECT_TRUE(goneTask.IsCanceled());
    // One resume in the shared probe, and value above shows that it belongs to kept.
    EXPECT_EQ(probe.resumed, 1);
}

TEST(BoundMembers, AMemberThatDestroysItsOwnObjectEndsAtItsNextWait) {
    TestHost host;
    Probe probe;
    auto& waiter = host.CreateObject("self").AddComponent<Waiter>();
    waiter.probe = &probe;
    // Once the coroutine has reached its wait, waiter refers to a freed object, so the checks
    // below use only the probe and the task.
    Task<> task = waiter.DestroyOwnObjectThenWait();
    host.Step(3);
    EXPECT_EQ(probe.resumed, 0);
    EXPECT_EQ(probe.framesDestroyed, 1);
    EXPECT_TRUE(task.IsCanceled());
}

// Covers the same rule for coroutines run by StartRoutine, once for each of the two waits in
// RoutineThenWrite.
TEST(BoundMembers, ARoutineOfADestroyedBehaviourNeverResumes) {
    for (const bool duringRealtimeWait : {true, false}) {
        SCOPED_TRACE(duringRealtimeWait ? "real-time wait" : "completion source");
        TestHost host;
        Probe probe;
        TaskCompletionSource<> source;
        auto& waiter = host.CreateObject("routine").AddComponent<Waiter>();
        waiter.probe = &probe;
        Ref<Waiter> before(waiter);
        auto handle = waiter.StartRoutine(waiter.RoutineThenWrite(source));
        // One frame of 0.1 seconds leaves the routine inside its 0.5 second wait. Ten frames make
        // a full second, so it has moved on to the source.
        host.Step(duringRealtimeWait ? 1 : 10, 0.1f);
        // Completed before the destruction on purpose. In the second run the resume is already on
        // its way when the object goes, and it must be dropped.
        source.SetResult();
        Object::DestroyAtOnce(&waiter.sceneObject());
        EXPECT_FALSE(before);
        host.Step(10, 0.1f);
        EXPECT_EQ(probe.resumed, 0);
        EXPECT_EQ(probe.framesDestroyed, 1);
        // The handle outlives the behaviour and must report the end as a cancellation, or code
        // waiting on Completion would hang.
        EXPECT_FALSE(handle.IsRunning());
        EXPECT_TRUE(handle.Completion().IsCanceled());
    }
}

namespace {

// Each handler logs the object's name and its own kind, so one log shows which handlers ran and in
// what order.
class Listener : public SceneBehaviour {
public:
    std::vector<std::string>* log = nullptr;
    void OnValue(int v) { log->push_back(name() + " " + std::to_string(v)); }
    void OnValueConst(int v) const { log->push_back(name() + " const " + std::to_string(v)); }
    // Names this as the owner beside the lambda. The event cannot see what a lambda captured, so
    // the owner argument is what lets it skip the handler once the object is gone.
    EventToken Subscribe(Event<int>& event) {
        return event.Add(this, [this](int v) { log->push_back(name() + " lambda " + std::to_string(v)); });
    }
};

}  // namespace

TEST(BoundHandlers, HandlersOfDestroyedObjectsAreSkippedAndDropped) {
    TestHost host;
    std::vector<std::string> log;
    Event<int> event;
    auto make = [&](const char* name) -> Listener& {
        auto& l = host.CreateObject(name).AddComponent<Listener>();
        l.log = &log;
        return l;
    };
    Listener& component = make("component");
    Listener& owner = make("owner");
    Listener& alive = make("alive");
    // Six handlers in all: two members on component, one owner-bound lambda each for owner and
    // alive, one member on alive, and a plain lambda that belongs to no object.
    event.Add(&component, &Listener::OnValue);
    event.Add(&component, &Listener::OnValueConst);
    owner.Subscribe(event);
    alive.Subscribe(event);
    event.Add(&alive, &Listener::OnValue);
    event.Add([&log](int v) { log.push_back("plain " + std::to_string(v)); });
    EXPECT_EQ(event.Count(), 6u);

    Object::DestroyAtOnce(&component.sceneObject());
    Object::Destroy(&owner);  // a component alone, at the end of the frame
    // Needed for the deferred destruction to take effect; component is already gone at this point.
    host.Step();
    event.Raise(1);
    // The survivors run in the order they were added. Three of the six belonged to destroyed
    // objects, which leaves the count of 3 below.
    EXPECT_EQ(log, (std::vector<std::string>{"alive lambda 1", "alive 1", "plain 1"}));
    EXPECT_EQ(event.Count(), 3u);

    // Removing the owner-bound lambda by its token; the member handler stays removable by pair.
    log.clear();
    // A second copy of the lambda, making four handlers. Its token removes just this copy, and the
    // pair removes the member handler, so the first lambda and the plain one remain.
    EventToken token = alive.Subscribe(event);
    EXPECT_TRUE(event.Remove(token));
    EXPECT_TRUE(event.Remove(&alive, &Listener::OnValue));
    event.Raise(2);
    EXPECT_EQ(log, (std::vector<std::string>{"alive lambda 2", "plain 2"}));
}

TEST(BoundHandlers, AnObjectDestroyedByAnEarlierHandlerIsSkippedInTheSameRaise) {
    TestHost host;
    std::vector<std::string> log;
    Event<int> event;
    auto& victim = host.CreateObject("victim").AddComponent<Listener>();
    victim.log = &log;
    // Fetched while victim is alive, since the first handler must not reach the object through a
    // component it is about to free.
    SceneObject* victimObject = &victim.sceneObject();
    // Added first because handlers run in the order they were added; the two handlers of victim
    // come up later in the same raise.
    event.Add([&](int) { Object::DestroyAtOnce(victimObject); });
    event.Add(&victim, &Listener::OnValue);
    victim.Subscribe(event);
    event.Raise(1);
    EXPECT_TRUE(log.empty());
    // Only the destroying handler is left: both handlers of victim were dropped, not merely
    // skipped.
    EXPECT_EQ(event.Count(), 1u);
}

namespace {
class DestroysInUpdate : public SceneBehaviour {
public:
    SceneObject* target = nullptr;

protected:
    void Update() override {
        Object::Destroy(target);
        // Cleared so that the next Update does not pass on a pointer to an object that has been
        // freed since.
        target = nullptr;
    }
};

// Holds a handle and not the object, so it outlives the object and can report that it is gone. A
// pointer or reference parameter would end the coroutine with the object, as a later test shows.
Task<> ReadAtEndOfFrame(Ref<SceneObject> handle, std::vector<std::string>* seen) {
    co_await Tasks::EndOfFrame();
    seen->push_back(handle ? "alive" : "none");
}
}  // namespace

TEST(EndOfFrame, ObjectsDestroyedDuringUpdateReadAsNoneThere) {
    TestHost host;
    std::vector<std::string> seen;
    auto& doomed = host.CreateObject("doomed");
    auto& kept = host.CreateObject("kept");
    auto& destroyer = host.CreateObject("destroyer").AddComponent<DestroysInUpdate>();
    host.Step();
    // Set between two steps, so the destruction falls in the Update of the next one and both
    // end-of-frame waits resume after it.
    destroyer.target = &doomed;
    ReadAtEndOfFrame(Ref<SceneObject>(doomed), &seen).Forget();
    ReadAtEndOfFrame(Ref<SceneObject>(kept), &seen).Forget();
    host.Step();
    EXPECT_EQ(seen, (std::vector<std::string>{"none", "alive"}));
}

// ---- coroutines that reach their object other than as its member ----

namespace {
class Counted : public SceneBehaviour {
public:
    int resumed = 0;
};

// The object by pointer, as a static helper takes it.
Task<> StaticByPointer(Counted* self, TaskCompletionSource<> source) {
    // The count below goes through self, so a resume after the object was freed would be a write
    // to freed memory.
    co_await source.Task();
    ++self->resumed;
}

// The object by reference, after another parameter.
Task<> ObjectSecond(int step, Counted& self, TaskCompletionSource<> source) {
    co_await source.Task();
    self.resumed += step;
}

// A plain helper a behaviour holds by value, with a member coroutine touching its state.
struct Helper {
    int resumed = 0;
    Task<> Wait(TaskCompletionSource<> source) {
        // Here this is the helper, an address inside the component that holds it. The helper is no
        // scene object itself, yet its coroutine has to end when that component goes.
        co_await source.Task();
        ++resumed;
    }
};
class HoldsAHelper : public SceneBehaviour {
public:
    Helper helper;
};
}  // namespace

TEST(BoundMembers, CoroutinesReachingAnObjectByParameterOrThroughAHeldHelperEndWithIt) {
    struct Case {
        const char* form;
        // Adds the component it needs to the given object and returns the task, which must still
        // be waiting on the source.
        std::function<Task<>(SceneObject&, TaskCompletionSource<>)> start;
    } cases[] = {
        {"static coroutine taking the object by pointer",
         [](SceneObject& go, TaskCompletionSource<> s) { return StaticByPointer(&go.AddComponent<Counted>(), s); }},
        {"object not the first parameter",
         [](SceneObject& go, TaskCompletionSource<> s) { return ObjectSecond(1, go.AddComponent<Counted>(), s); }},
        {"capture-free coroutine lambda taking the object",
         [](SceneObject& go, TaskCompletionSource<> s) {
             // It may not capture anything: captures live in the lambda object, which is gone once
             // start returns, while parameters are copied into the coroutine frame and last as
             // long as the wait.
             auto wait = [](Counted* self, TaskCompletionSource<> source) -> Task<> {
                 co_await source.Task();
                 ++self->resumed;
             };
             return wait(&go.AddComponent<Counted>(), s);
         }},
        {"member coroutine of a helper held by a behaviour",
         [](SceneObject& go, TaskCompletionSource<> s) { return go.AddComponent<HoldsAHelper>().helper.Wait(s); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.form);
        TestHost host;
        TaskCompletionSource<> source;
        auto& go = host.CreateObject("owner");
        Task<> task = c.start(go, source);
        host.Step();
        ASSERT_FALSE(task.IsCompleted());
        // The object goes before the source completes, so the completion must not resume anything;
        // each form would otherwise write through a dangling address.
        Object::DestroyAtOnce(&go);
        source.SetResult();
        host.Step(2);
        EXPECT_TRUE(task.IsCanceled());
    }
    // Alive, the same forms run on.
    TestHost host;
    TaskCompletionSource<> source;
    auto& holder = host.CreateObject("holder").AddComponent<HoldsAHelper>();
    auto& counted = host.CreateObject("counted").AddComponent<Counted>();
    // One source with three waiting coroutines. Two of them write to counted, one adding 1 and the
    // other 2, which gives the 3 expected below.
    Task<> a = holder.helper.Wait(source), b = StaticByPointer(&counted, source), d = ObjectSecond(2, counted, source);
    source.SetResult();
    host.Step(2);
    EXPECT_EQ(holder.helper.resumed, 1);
    EXPECT_EQ(counted.resumed, 3);
}

// ---- the source check ----

namespace {
// Runs scripts/check-lifetimes on one file; its report lines.
std::vector<std::string> CheckFile(const std::filesystem::path& file) {
    // The quotes keep a path with spaces together as one argument.
    const std::string command = std::string(TOLLMERE_SOURCE_DIR) + "/scripts/check-lifetimes '" + file.string() + "'";
    std::vector<std::string> lines;
    // If the command cannot be started the result is empty, and both kinds of case in the test
    // below fail on that.
    if (FILE* pipe = popen(command.c_str(), "r")) {
        // fgets keeps the line break, so expected lines end in one too. A line of more than 511
        // characters would arrive as several entries.
        char buffer[512];
        while (fgets(buffer, sizeof buffer, pipe)) lines.emplace_back(buffer);
        pclose(pipe);
    }
    return lines;
}
}  // namespace

TEST(LifetimeCheck, RefusesEveryHandlerThatReachesThisUnboundAndPassesTheOwnerBoundForms) {
    struct Case {
        const char* form;
        const char* code;
        bool refused;
    } cases[] = {
        {"wrapped lambda", "ev.Add(std::function<void()>([this] { ++count; }));", true},
        {"named lambda", "auto handler = [this] { ++count; };\n    ev.Add(handler);", true},
        {"lambda on the next line", "ev.Add(\n        [this] { ++count; });", true},
        {"std::bind with this", "ev.Add(std::bind(&Thing::Bump, this));", true},
        {"bound to another owner", "ev.Add(other, [this] { ++count; });", true},
        {"default capture", "ev.Add([&] { ++count; });", true},
        {"coroutine lambda with captures", "auto run = [this]() -> Task<> { co_return; };", true},
        {"owner-bound lambda", "ev.Add(this, [this] { ++count; });", false},
        {"object and member", "ev.Add(this, &Thing::Bump);", false},
        {"capture-free", "ev.Add([] {});", false},
        {"capturing a handle", "ev.Add([self = Ref<Thing>(*other)] { (void)self; });", false},
    };
    Engine::Testing::TempFolder folder;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.form);
        // Each case overwrites the same file, so a report can only come from the form under test.
        // The code is wrapped in a member function to give this a meaning.
        folder.Write("Form.cpp", std::string("void Thing::Hook() {\n    ") + c.code + "\n}\n");
        const auto report = CheckFile(folder / "Form.cpp");
        if (c.refused) {
            // Stops the test here on an empty report, because front() on an empty vector is
            // undefined.
            ASSERT_FALSE(report.empty());
            EXPECT_NE(report.front().find("Form.cpp:"), std::string::npos) << report.front();
        } else {
            ASSERT_EQ(report.size(), 1u);
            EXPECT_EQ(report.front(), "No unsafe lifetime forms found.\n");
        }
    }
}
