// Frame-stepped routines: their start, waits, stops, nesting and the objects they belong to.
#include "platform/core/Routine.h"

#include "platform/core/Debug.h"
#include "platform/core/FrameHooks.h"
#include "platform/core/TaskCompletionSource.h"
#include "platform/core/TaskScheduler.h"
#include "platform/core/Time.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace Engine;

namespace {

// Clock and scheduler are reset on both sides of a test, so frame numbers start again at 1 and no
// pending wait passes from one test to the next.
class RoutineTest : public ::testing::Test {
protected:
    void SetUp() override {
        Time::Reset();
        TaskScheduler::Reset();
        // The sink captures this fixture, so TearDown must put the previous one back before the
        // fixture is destroyed. Only errors and exceptions are kept, so an empty errors_ does not
        // rule out warnings.
        previousSink_ = Debug::SetSink([this](LogType type, const std::string& m, const Object* context) {
            if (type == LogType::Exception || type == LogType::Error) errors_.push_back({m, context});
        });
    }
    void TearDown() override {
        TaskScheduler::Reset();
        Debug::SetSink(previousSink_);
        Time::Reset();
    }
    // One whole frame: the clock moves first, so waits tested in Update already see the new time,
    // and EndOfFrame closes it. A test that has to act between the two phases makes these calls
    // itself.
    static void Frame(double dt = 0.1) {
        Time::BeginFrame(dt);
        FrameHooks::Run(FramePhase::Update);
        FrameHooks::Run(FramePhase::EndOfFrame);
    }
    static void Frames(int n, double dt = 0.1) {
        for (int i = 0; i < n; ++i) Frame(dt);
    }

    struct Logged {
        std::string message;
        const Object* context;
    };
    std::vector<Logged> errors_;

private:
    Debug::Sink previousSink_;
};

// Placed as a local inside a coroutine, it counts when that coroutine's frame is destroyed,
// whether the body ran to its end, threw or was stopped while suspended.
struct Tracked {
    int* destroyed;
    ~Tracked() { ++*destroyed; }
};

// With frames of 0.1 s the scaled wait begins in frame 1, has 0.2 s behind it after frame 3 and is
// over in frame 4.
Routine Steps(std::vector<std::string>* log) {
    log->push_back("first step");
    co_await Tasks::NextFrame();
    log->push_back("frame " + std::to_string(Time::frameCount()));
    co_await Tasks::WaitScaledSeconds(0.3);
    log->push_back("after 0.3 s at frame " + std::to_string(Time::frameCount()));
}

TEST_F(RoutineTest, FirstStepRunsInStartAndLaterStepsFollowTheFrames) {
    RoutineHost host;
    std::vector<std::string> log;
    auto handle = host.Start(Steps(&log));
    // Nothing has stepped a frame yet, so this entry can only come from Start itself.
    EXPECT_EQ(log, std::vector<std::string>{"first step"});
    EXPECT_TRUE(handle.IsRunning());
    EXPECT_EQ(host.RunningCount(), 1u);
    Frame();
    EXPECT_EQ(log.back(), "frame 1");
    Frames(2);
    EXPECT_EQ(log.size(), 2u);
    Frame();
    EXPECT_EQ(log.back(), "after 0.3 s at frame 4");
    EXPECT_FALSE(handle.IsRunning());
    EXPECT_EQ(host.RunningCount(), 0u);
    EXPECT_TRUE(handle.Completion().IsCompletedSuccessfully());
    // A default-made Routine has no coroutine to run; Start accepts it and answers with an invalid
    // handle.
    EXPECT_FALSE(host.Start(Routine()).IsValid());
}

// One routine per kind of wait; each must be stoppable while suspended there.
Routine WaitsOn(int kind, TaskCompletionSource<> source, int* destroyed, bool* resumed, int* predicateCalls) {
    // Each nesting level has its own Tracked, so a stopped kind from 6 up must count two
    // destructions, the inner routine's and the wrapper's.
    Tracked local{destroyed};
    // Counting the calls shows that a stopped wait is no longer polled, which the false result
    // alone would not reveal.
    std::function<bool()> never = [predicateCalls] {
        ++*predicateCalls;
        return false;
    };
    switch (kind) {
        case 0: co_await Tasks::NextFrame(); break;
        case 1: co_await Tasks::WaitScaledSeconds(1); break;
        case 2: co_await Tasks::WaitRealSeconds(1); break;
        case 3: co_await Tasks::EndOfFrame(); break;
        case 4: co_await Tasks::WaitUntilTrue(never); break;
        case 5: co_await source.Task(); break;
        default: {
            // Kinds 6 to 11 put one routine around kinds 0 to 5: kind 10 awaits an inner kind 4.
            // Stopping the outer one must then reach the wait of the inner one.
            Routine inner = WaitsOn(kind - 6, source, destroyed, resumed, predicateCalls);
            co_await std::move(inner);
            break;
        }
    }
    *resumed = true;
}

TEST_F(RoutineTest, StoppedWhileWaitingNeverResumesAndItsFrameIsGone) {
    for (int kind = 0; kind < 12; ++kind) {
        SCOPED_TRACE("wait kind " + std::to_string(kind));
        // Every kind begins with an empty scheduler, so the pending-wait check below sees only
        // this routine's waits.
        TaskScheduler::Reset();
        TaskCompletionSource<> source;
        int destroyed = 0, predicateCalls = 0;
        bool resumed = false;
        RoutineHost host;
        auto handle = host.Start(WaitsOn(kind, source, &destroyed, &resumed, &predicateCalls));
        // Where the wait allows it, stop in the middle of a later frame, after it was tested.
        const bool midFrame = kind % 6 != 0 && kind % 6 != 3;
        // One whole frame would already finish NextFrame and EndOfFrame (kinds 0, 3, 6 and 9), so
        // those are stopped straight after Start.
        if (midFrame) {
            Frame();
            // The second frame is run by hand only as far as Update, which puts the stop between
            // the two phases; EndOfFrame follows after the checks.
            Time::BeginFrame(0.1);
            FrameHooks::Run(FramePhase::Update);
        }
        source.SetResult();  // its continuation is already queued when the routine stops
        host.Stop(handle);
        // Checked before any further phase runs: Stop destroys the suspended frames within the
        // call, not at some later step.
        EXPECT_EQ(destroyed, kind < 6 ? 1 : 2);
        EXPECT_FALSE(handle.IsRunning());
        EXPECT_TRUE(handle.Completion().IsCanceled());
        EXPECT_EQ(TaskScheduler::PendingWaitCount(), 0u);
        if (midFrame) FrameHooks::Run(FramePhase::EndOfFrame);
        // Twenty frames make 2 s, twice the scaled wait of 1 s, so a timer left behind would have
        // fired by now.
        Frames(20);
        EXPECT_FALSE(resumed);
        // The predicate kinds went through two Update phases before the stop; the twenty frames
        // after it must add no call.
        EXPECT_EQ(predicateCalls, kind % 6 == 4 ? 2 : 0);
        EXPECT_TRUE(errors_.empty());
    }
}

// The failure comes after a suspension, so the exception leaves a step resumed by the frame and
// has to find its way to the awaiting parent.
Routine Child(std::vector<std::string>* log, int* destroyed, bool fail) {
    Tracked local{destroyed};
    log->push_back("child start");
    co_await Tasks::NextFrame();
    if (fail) throw std::runtime_error("child failed");
    log->push_back("child end");
}

Routine Parent(std::vector<std::string>* log, int* destroyed, bool childFails) {
    log->push_back("parent start");
    try {
        // The child runs up to its first suspension inside this expression, and what it throws is
        // rethrown here, where the catch can take it.
        co_await Child(log, destroyed, childFails);
    } catch (const std::runtime_error& e) {
        log->push_back(std::string("caught ") + e.what());
    }
    log->push_back("parent after child at frame " + std::to_string(Time::frameCount()));
    co_await Tasks::NextFrame();
    log->push_back("parent end");
}

TEST_F(RoutineTest, NestedRoutineRunsAsPartOfItsParent) {
    RoutineHost host;
    std::vector<std::string> log;
    int destroyed = 0;
    auto handle = host.Start(Parent(&log, &destroyed, false));
    // Both entries are there before any frame: the child's first step belongs to the parent's
    // first step.
    EXPECT_EQ(log, (std::vector<std::string>{"parent start", "child start"}));
    Frame();
    EXPECT_EQ(log,
              (std::vector<std::string>{"parent start", "child start", "child end", "parent after child at frame 1"}));
    // The child's frame is gone as soon as it has ended, while the parent is still waiting for its
    // next frame.
    EXPECT_EQ(destroyed, 1);
    Frame();
    EXPECT_EQ(log.back(), "parent end");
    EXPECT_FALSE(handle.IsRunning());

    log.clear();
    auto failing = host.Start(Parent(&log, &destroyed, true));
    // Frames 1 and 2 went to the first run, so the child throws in frame 3 and the parent ends in
    // frame 4.
    Frames(2);
    EXPECT_EQ(log, (std::vector<std::string>{"parent start", "child start", "caught child failed",
                                             "parent after child at frame 3", "parent end"}));
    // An exception caught by the parent never reaches the host, so nothing is logged for it.
    EXPECT_TRUE(errors_.empty());
}

Routine Fails(std::vector<std::string>* log) {
    log->push_back("before");
    co_await Tasks::NextFrame();
    throw std::runtime_error("routine failed");
}
// Leaves by the cancellation exception, which the host treats as a cancelled end and not as a
// failure.
Routine Canceled() {
    co_await Tasks::NextFrame();
    throw OperationCanceledException();
}

TEST_F(RoutineTest, AnEscapingExceptionIsLoggedWithTheHostContextAndEndsTheRoutine) {
    const auto* context = reinterpret_cast<const Object*>(&errors_);  // only compared, never used
    RoutineHost host(context);
    std::vector<std::string> log;
    auto failing = host.Start(Fails(&log));
    auto canceled = host.Start(Canceled());
    Frame();
    // Two routines ended by exception in this frame, but only the failure makes an error line; the
    // cancellation is silent.
    ASSERT_EQ(errors_.size(), 1u);
    EXPECT_EQ(errors_[0].message, "routine failed");
    EXPECT_EQ(errors_[0].context, context);
    EXPECT_EQ(host.RunningCount(), 0u);
    EXPECT_TRUE(failing.Completion().IsFaulted());
    EXPECT_TRUE(canceled.Completion().IsCanceled());
    Frames(3);
    EXPECT_EQ(errors_.size(), 1u);  // not reported again as unobserved
}

Routine Waits(double seconds, std::vector<std::string>* log, std::string name) {
    co_await Tasks::WaitScaledSeconds(seconds);
    log->push_back(name + " done");
}
// Stopping the awaited routine arrives here as an OperationCanceledException, so the waiter can
// tell a stop from a normal end.
Routine AwaitsHandle(RoutineHandle other, std::vector<std::string>* log) {
    try {
        co_await other;
        log->push_back("other finished at frame " + std::to_string(Time::frameCount()));
    } catch (const OperationCanceledException&) {
        log->push_back("other was stopped");
    }
}
Task<> TaskAwaitsRoutine(RoutineHandle other, std::vector<std::string>* log) {
    co_await other.Completion();
    log->push_back("task saw the routine end");
}

TEST_F(RoutineTest, AwaitingAStartedRoutineWaitsForItsEnd) {
    RoutineHost host;
    std::vector<std::string> log;
    auto slow = host.Start(Waits(0.2, &log, "slow"));
    auto waiter = host.Start(AwaitsHandle(slow, &log));
    auto task = TaskAwaitsRoutine(slow, &log);
    Frame();
    EXPECT_TRUE(log.empty());
    Frame();
    // The 0.2 s are over in frame 2, and both waiters go on in that same frame, in the order they
    // began to wait.
    EXPECT_EQ(log, (std::vector<std::string>{"slow done", "other finished at frame 2", "task saw the routine end"}));

    log.clear();
    auto stopped = host.Start(Waits(5, &log, "stopped"));
    auto second = host.Start(AwaitsHandle(stopped, &log));
    Frame();
    // Only the target is stopped. Its waiter is resumed within this call, catches the cancellation
    // and ends, with no frame needed.
    host.Stop(stopped);
    EXPECT_EQ(log, std::vector<std::string>{"other was stopped"});
    EXPECT_FALSE(second.IsRunning());
}

// The handle comes as a pointer because it exists only once Start has returned; the first
// suspension makes sure it is assigned before it is read.
Routine StopsItself(RoutineHost* host, const RoutineHandle* self, std::vector<std::string>* log) {
    co_await Tasks::NextFrame();
    // The coroutine is executing at this point, so its frame cannot be destroyed yet; the stop
    // takes effect at the next co_await.
    host->Stop(*self);
    log->push_back("runs on to its next suspension");
    co_await Tasks::NextFrame();
    log->push_back("never");
}

TEST_F(RoutineTest, ARoutineThatStopsItselfEndsAtItsNextSuspension) {
    RoutineHost host;
    std::vector<std::string> log;
    RoutineHandle self;
    self = host.Start(StopsItself(&host, &self, &log));
    Frames(3);
    EXPECT_EQ(log, std::vector<std::string>{"runs on to its next suspension"});
    EXPECT_FALSE(self.IsRunning());
    EXPECT_EQ(host.RunningCount(), 0u);
    EXPECT_EQ(TaskScheduler::PendingWaitCount(), 0u);
}

// The wait of 100 s is far longer than the frames stepped here, so a set flag would mean a
// wrongful resumption.
Routine Forever(int* destroyed, bool* resumed) {
    Tracked local{destroyed};
    co_await Tasks::WaitScaledSeconds(100);
    *resumed = true;
}

TEST_F(RoutineTest, StopAllAndTheHostDestructorStopEverything) {
    int destroyed = 0;
    bool resumed = false;
    std::vector<std::string> log;
    {
        RoutineHost host;
        auto a = host.Start(Forever(&destroyed, &resumed));
        host.Start(AwaitsHandle(a, &log));  // must not resume while its target is stopped with it
        host.Start(Forever(&destroyed, &resumed));
        host.StopAll();
        // Three routines were stopped, but only the two Forever ones carry a Tracked.
        EXPECT_EQ(destroyed, 2);
        EXPECT_EQ(host.RunningCount(), 0u);
        EXPECT_TRUE(log.empty());
        // StopAll leaves the host usable. These two are still waiting when the block ends, so the
        // host's destructor has to stop them.
        host.Start(Forever(&destroyed, &resumed));
        host.Start(Forever(&destroyed, &resumed));
    }
    EXPECT_EQ(destroyed, 4);
    EXPECT_EQ(TaskScheduler::PendingWaitCount(), 0u);
    Frames(5);
    EXPECT_FALSE(resumed);
    EXPECT_TRUE(log.empty());
}

}  // namespace
