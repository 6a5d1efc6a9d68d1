#pragma once

// Engine-driven routines owned by a component.
//
//   Routine Blink(Light* light) { while (true) { light->Toggle(); co_await Tasks::WaitScaledSeconds(0.5); } }
//   RoutineHandle h = routines.Start(Blink(light));   // first step runs inside Start
//   routines.Stop(h);
//
// A routine awaits the frame-timed waits of Waits.h, any Task, another routine (co_await Child():
// it runs as part of this one and stops with it) or a started routine's handle (until it ends).
// Stopping is safe at any wait: the routine never resumes, its frame and locals are destroyed
// at once, and its wait registrations go with them. A routine that stops itself ends at its
// next suspension. An exception that escapes a routine is logged and ends it.

#include "platform/core/Task.h"
#include "platform/core/Waits.h"

#include <coroutine>
#include <cstddef>
#include <exception>
#include <functional>
#include <memory>
#include <vector>

namespace Engine {

class Object;
class RoutineHost;

namespace Tasks::Detail {
struct RoutineControl;
void ResumeRoutine(const std::shared_ptr<RoutineControl>& control, std::coroutine_handle<> frame);
}  // namespace Tasks::Detail

class [[nodiscard]] Routine {
public:
    struct promise_type;
    using Handle = std::coroutine_handle<promise_type>;

    struct FinalAwaiter {
        bool await_ready() const noexcept { return false; }
        void await_suspend(Handle frame) noexcept;
        void await_resume() const noexcept {}
    };

    struct promise_type {
        std::weak_ptr<Tasks::Detail::RoutineControl> control;
        std::coroutine_handle<> parent;
        std::exception_ptr error;
        bool starting = false;

        Routine get_return_object() { return Routine(Handle::from_promise(*this)); }
        std::suspend_always initial_suspend() noexcept { return {}; }
        FinalAwaiter final_suspend() noexcept { return {}; }
        void return_void() noexcept {}
        void unhandled_exception() noexcept { error = std::current_exception(); }

        // How a task resumes this frame: only while the routine still runs.
        std::function<void()> MakeResumer(std::coroutine_handle<> frame) const {
            return [control = control, frame] {
                if (auto c = control.lock()) Tasks::Detail::ResumeRoutine(c, frame);
            };
        }
    };

    // Runs a nested routine as part of the awaiting one.
    struct NestedAwaiter {
        Handle child;
        NestedAwaiter(Handle c) : child(c) {}
        NestedAwaiter(NestedAwaiter&& other) noexcept : child(std::exchange(other.child, {})) {}
        NestedAwaiter(const NestedAwaiter&) = delete;
        ~NestedAwaiter() {
            if (child) child.destroy();
        }
        bool await_ready() const noexcept { return !child; }
        bool await_suspend(Handle parent);
        void await_resume();
    };

    Routine() = default;
    explicit Routine(Handle frame) noexcept : frame_(frame) {}
    Routine(Routine&& other) noexcept : frame_(std::exchange(other.frame_, {})) {}
    Routine& operator=(Routine&& other) noexcept {
        if (this != &other) {
            if (frame_) frame_.destroy();
            frame_ = std::exchange(other.frame_, {});
        }
        return *this;
    }
    Routine(const Routine&) = delete;
    Routine& operator=(const Routine&) = delete;
    ~Routine() {
        if (frame_) frame_.destroy();
    }

    bool IsValid() const noexcept { return static_cast<bool>(frame_); }
    Handle Release() noexcept { return std::exchange(frame_, {}); }

    NestedAwaiter operator co_await() && noexcept { return NestedAwaiter(Release()); }

private:
    Handle frame_;
};

// Names a started routine. Handles keep a small record alive, never the routine itself.
class RoutineHandle {
public:
    RoutineHandle() = default;

    bool IsValid() const noexcept { return control_ != nullptr; }
    explicit operator bool() const noexcept { return IsValid(); }
    // Started, and neither finished nor stopped.
    bool IsRunning() const;
    // Succeeds when the routine ran to its end, is canceled when it was stopped, fails with its
    // exception when it threw (already logged, so never reported as unobserved).
    Task<> Completion() const;
    Tasks::Detail::TaskAwaiter<void> operator co_await() const { return Completion().operator co_await(); }

    friend bool operator==(const RoutineHandle& a, const RoutineHandle& b) noexcept { return a.control_ == b.control_; }

private:
    friend class RoutineHost;
    std::shared_ptr<Tasks::Detail::RoutineControl> control_;
};

// Runs routines for one owner. Components hold one and call StopAll when disabled or destroyed.
// Main thread only. Not movable: routines refer back to their host.
class RoutineHost {
public:
    // Failures escaping a routine are logged with this context object.
    explicit RoutineHost(const Object* logContext = nullptr) : context_(logContext) {}
    ~RoutineHost();
    RoutineHost(const RoutineHost&) = delete;
    RoutineHost& operator=(const RoutineHost&) = delete;

    // Runs the routine's first step now; an empty routine gives an empty handle.
    RoutineHandle Start(Routine routine);
    // Stopping a finished routine, an empty handle or another host's routine does nothing.
    void Stop(const RoutineHandle& handle);
    void StopAll();
    std::size_t RunningCount() const { return routines_.size(); }

    void SetLogContext(const Object* context) { context_ = context; }

private:
    friend struct Tasks::Detail::RoutineControl;
    void Detach(Tasks::Detail::RoutineControl* control);

    const Object* context_;
    std::vector<std::shared_ptr<Tasks::Detail::RoutineControl>> routines_;
};

}  // namespace Engine
