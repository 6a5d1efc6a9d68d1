// Tasks: synchronous start, awaiting, exceptions, cancellation, completion sources and waits on the fake clock.
#include "platform/core/Tasks.h"

#include "platform/core/Debug.h"
#include "platform/core/Event.h"
#include "platform/core/FrameHooks.h"
#include "platform/core/OneSlotGate.h"
#include "platform/core/Time.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

using namespace Engine;

namespace {

// Each test gets a fresh clock and an empty scheduler, then moves time by hand through the frame
// helpers. With the clock reset, the first frame is number 1, which is why tests can compare exact
// frame numbers.
class TaskTest : public ::testing::Test {
protected:
    void SetUp() override {
        Time::Reset();
        TaskScheduler::Reset();
        // The handler captures this, so it must be uninstalled before the fixture dies; TearDown
        // does that by putting back the handler saved here.
        previousHandler_ =
            Tasks::SetUnobservedExceptionHandler([this](std::exception_ptr e) { unobserved_.push_back(e); });
    }
    void TearDown() override {
        // Runs while the fixture's handler is still installed, so a failure reported as suspended
        // coroutines are destroyed goes to unobserved_ and not to the previous handler.
        TaskScheduler::Reset();
        Tasks::SetUnobservedExceptionHandler(previousHandler_);
        Time::Reset();
    }

    // The frame loop as far as tasks see it; StartFrame/FinishFrame split it around "object code".
    static void StartFrame(double dt) {
        // The clock has to advance before the Update hooks run, because due waits resume inside
        // that phase and read the new frame number and time.
        Time::BeginFrame(dt);
        FrameHooks::Run(FramePhase::Update);
    }
    static void FinishFrame() { FrameHooks::Run(FramePhase::EndOfFrame); }
    static void Frame(double dt = 0.1) {
        StartFrame(dt);
        FinishFrame();
    }
    // With the default step, n frames add n * 0.1 s of real time, so Frames(10) is one second.
    static void Frames(int n, double dt = 0.1) {
        for (int i = 0; i < n; ++i) Frame(dt);
    }

    // Failures that no one awaited, in the order they were reported; awaited ones must not show up
    // here.
    std::vector<std::exception_ptr> unobserved_;

private:
    Tasks::UnobservedExceptionHandler previousHandler_;
};

// Rethrowing is how the object behind an exception_ptr is reached. The pointer must not be null;
// an exception that does not derive from std::exception gives "?".
std::string MessageOf(const std::exception_ptr& e) {
    try {
        std::rethrow_exception(e);
    } catch (const std::exception& ex) {
        return ex.what();
    } catch (...) {
        return "?";
    }
}

Task<int> Immediate(int v) { co_return v; }

// The strings and the task are taken by value so that they live in the coroutine across the
// suspension. The log is only pointed to and must outlive the task.
Task<> Mark(std::vector<std::string>* log, std::string before, Task<> wait, std::string after) {
    log->push_back(before);
    co_await wait;
    log->push_back(after);
}

// Turns the outcome of a wait into plain data, so the returned task succeeds even when the wait
// fails. On failure *frame is left alone, which lets tests read a frame of 0 as "never resumed
// normally".
Task<> AwaitAndRecord(Task<> wait, std::int64_t* frame, std::string* error) {
    try {
        co_await wait;
        *frame = Time::frameCount();
    } catch (const OperationCanceledException&) {
        *error = "canceled";
    } catch (const std::exception& e) {
        *error = e.what();
    }
}

// --- starting, results, exceptions -------------------------------------------------------

TEST_F(TaskTest, RunsSynchronouslyToItsFirstSuspension) {
    std::vector<std::string> log;
    auto task = Mark(&log, "start", Tasks::NextFrame(), "resumed");
    // Already logged although no frame has run: the call itself executes the body up to the
    // co_await.
    EXPECT_EQ(log, std::vector<std::string>{"start"});
    EXPECT_FALSE(task.IsCompleted());

    auto done = Immediate(7);
    ASSERT_TRUE(done.IsCompletedSuccessfully());
    EXPECT_EQ(done.Result(), 7);

    Frame();
    EXPECT_EQ(log, (std::vector<std::string>{"start", "resumed"}));
    EXPECT_TRUE(task.IsCompletedSuccessfully());
}

Task<int> ThrowsAfterAFrame(std::string message) {
    co_await Tasks::NextFrame();
    throw std::runtime_error(message);
}
// When inner fails, co_await rethrows before the addition, so the failure becomes this task's own
// without any handling here.
Task<int> AddsOne(Task<int> inner) { co_return co_await inner + 1; }
Task<> CatchesFrom(Task<int> chain, std::string* caught) {
    try {
        co_await chain;
        *caught = "no exception";
    } catch (const std::runtime_error& e) {
        *caught = e.what();
    }
}

TEST_F(TaskTest, ExceptionTravelsUpAChainOfAwaitedTasks) {
    std::string caught;
    // The test keeps middle as well as passing it on, so it can inspect the same task after the
    // chain has finished.
    auto middle = AddsOne(ThrowsAfterAFrame("inner failed"));
    auto outer = CatchesFrom(middle, &caught);
    EXPECT_TRUE(caught.empty());
    // One frame is enough for the whole chain: the innermost wait resumes and throws, and both
    // awaiting tasks finish within the same frame.
    Frame();
    EXPECT_EQ(caught, "inner failed");
    EXPECT_TRUE(middle.IsFaulted());
    EXPECT_TRUE(outer.IsCompletedSuccessfully());
    // Reading the result throws again although the awaiter has already received the exception; a
    // faulted task keeps it.
    EXPECT_THROW(middle.GetResult(), std::runtime_error);
    EXPECT_EQ(MessageOf(middle.Exception()), "inner failed");
    EXPECT_TRUE(unobserved_.empty());
}

Task<> ThrowsCanceled() {
    co_await Tasks::NextFrame();
    throw OperationCanceledException();
}

TEST_F(TaskTest, UnobservedFailuresReportOnceAndCancellationsNever) {
    { auto dropped = Tasks::FromException(std::make_exception_ptr(std::runtime_error("lost"))); }
    ASSERT_EQ(unobserved_.size(), 1u);
    EXPECT_EQ(MessageOf(unobserved_[0]), "lost");

    // Forget reports when the failure happens, not when the task goes away.
    auto forgotten = ThrowsAfterAFrame("later");
    forgotten.Forget();
    // Still 1: forgetting a task that has not failed yet reports nothing.
    EXPECT_EQ(unobserved_.size(), 1u);
    Frame();
    ASSERT_EQ(unobserved_.size(), 2u);
    EXPECT_EQ(MessageOf(unobserved_[1]), "later");
    // Dropping the last handle must not report the failure a second time, so the count stays at 2.
    forgotten = {};
    EXPECT_EQ(unobserved_.size(), 2u);

    // Awaited failures and cancellations are not reported.
    std::string caught;
    { auto observed = CatchesFrom(ThrowsAfterAFrame("seen"), &caught); }
    auto canceled = ThrowsCanceled();
    Frame();
    // The handle to the outer task was gone before the frame ran, yet its catch block was reached:
    // letting go of a running task does not stop it.
    EXPECT_EQ(caught, "seen");
    EXPECT_TRUE(canceled.IsCanceled());
    canceled = {};
    EXPECT_EQ(unobserved_.size(), 2u);
}

TEST_F(TaskTest, DefaultUnobservedHandlerLogsTheException) {
    // A null handler selects the default one, which writes to the debug log. TearDown restores the
    // handler saved in SetUp, so the change ends with this test.
    Tasks::SetUnobservedExceptionHandler(nullptr);
    std::vector<std::string> lines;
    auto previousSink = Debug::SetSink([&](LogType type, const std::string& m, const Object*) {
        if (type == LogType::Exception) lines.push_back(m);
    });
    { auto dropped = Tasks::FromException(std::make_exception_ptr(std::runtime_error("nobody awaited me"))); }
    // The sink refers to the local vector, so it has to be removed before that vector goes out of
    // scope.
    Debug::SetSink(previousSink);
    EXPECT_EQ(lines, std::vector<std::string>{"nobody awaited me"});
}

// Rule 3: awaits that complete synchronously must not grow the stack, nor must a long chain
// of waiting tasks that all complete at once.
Task<long> SumOfImmediates(int count) {
    long sum = 0;
    // Immediate has finished by the time it is awaited, so each pass must continue in the loop
    // without going through a scheduler or another level of calls.
    for (int i = 0; i < count; ++i) sum += co_await Immediate(1);
    co_return sum;
}
Task<int> PlusOne(Task<int> inner) { co_return co_await inner + 1; }

TEST_F(TaskTest, DeepChainsOfAwaitsDoNotGrowTheStack) {
    // Deep enough that one nested call per await would be expected to exhaust an ordinary thread
    // stack.
    constexpr int kDepth = 100000;
    auto sum = SumOfImmediates(kDepth);
    ASSERT_TRUE(sum.IsCompleted());
    EXPECT_EQ(sum.Result(), kDepth);

    TaskCompletionSource<int> source;
    Task<int> chain = source.Task();
    // Each link holds the one before it as its parameter, so overwriting chain does not lose the
    // earlier tasks. All 100000 are suspended when the loop ends.
    for (int i = 0; i < kDepth; ++i) chain = PlusOne(chain);
    // Completes only the innermost task. Starting from 0, each link adds 1, so the outermost must
    // yield kDepth, and a single frame must be enough to unwind them all.
    source.SetResult(0);
    Frame();
    ASSERT_TRUE(chain.IsCompleted());
    EXPECT_EQ(chain.Result(), kDepth);
}

// --- frame-timed waits -------------------------------------------------------------------

TEST_F(TaskTest, NextFrameResumesInTheFollowingFramesUpdateOnly) {
    std::int64_t frame = 0;
    std::string error;
    StartFrame(0.1);  // frame 1; the task starts during it, as object code would
    auto task = AwaitAndRecord(Tasks::NextFrame(), &frame, &error);
    // A second Update without a new BeginFrame is still frame 1. The wait must go by the frame
    // number and not by how often the phase runs, so nothing resumes here.
    FrameHooks::Run(FramePhase::Update);
    FinishFrame();
    EXPECT_EQ(frame, 0);
    Frame();
    EXPECT_EQ(frame, 2);

    // Started outside any frame: the first frame resumes it.
    Time::Reset();
    // The clock is back at frame 0, so the next frame is 1 again and overwrites the 2 recorded
    // above.
    auto early = AwaitAndRecord(Tasks::NextFrame(), &frame, &error);
    Frame();
    EXPECT_EQ(frame, 1);
    EXPECT_TRUE(error.empty());
}

Task<> EndOfFrameTwice(std::vector<std::int64_t>* frames) {
    co_await Tasks::EndOfFrame();
    frames->push_back(Time::frameCount());
    co_await Tasks::EndOfFrame();  // asked during EndOfFrame: the next frame's
    frames->push_back(Time::frameCount());
}

TEST_F(TaskTest, EndOfFrameResumesAfterUpdateOfTheSameFrame) {
    std::vector<std::int64_t> frames;
    // The coroutine starts after Update of frame 1 has run but before its EndOfFrame phase, so the
    // first wait still belongs to frame 1.
    StartFrame(0.1);
    auto task = EndOfFrameTwice(&frames);
    EXPECT_TRUE(frames.empty());
    FinishFrame();
    EXPECT_EQ(frames, std::vector<std::int64_t>{1});
    // Resuming from the first wait registered another one during the phase itself. Had that been
    // served in the same pass, frame 1 would appear twice.
    Frame();
    EXPECT_EQ(frames, (std::vector<std::int64_t>{1, 2}));
}

TEST_F(TaskTest, ScaledWaitsStandStillAtTimeScaleZeroAndRealtimeWaitsDoNot) {
    std::int64_t scaledAt = 0, realAt = 0, realDelayAt = 0;
    std::string error;
    // Set before the waits begin, so the scaled one gains nothing from the first 30 frames.
    Time::SetTimeScale(0);
    auto scaled = AwaitAndRecord(Tasks::WaitScaledSeconds(1), &scaledAt, &error);
    auto real = AwaitAndRecord(Tasks::WaitRealSeconds(1), &realAt, &error);
    auto realDelay = AwaitAndRecord(Tasks::Delay(1, true), &realDelayAt, &error);
    // Nine frames make 0.9 s of real time, just short of the 1 s both realtime waits need.
    Frames(9);
    EXPECT_EQ(realAt, 0);
    Frame();
    EXPECT_EQ(realAt, 10);  // ten frames of 0.1 s make 1 s despite float deltas
    EXPECT_EQ(realDelayAt, 10);
    Frames(20);
    EXPECT_EQ(scaledAt, 0);
    EXPECT_FALSE(scaled.IsCompleted());

    // Each frame now adds 0.2 s of scaled time. From frame 30, four frames give 0.8 s and the
    // fifth reaches 1.0 s, hence frame 35.
    Time::SetTimeScale(2);
    Frames(4);
    EXPECT_EQ(scaledAt, 0);
    Frame();
    EXPECT_EQ(scaledAt, 35);
    EXPECT_TRUE(error.empty());
}

TEST_F(TaskTest, DelayCountsFromTheEndOfTheFrameItStartedIn) {
    // framesToFinish counts the frames after the one in which the delay started. For 1.0 s at 0.25
    // s per frame that is 4, so a delay started in frame 1 resumes in frame 5.
    struct Case {
        double seconds, dt;
        int framesToFinish;
    };
    // The cases cover an exact multiple, a step with rounding error (six steps of 1/60 s for 0.1
    // s), zero and negative delays that still take one frame, and a step longer than the delay.
    for (const auto& c :
         {Case{1.0, 0.25, 4}, Case{0.1, 1.0 / 60, 6}, Case{0.0, 0.1, 1}, Case{-3, 0.1, 1}, Case{0.5, 1.0, 1}}) {
        Time::Reset();
        TaskScheduler::Reset();
        std::int64_t at = 0;
        std::string error;
        // The delay is requested inside frame 1, whose own step must not count towards it;
        // otherwise the first case would finish a frame early.
        StartFrame(c.dt);
        auto task = AwaitAndRecord(Tasks::Delay(c.seconds), &at, &error);
        FinishFrame();
        // Stops one frame short of the expected end, so the check that follows catches a delay
        // that finishes too soon.
        Frames(c.framesToFinish - 1, c.dt);
        EXPECT_EQ(at, 0) << c.seconds << " s at dt " << c.dt;
        Frame(c.dt);
        EXPECT_EQ(at, 1 + c.framesToFinish) << c.seconds << " s at dt " << c.dt;
    }
}

TEST_F(TaskTest, WaitUntilAndWaitWhileTestOncePerFrameFromTheNextFrame) {
    int calls = 0;
    bool flag = true;
    std::function<bool()> until = [&] {
        ++calls;
        return !flag;
    };
    std::function<bool()> whileFlag = [&] { return flag; };
    std::int64_t untilAt = 0, whileAt = 0;
    std::string error;
    flag = false;  // already true when awaited: still tested first in the next frame
    auto a = AwaitAndRecord(Tasks::WaitUntilTrue(until), &untilAt, &error);
    // Awaiting must not call the predicate, even though it would return true right now.
    EXPECT_EQ(calls, 0);
    Frame();
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(untilAt, 1);

    flag = true;
    calls = 0;
    auto b = AwaitAndRecord(Tasks::WaitUntilTrue(until), &untilAt, &error);
    auto c = AwaitAndRecord(Tasks::WaitWhileTrue(whileFlag), &whileAt, &error);
    // Frames 2 to 4 each test the predicate once while it is false; frame 5 tests it a fourth time
    // and finishes both waits.
    Frames(3);
    EXPECT_EQ(calls, 3);
    flag = false;
    Frame();
    EXPECT_EQ(untilAt, 5);
    EXPECT_EQ(whileAt, 5);
    EXPECT_EQ(calls, 4);

    // An exception from a predicate must fail that wait and reach its awaiter, and not escape from
    // the frame loop.
    std::function<bool()> throwing = []() -> bool { throw std::runtime_error("bad predicate"); };
    auto d = AwaitAndRecord(Tasks::WaitUntilTrue(throwing), &untilAt, &error);
    Frame();
    EXPECT_EQ(error, "bad predicate");
}

TEST_F(TaskTest, AWaitNobodyHoldsIsNoLongerTested) {
    int calls = 0;
    std::function<bool()> predicate = [&calls] {
        ++calls;
        return false;
    };
    { auto dropped = Tasks::WaitUntilTrue(predicate); }
    auto held = Tasks::WaitUntilTrue(predicate);
    Frame();
    // One call and not two: the dropped wait shares the predicate and would have raised the count
    // as well.
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(TaskScheduler::PendingWaitCount(), 1u);
    // Releases the last handle. The next frame must neither call the predicate nor count the wait
    // as pending.
    held = {};
    Frame();
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(TaskScheduler::PendingWaitCount(), 0u);
}

// --- cancellation ------------------------------------------------------------------------

TEST_F(TaskTest, CancellationStopsAWaitWithOperationCanceledAtTheAwaiter) {
    CancellationTokenSource cts;
    std::int64_t at = 0;
    std::string error;
    auto task = AwaitAndRecord(Tasks::Delay(5, cts.Token()), &at, &error);
    // The delay needs 50 frames, so it is still far from due when the token is cancelled.
    Frames(2);
    cts.Cancel();
    EXPECT_TRUE(error.empty());  // never inside Cancel
    Frame();
    EXPECT_EQ(error, "canceled");
    EXPECT_EQ(at, 0);
    EXPECT_EQ(TaskScheduler::PendingWaitCount(), 0u);
    // Goes beyond the 5 s the delay would have taken, to show that the cancelled wait does not
    // complete later.
    Frames(60);
    EXPECT_EQ(at, 0);

    // A token cancelled before the call fails the wait at once.
    error.clear();
    auto wait = Tasks::NextFrame(cts.Token());
    EXPECT_TRUE(wait.IsCanceled());
    // The wait is already finished, so awaiting it runs straight into the catch block and the
    // error is set without a frame.
    auto late = AwaitAndRecord(wait, &at, &error);
    EXPECT_EQ(error, "canceled");
    EXPECT_TRUE(late.IsCompletedSuccessfully());
}

TEST_F(TaskTest, CancelAfterUsesTheFrameClock) {
    CancellationTokenSource scaled, real, replaced;
    scaled.CancelAfter(1);
    real.CancelAfter(1, true);
    replaced.CancelAfter(0.2);
    replaced.CancelAfter(3, true);  // replaces the earlier timer
    Time::SetTimeScale(0);
    // One second of real time at scale 0: the realtime timer fires while the scaled one has not
    // moved.
    Frames(10);
    EXPECT_TRUE(real.IsCancellationRequested());
    EXPECT_FALSE(scaled.IsCancellationRequested());
    Time::SetTimeScale(1);
    // Scaled time goes from 0 to 1 s, which fires the scaled timer. It also passes the 0.2 s of
    // the replaced timer, so that source staying uncancelled shows the old timer is gone.
    Frames(10);
    EXPECT_TRUE(scaled.IsCancellationRequested());
    EXPECT_FALSE(replaced.IsCancellationRequested());
    // Brings real time to 3 s, when the replacement timer is due.
    Frames(10);
    EXPECT_TRUE(replaced.IsCancellationRequested());
}

TEST_F(TaskTest, TokensRegisterCallbacksAndLinkSources) {
    CancellationTokenSource a, b;
    auto linked = CancellationTokenSource::CreateLinkedTokenSource(a.Token(), b.Token());
    std::vector<std::string> calls;
    auto r1 = linked.Token().Register([&] { calls.push_back("first"); });
    auto r2 = linked.Token().Register([&] { calls.push_back("removed"); });
    auto r3 = linked.Token().Register([&] { calls.push_back("second"); });
    // Removes the middle callback so that the order of the remaining two can be checked across the
    // gap.
    r2.Dispose();
    EXPECT_FALSE(linked.IsCancellationRequested());
    // Either parent is enough to cancel the linked source, and it works downwards only: the other
    // parent stays uncancelled.
    b.Cancel();
    EXPECT_FALSE(a.IsCancellationRequested());
    EXPECT_TRUE(linked.IsCancellationRequested());
    EXPECT_EQ(calls, (std::vector<std::string>{"first", "second"}));
    // Cancelling again must not run the callbacks a second time.
    b.Cancel();
    EXPECT_EQ(calls.size(), 2u);

    // Registering on a cancelled token runs the callback at once.
    auto late = linked.Token().Register([&] { calls.push_back("late"); });
    // The callback has already run, so there is nothing left to unregister.
    EXPECT_FALSE(late.IsRegistered());
    EXPECT_EQ(calls.back(), "late");

    EXPECT_FALSE(CancellationToken::None().CanBeCanceled());
    EXPECT_NO_THROW(CancellationToken::None().ThrowIfCancellationRequested());
    EXPECT_THROW(linked.Token().ThrowIfCancellationRequested(), OperationCanceledException);

    // Every callback runs even when one throws; the first exception comes back.
    CancellationTokenSource c;
    int ran = 0;
    auto t1 = c.Token().Register([&] {
        ++ran;
        throw std::runtime_error("callback failed");
    });
    auto t2 = c.Token().Register([&] { ++ran; });
    // The exception leaves Cancel only after the second callback has had its turn, which is why
    // ran is 2.
    EXPECT_THROW(c.Cancel(), std::runtime_error);
    EXPECT_EQ(ran, 2);

    // A linked source that is gone no longer listens to its parent.
    CancellationTokenSource parent;
    // The token outlives its source, so the state of the child can still be read after the child
    // is gone.
    CancellationToken orphan;
    {
        auto child = CancellationTokenSource::CreateLinkedTokenSource({parent.Token()});
        orphan = child.Token();
    }
    parent.Cancel();
    EXPECT_FALSE(orphan.IsCancellationRequested());
}

// --- completion sources ------------------------------------------------------------------

Task<> AwaitSource(Task<int> source, std::vector<std::string>* log) {
    const int v = co_await source;
    log->push_back("resumed " + std::to_string(v));
}

TEST_F(TaskTest, CompletionSourceResolvedInAHandlerContinuesAfterTheHandlerReturned) {
    TaskCompletionSource<int> source;
    std::vector<std::string> log;
    Event<int> changed;
    changed.Add([&](int v) {
        // Completes the source in the middle of raising the event. The waiter must not run inside
        // this call, or "resumed 4" would come before "handler done".
        source.SetResult(v);
        log.push_back("handler done");
    });
    changed.Add([&](int) { log.push_back("second handler"); });
    auto waiter = AwaitSource(source.Task(), &log);
    changed.Raise(4);
    EXPECT_TRUE(source.Task().IsCompleted());
    // Both handlers have finished and the source is complete, yet the waiter still waits for the
    // next frame.
    EXPECT_EQ(log, (std::vector<std::string>{"handler done", "second handler"}));
    Frame();
    EXPECT_EQ(log, (std::vector<std::string>{"handler done", "second handler", "resumed 4"}));

    // Awaiting an already finished source goes on synchronously.
    auto after = AwaitSource(source.Task(), &log);
    EXPECT_EQ(log.back(), "resumed 4");
    EXPECT_TRUE(after.IsCompleted());
}

TEST_F(TaskTest, CompletionSourceOutcomes) {
    TaskCompletionSource<int> value;
    EXPECT_TRUE(value.TrySetResult(1));
    // The first outcome wins. The Try forms report a lost race by returning false, while SetResult
    // treats it as an error and throws.
    EXPECT_FALSE(value.TrySetResult(2));
    EXPECT_FALSE(value.TrySetCanceled());
    EXPECT_THROW(value.SetResult(3), std::logic_error);
    EXPECT_EQ(value.Task().Result(), 1);

    TaskCompletionSource<> failed;
    failed.SetException(std::make_exception_ptr(std::runtime_error("boom")));
    EXPECT_TRUE(failed.Task().IsFaulted());
    EXPECT_THROW(failed.Task().GetResult(), std::runtime_error);

    TaskCompletionSource<> canceled;
    canceled.SetCanceled();
    EXPECT_TRUE(canceled.Task().IsCanceled());
    EXPECT_THROW(canceled.Task().GetResult(), OperationCanceledException);

    // An exception of the cancellation kind makes the task canceled too.
    TaskCompletionSource<> viaException;
    viaException.SetException(std::make_exception_ptr(OperationCanceledException()));
    EXPECT_TRUE(viaException.Task().IsCanceled());

    // A source dropped without completing cancels its waiters rather than stranding them.
    std::int64_t at = 0;
    std::string error;
    Task<> waiter;
    {
        TaskCompletionSource<> abandoned;
        // The waiter keeps the task but not the source, so leaving the scope destroys the source
        // while its task is still pending.
        waiter = AwaitAndRecord(abandoned.Task(), &at, &error);
    }
    Frame();
    EXPECT_EQ(error, "canceled");

    // The temporary source lives until the end of the full expression, so its task is pending and
    // not yet cancelled when Result is called. Result throws rather than blocking.
    EXPECT_THROW(TaskCompletionSource<int>().Task().Result(), std::logic_error);  // pending
}

// --- WhenAll / WhenAny -------------------------------------------------------------------

Task<int> ValueAfter(double seconds, int value) {
    co_await Tasks::Delay(seconds);
    co_return value;
}
Task<int> FailAfter(double seconds, std::string message) {
    co_await Tasks::Delay(seconds);
    throw std::runtime_error(message);
}
// The frame is stored on success and on failure alike. The pointers must stay valid until the last
// of the given tasks has finished.
Task<> CollectAll(std::vector<Task<int>> tasks, std::vector<int>* values, std::string* error, std::int64_t* at) {
    try {
        auto all = co_await Tasks::WhenAll(tasks);
        *values = all;
    } catch (const std::exception& e) {
        *error = e.what();
    }
    *at = Time::frameCount();
}

TEST_F(TaskTest, WhenAllGivesValuesInOrderOrTheFirstFailureAfterAllFinished) {
    std::vector<int> values;
    std::string error;
    std::int64_t at = 0;
    // The tasks finish in the order 2, 1, 3, but the values must follow their position in the
    // list. Two frames reach only 0.2 s, so nothing is delivered before the third.
    auto ok = CollectAll({ValueAfter(0.3, 3), ValueAfter(0.1, 1), Tasks::FromResult(2)}, &values, &error, &at);
    Frames(2);
    EXPECT_TRUE(values.empty());
    Frame();
    EXPECT_EQ(values, (std::vector<int>{3, 1, 2}));

    values.clear();
    auto slow = ValueAfter(0.5, 5);
    auto failing =
        CollectAll({FailAfter(0.4, "first in list"), FailAfter(0.1, "first in time"), slow}, &values, &error, &at);
    // By 0.4 s both failing tasks are done and only slow, due at 0.5 s, holds the result back. The
    // reported error is then chosen by position in the list and not by time.
    Frames(4);
    EXPECT_TRUE(error.empty());  // waits for all
    Frame();
    EXPECT_EQ(error, "first in list");
    EXPECT_TRUE(slow.IsCompleted());
    // Only one of the two exceptions is passed on, but the other counts as observed too.
    EXPECT_TRUE(unobserved_.empty());

    auto none = Tasks::WhenAll(std::vector<Task<>>{});
    EXPECT_TRUE(none.IsCompletedSuccessfully());

    // Mixed result types and canceled members.
    TaskCompletionSource<> canceled;
    auto mixed = Tasks::WhenAll(Tasks::FromResult(1), Tasks::CompletedTask(), canceled.Task());
    // One cancelled member and no failed one makes the combined task cancelled, even though the
    // other two succeeded.
    canceled.SetCanceled();
    Frame();
    EXPECT_TRUE(mixed.IsCanceled());
}

Task<> Race(Task<> work, double timeout, std::size_t* winner) {
    // The argument order below gives the index its meaning: 0 when the work finished first, 1 when
    // the time ran out.
    auto delay = Tasks::Delay(timeout);
    *winner = co_await Tasks::WhenAny(work, delay);
}

TEST_F(TaskTest, WhenAnyGivesTheIndexOfTheFirstToFinish) {
    TaskCompletionSource<> work;
    // 99 is not a possible index, so it shows that the race is still undecided.
    std::size_t winner = 99;
    auto race = Race(work.Task(), 0.5, &winner);
    Frames(2);
    EXPECT_EQ(winner, 99u);
    work.SetResult();
    Frame();
    EXPECT_EQ(winner, 0u);

    TaskCompletionSource<> never;
    auto timeout = Race(never.Task(), 0.5, &winner);
    Frames(4);
    // This 0 is left over from the first race; the second has only reached 0.4 s. The fifth frame
    // makes it 1.
    EXPECT_EQ(winner, 0u);
    Frame();
    EXPECT_EQ(winner, 1u);

    // Already finished inputs: the lowest index wins; a failed winner does not fail WhenAny.
    auto any = Tasks::WhenAny(
        std::vector<Task<>>{Tasks::NextFrame(), Tasks::FromException(std::make_exception_ptr(std::runtime_error("x"))),
                            Tasks::CompletedTask()});
    // Index 0 is still pending, 1 has failed and 2 has succeeded, so the lowest finished index is
    // 1.
    ASSERT_TRUE(any.IsCompletedSuccessfully());
    EXPECT_EQ(any.Result(), 1u);
    // With no inputs there can be no winner, so the result is a failed task rather than one that
    // waits forever.
    EXPECT_TRUE(Tasks::WhenAny(std::vector<Task<int>>{}).IsFaulted());
    unobserved_.clear();
}

// --- threads -----------------------------------------------------------------------------

Task<> AwaitOnMain(Task<int> source, std::thread::id* resumedOn, int* value) {
    *value = co_await source;
    *resumedOn = std::this_thread::get_id();
}

// --- the one-slot gate ---------------------------------------------------------------------

// Takes the slot, records it, holds it until `hold` finishes, then frees it.
Task<> HoldGate(OneSlotGate* gate, CancellationToken token, std::vector<std::string>* log, std::string name,
                Task<> hold) {
    // Only the wait is guarded. A cancelled waiter never got the slot, so it returns without
    // calling Release, which would free a slot held by someone else.
    try {
        co_await gate->WaitAsync(token);
    } catch (const OperationCanceledException&) {
        log->push_back(name + " cancelled");
        co_return;
    }
    log->push_back(name + " in");
    co_await hold;
    log->push_back(name + " out");
    // Hands the slot to the longest waiting caller, if there is one.
    gate->Release();
}

TEST_F(TaskTest, TheGateAdmitsOneHolderAtATimeInArrivalOrder) {
    OneSlotGate gate;
    std::vector<std::string> log;
    TaskCompletionSource<> firstDone, secondDone;
    auto first = HoldGate(&gate, {}, &log, "first", firstDone.Task());
    auto second = HoldGate(&gate, {}, &log, "second", secondDone.Task());
    // Its hold is already finished, so once admitted it enters and leaves without another
    // suspension.
    auto third = HoldGate(&gate, {}, &log, "third", Tasks::CompletedTask());
    EXPECT_EQ(log, std::vector<std::string>{"first in"}) << "a free gate admits at once";
    // The holder is not counted, only the two behind it.
    EXPECT_EQ(gate.WaiterCount(), 2);
    Frames(3);
    EXPECT_EQ(log, std::vector<std::string>{"first in"});

    firstDone.SetResult();
    // Leaves time for two steps: the first holder resumes and releases, then the second one is
    // admitted. The third must still be waiting.
    Frames(2);
    EXPECT_EQ(log, (std::vector<std::string>{"first in", "first out", "second in"}));
    secondDone.SetResult();
    Frames(3);
    EXPECT_EQ(log,
              (std::vector<std::string>{"first in", "first out", "second in", "second out", "third in", "third out"}));
    EXPECT_FALSE(gate.IsHeld());
    gate.Release();  // a free gate stays free
    EXPECT_FALSE(gate.IsHeld());
}

TEST_F(TaskTest, ACancelledWaitLeavesTheQueueAndTheSlotGoesToTheNext) {
    OneSlotGate gate;
    std::vector<std::string> log;
    TaskCompletionSource<> firstDone;
    CancellationTokenSource cancel;
    auto first = HoldGate(&gate, {}, &log, "first", firstDone.Task());
    auto waiting = HoldGate(&gate, cancel.Token(), &log, "cancelled", Tasks::CompletedTask());
    auto next = HoldGate(&gate, {}, &log, "next", Tasks::CompletedTask());
    cancel.Cancel();
    // The cancelled waiter leaves the queue at once, although its coroutine learns of it only in
    // the next frame.
    EXPECT_EQ(gate.WaiterCount(), 1);
    Frame();
    EXPECT_EQ(log, (std::vector<std::string>{"first in", "cancelled cancelled"}));
    // The slot must go past the cancelled entry. Handing it to a waiter that no longer wants it
    // would leave the gate held for good.
    firstDone.SetResult();
    Frames(3);
    EXPECT_EQ(log, (std::vector<std::string>{"first in", "cancelled cancelled", "first out", "next in", "next out"}));
    EXPECT_FALSE(gate.IsHeld());

    // A token cancelled before the wait fails it at once, even on a free gate.
    auto late = gate.WaitAsync(cancel.Token());
    EXPECT_TRUE(late.IsCanceled());
    // The token is looked at before the slot is taken, so the failed wait leaves nothing to
    // release.
    EXPECT_FALSE(gate.IsHeld());
}

TEST_F(TaskTest, DestroyingTheGateCancelsItsWaiters) {
    std::vector<std::string> log;
    CancellationTokenSource cancel;
    Task<> waiter;
    {
        OneSlotGate gate;
        // Takes the slot and keeps it: dropping the returned task does not free the gate, so the
        // next caller has to queue.
        EXPECT_TRUE(gate.WaitAsync().IsCompletedSuccessfully());
        waiter = HoldGate(&gate, cancel.Token(), &log, "waiter", Tasks::CompletedTask());
    }
    // The gate is already destroyed here, so its waiters' token registrations must no longer lead
    // back to it.
    cancel.Cancel();  // reaches no gate
    Frame();
    // Exactly one entry. The waiter still holds a pointer to the dead gate, so it matters that its
    // cancelled path returns before Release.
    EXPECT_EQ(log, std::vector<std::string>{"waiter cancelled"});
    EXPECT_TRUE(waiter.IsCompletedSuccessfully());
}

TEST_F(TaskTest, CompletionFromAnotherThreadResumesOnTheMainThread) {
    TaskCompletionSource<int> source;
    std::thread::id resumedOn;
    int value = 0;
    auto waiter = AwaitOnMain(source.Task(), &resumedOn, &value);

    // Starts as true so that the check below fails unless the worker has really stored false.
    bool workerSawMain = true;
    std::thread worker([&] {
        workerSawMain = MainThreadQueue::IsMainThread();
        source.SetResult(42);
        // Posted after SetResult, so the waiter stores 42 first and this makes it 1042. In the
        // opposite order the stored 42 would overwrite the 1000.
        MainThreadQueue::Post([&value] { value += 1000; });
    });
    // Joining also makes the worker's writes visible here, so the plain variables can be read
    // without locks.
    worker.join();
    EXPECT_FALSE(workerSawMain);
    EXPECT_TRUE(MainThreadQueue::IsMainThread());
    EXPECT_EQ(value, 0);
    Frame();
    EXPECT_EQ(resumedOn, std::this_thread::get_id());
    EXPECT_EQ(value, 1042);

    // A wait made on another thread is registered by the main thread at the next Update.
    Task<> fromWorker;
    std::thread maker([&fromWorker] { fromWorker = Tasks::NextFrame(); });
    maker.join();
    std::int64_t at = 0;
    std::string error;
    auto awaiting = AwaitAndRecord(fromWorker, &at, &error);
    // Frame 2 completes its due waits before it drains the main-thread queue, where the worker's
    // wait is registered. It is therefore first due in frame 3.
    Frame();
    EXPECT_EQ(at, 0);
    Frame();
    EXPECT_EQ(at, 3);
}

TEST_F(TaskTest, MainThreadQueueDefersWorkPostedWhileDraining) {
    std::vector<std::string> log;
    MainThreadQueue::Post([&] {
        log.push_back("first");
        // Work posted during a drain waits for the next one; otherwise an action that keeps
        // posting itself would never let the frame end.
        MainThreadQueue::Post([&] { log.push_back("posted while draining"); });
        // The exception is logged and must not keep the remaining queued work from running.
        throw std::runtime_error("posted action failed");
    });
    MainThreadQueue::Post([&] { log.push_back("second"); });
    std::vector<std::string> errors;
    auto previousSink = Debug::SetSink([&](LogType type, const std::string& m, const Object*) {
        if (type == LogType::Exception) errors.push_back(m);
    });
    Frame();
    Debug::SetSink(previousSink);
    EXPECT_EQ(log, (std::vector<std::string>{"first", "second"}));
    EXPECT_EQ(errors, std::vector<std::string>{"posted action failed"});
    Frame();
    EXPECT_EQ(log.back(), "posted while draining");
}

// Reports its destruction through a flag that has to outlive it, since the coroutine's locals can
// be destroyed long after the call returned.
struct Tracked {
    bool* destroyed;
    ~Tracked() { *destroyed = true; }
};
Task<> HoldsALocal(bool* destroyed, bool* resumed) {
    // Lives in the suspended coroutine, so the flag is set only when the body finishes or the
    // coroutine is destroyed.
    Tracked local{destroyed};
    co_await Tasks::Delay(10);
    *resumed = true;
}

TEST_F(TaskTest, SchedulerResetDestroysSuspendedTasksWithoutResumingThem) {
    bool destroyed = false, resumed = false;
    auto task = HoldsALocal(&destroyed, &resumed);
    TaskScheduler::Reset();
    // The task handle is still held here, so it was Reset that destroyed the coroutine. The handle
    // itself stays usable and reads as cancelled.
    EXPECT_TRUE(destroyed);
    EXPECT_FALSE(resumed);
    EXPECT_TRUE(task.IsCanceled());
    // 200 frames make 20 s, twice the delay, so a wait that had survived the reset would have
    // resumed by now.
    Frames(200);
    EXPECT_FALSE(resumed);
}

}  // namespace
