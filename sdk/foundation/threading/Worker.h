#pragma once

// Code that includes this header names the engine layer as ::Engine: inside Vantorin, Engine means
// the SDK's own namespace (the host service's).

#include "platform/core/Routine.h"
#include "platform/core/Waits.h"
#include "sdk/foundation/core/Core.h"
#include "sdk/foundation/core/EngineBehaviourHostService.h"
#include "sdk/foundation/logging/Log.h"
#include "sdk/foundation/threading/ManagedQueue.h"
#include "sdk/foundation/threading/Semaphore.h"

#include <cstddef>
#include <functional>
#include <iterator>
#include <memory>
#include <type_traits>
#include <vector>

namespace Vantorin::Worker {

// A unit of work for a Worker. Execute starts it; the task calls Success or Fail when it ends, at
// once or frames later.
class Task {
public:
    enum class State { Idle = 0, Running = 1, Succeded = 2, Failed = 3, Aborted = 4 };

    virtual ~Task() = default;

    State CurrentState() const { return currentState_; }
    bool IsFinished() const { return currentState_ > State::Running; }

    virtual void Execute() { currentState_ = State::Running; }
    virtual void Abort() { currentState_ = State::Aborted; }
    virtual bool IsValidTask() const { return true; }
    // True when this task undoes the given one, queued before it.
    virtual bool WouldCancel(const Task& task) const = 0;
    // True when both describe the same work.
    virtual bool IsTheSameAs(const Task& task) const = 0;

protected:
    void Success() { currentState_ = State::Succeded; }
    void Fail() { currentState_ = State::Failed; }

private:
    State currentState_ = State::Idle;
};

// Runs queued tasks one at a time, in order, on the SDK's per-frame host. Before each task is taken
// the queue is simplified: a task followed by one that cancels it drops both, and A, B, A keeps the
// last A only. Locking (counted) holds the next task back; a running task is never interrupted.
// Main thread only.
template <class T>
class Worker {
    static_assert(std::is_base_of_v<Task, T>, "a Worker runs Task types");

public:
    using TaskPointer = std::shared_ptr<T>;

    Worker() : state_(std::make_shared<State>()) {}
    // A processing routine still on the host ends at its next step.
    ~Worker() = default;
    Worker(const Worker&) = delete;
    Worker& operator=(const Worker&) = delete;

    std::vector<TaskPointer> Tasks() const { return {state_->tasks.begin(), state_->tasks.end()}; }
    int LockDepth() const { return state_->semaphore.Value(); }
    bool IsLocked() const { return state_->semaphore.IsLocked(); }
    TaskPointer CurrentTask() const { return state_->currentTask; }

    void Lock() { state_->semaphore.Raise(); }
    void Unlock() {
        const bool wasLocked = state_->semaphore.IsLocked();
        state_->semaphore.Release();
        if (wasLocked && state_->semaphore.IsUnlocked()) TryRunTasks(state_);
    }

    // False, silently, for a task the same as the running one while nothing waits; false with an error
    // line for a task object already queued.
    bool RegisterTask(TaskPointer newTask) {
        if (!newTask) return false;
        if (state_->currentTask && state_->tasks.Count() == 0 && state_->currentTask->IsTheSameAs(*newTask))
            return false;
        if (state_->tasks.Contains(newTask)) {
            Log::Error("Task already registered!");
            return false;
        }
        state_->tasks.Enqueue(std::move(newTask));
        TryRunTasks(state_);
        return true;
    }
    void RemoveTask(const std::function<bool(const TaskPointer&)>& predicate) {
        state_->tasks.RemoveAllMatching(predicate);
    }
    // The running task is not touched.
    void ClearTasks() { state_->tasks.Clear(); }

private:
    struct State {
        Semaphore semaphore;
        ManagedQueue<TaskPointer> tasks;
        bool processing = false;
        // Tells a routine that ended from the one started after it.
        unsigned generation = 0;
        ::Engine::RoutineHandle coroutineEnumerator;
        TaskPointer currentTask;
    };

    static void TryRunTasks(const std::shared_ptr<State>& state) {
        if (state->semaphore.IsLocked() || state->processing) return;
        state->processing = true;
        const unsigned generation = ++state->generation;
        ::Engine::RoutineHandle started = StartProcessing(Process(state, generation));
        // The routine may already have run to its end inside its first step.
        if (started.IsRunning())
            state->coroutineEnumerator = started;
        else if (!started.IsValid() && state->generation == generation)
            state->processing = false;
    }

    // The one place that picks where the processing routine runs.
    static ::Engine::RoutineHandle StartProcessing(::Engine::Routine routine) {
        auto host = Core::EngineBehaviourHost();
        return host ? host->StartCoroutine(std::move(routine)) : ::Engine::RoutineHandle();
    }

    // However the routine ends (its queue done, a task that threw, the host stopping it), the worker
    // may start a new one.
    struct EndOfProcessing {
        std::weak_ptr<State> weak;
        unsigned generation;
        ~EndOfProcessing() {
            if (auto state = weak.lock()) End(*state, generation);
        }
    };

    static ::Engine::Routine Process(std::weak_ptr<State> weak, unsigned generation) {
        EndOfProcessing end{weak, generation};
        while (true) {
            auto state = weak.lock();
            if (!state) co_return;
            if (state->semaphore.IsLocked()) {
                state.reset();
                co_await ::Engine::Tasks::NextFrame();
                continue;
            }
            ResolveCurrentTask(*state);
            if (!state->currentTask) {
                End(*state, generation);
                co_return;
            }
            TaskPointer task = state->currentTask;
            if (task->IsValidTask()) {
                task->Execute();
                while (!task->IsFinished()) {
                    state.reset();
                    co_await ::Engine::Tasks::NextFrame();
                    state = weak.lock();
                    if (!state) co_return;
                }
            } else {
                task->Abort();
            }
            state->currentTask.reset();
        }
    }

    static void End(State& state, unsigned generation) {
        if (state.generation != generation || !state.processing) return;
        state.processing = false;
        state.coroutineEnumerator = {};
        state.currentTask.reset();
    }

    static void ResolveCurrentTask(State& state) {
        state.currentTask.reset();
        if (state.tasks.Count() == 0) return;
        RemoveCancelOuts(state.tasks);
        RemovePatterns(state.tasks);
        if (state.tasks.Count() > 0) state.currentTask = state.tasks.Dequeue();
    }

    // X followed by a Y that cancels it: both go.
    static void RemoveCancelOuts(ManagedQueue<TaskPointer>& tasks) {
        DropPairs(tasks, 1, [](auto x) { return (*std::next(x))->WouldCancel(**x); });
    }

    // X, Y, Z with Z the same as X: X and Y go (Z stays).
    static void RemovePatterns(ManagedQueue<TaskPointer>& tasks) {
        DropPairs(tasks, 2, [](auto x) { return (*std::next(x, 2))->IsTheSameAs(**x); });
    }

    // Walks from the head over the tasks that have `successors` more behind them; where `drops` holds,
    // the task and the next one go and the walk starts again at the head.
    template <class Drops>
    static void DropPairs(ManagedQueue<TaskPointer>& tasks, std::ptrdiff_t successors, Drops drops) {
        for (bool dropped = true; dropped;) {
            dropped = false;
            const auto& list = tasks.List();
            for (auto x = list.begin(); std::distance(x, list.end()) > successors; ++x) {
                if (!drops(x)) continue;
                const TaskPointer first = *x, second = *std::next(x);
                tasks.Remove(first);
                tasks.Remove(second);
                dropped = true;
                break;
            }
        }
    }

    std::shared_ptr<State> state_;
};

}  // namespace Vantorin::Worker
