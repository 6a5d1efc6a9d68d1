#pragma once

// WhenAll and WhenAny. Both hold their inputs until they are done with them, so waits passed
// as temporaries keep running. Neither suspends anything: they hang callbacks on the inputs.

#include "platform/core/Task.h"

#include <cstddef>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <vector>

namespace Engine::Tasks {

namespace Detail {

template <class Out>
struct AllBlock {
    std::shared_ptr<StateOf<Out>> out = std::make_shared<StateOf<Out>>();
    std::vector<std::shared_ptr<TaskStateBase>> inputs;
    std::atomic<std::size_t> remaining{0};
};

// Finishes `out` once every input is done: the first failure in list order wins, then a
// cancellation, else success (with the values in order when Out is a vector).
template <class Out, class In>
void FinishAll(AllBlock<Out>& block) {
    auto inputs = std::move(block.inputs);
    for (auto& input : inputs) input->MarkObserved();  // every failure is taken in, one is rethrown
    for (auto& input : inputs) {
        if (input->Status() == TaskStatus::Faulted) {
            block.out->TrySetException(input->Exception(), false);
            return;
        }
    }
    for (auto& input : inputs) {
        if (input->Status() == TaskStatus::Canceled) {
            block.out->TrySetCanceled(false);
            return;
        }
    }
    if constexpr (std::is_void_v<In>) {
        block.out->TrySetSucceeded(false);
    } else {
        Out values;
        values.reserve(inputs.size());
        try {
            for (auto& input : inputs) values.push_back(static_cast<TaskState<In>&>(*input).GetResult());
        } catch (...) {
            block.out->TrySetException(std::current_exception(), false);
            return;
        }
        block.out->TrySetResult(std::move(values), false);
    }
}

template <class Out, class In>
Task<Out> WhenAllStates(std::vector<std::shared_ptr<TaskStateBase>> states) {
    for (auto& state : states)
        if (!state)
            return FromException<Out>(
                std::make_exception_ptr(std::invalid_argument("WhenAll was given an empty task")));
    auto block = std::make_shared<AllBlock<Out>>();
    Task<Out> result(block->out);
    block->inputs = states;
    block->remaining = states.size() + 1;  // +1 until every callback is in place
    auto arrive = [block] {
        if (--block->remaining == 0) FinishAll<Out, In>(*block);
    };
    for (auto& state : states) {
        Continuation c;
        c.callback = arrive;
        c.onMainThread = false;
        std::uint64_t id = 0;
        if (!state->AddContinuation(std::move(c), id)) arrive();
    }
    arrive();
    return result;
}

struct AnyBlock {
    std::mutex mutex;
    bool done = false;
    std::shared_ptr<TaskState<std::size_t>> out = std::make_shared<TaskState<std::size_t>>();
    std::vector<std::shared_ptr<TaskStateBase>> inputs;
    std::vector<std::uint64_t> ids;
};

inline void AnyArrived(const std::shared_ptr<AnyBlock>& block, std::size_t index) {
    std::vector<std::shared_ptr<TaskStateBase>> inputs;
    std::vector<std::uint64_t> ids;
    {
        std::lock_guard lock(block->mutex);
        if (block->done) return;
        block->done = true;
        inputs = std::move(block->inputs);
        ids = std::move(block->ids);
    }
    // The others keep running; only our interest in them ends.
    for (std::size_t i = 0; i < inputs.size(); ++i)
        if (i != index && i < ids.size() && ids[i] != 0) inputs[i]->RemoveContinuation(ids[i]);
    block->out->TrySetResult(index, false);
}

inline Task<std::size_t> WhenAnyStates(std::vector<std::shared_ptr<TaskStateBase>> states) {
    if (states.empty())
        return FromException<std::size_t>(
            std::make_exception_ptr(std::invalid_argument("WhenAny needs at least one task")));
    for (auto& state : states)
        if (!state)
            return FromException<std::size_t>(
                std::make_exception_ptr(std::invalid_argument("WhenAny was given an empty task")));
    auto block = std::make_shared<AnyBlock>();
    Task<std::size_t> result(block->out);
    block->inputs = states;
    block->ids.assign(states.size(), 0);
    for (std::size_t i = 0; i < states.size(); ++i) {
        {
            std::lock_guard lock(block->mutex);
            if (block->done) break;
        }
        Continuation c;
        c.callback = [block, i] { AnyArrived(block, i); };
        c.onMainThread = false;
        std::uint64_t id = 0;
        if (!states[i]->AddContinuation(std::move(c), id)) {
            AnyArrived(block, i);
            break;
        }
        std::lock_guard lock(block->mutex);
        if (block->done)
            states[i]->RemoveContinuation(id);
        else
            block->ids[i] = id;
    }
    return result;
}

template <class T>
std::vector<std::shared_ptr<TaskStateBase>> StatesOf(const std::vector<Task<T>>& tasks) {
    std::vector<std::shared_ptr<TaskStateBase>> states;
    states.reserve(tasks.size());
    for (const auto& task : tasks) states.push_back(task.StateHandle());
    return states;
}

}  // namespace Detail

// Completes when every task finished. An empty list completes at once.
inline Task<> WhenAll(const std::vector<Task<>>& tasks) {
    return Detail::WhenAllStates<void, void>(Detail::StatesOf(tasks));
}

template <class T>
requires(!std::is_void_v<T>) Task<std::vector<T>> WhenAll(const std::vector<Task<T>>& tasks) {
    return Detail::WhenAllStates<std::vector<T>, T>(Detail::StatesOf(tasks));
}

template <class... Ts>
Task<> WhenAll(const Task<Ts>&... tasks) {
    return Detail::WhenAllStates<void, void>({tasks.StateHandle()...});
}

// Completes with the index of the first task to finish, whatever its outcome (read the task to
// learn it). Tasks already finished at the call: the lowest index wins. An empty list fails.
inline Task<std::size_t> WhenAny(const std::vector<Task<>>& tasks) {
    return Detail::WhenAnyStates(Detail::StatesOf(tasks));
}

template <class T>
requires(!std::is_void_v<T>) Task<std::size_t> WhenAny(const std::vector<Task<T>>& tasks) {
    return Detail::WhenAnyStates(Detail::StatesOf(tasks));
}

template <class... Ts>
requires(sizeof...(Ts) > 0) Task<std::size_t> WhenAny(const Task<Ts>&... tasks) {
    return Detail::WhenAnyStates({tasks.StateHandle()...});
}

}  // namespace Engine::Tasks
