#pragma once

#include "platform/core/Object.h"
#include "platform/tween/Ease.h"
#include "platform/tween/TweenCore.h"

#include <functional>
#include <memory>

namespace Engine::Tweening {

// Handle to a tween made by Tweens (a value tween or a sequence). Copies share one tween. A handle
// stays safe after its tween completed or was killed: setters then do nothing and queries read it as
// inactive. Settings must be made before the tween starts (in the frame it was made), as the tween
// library does; later changes are ignored with a warning.
//
//   Tweens::LocalMove(transform, {0, 1, 0}, 0.2f).SetEase(Ease::OutBack).OnComplete([] { ... });
class Tween {
public:
    Tween() = default;

    Tween& SetDelay(float seconds);
    Tween& SetEase(Ease ease);
    // Overshoot of the Back curves, amplitude and period of the Elastic ones.
    Tween& SetEase(Ease ease, float overshootOrAmplitude, float period = 0.0f);
    // loops: the number of runs, -1 for endless; 0 counts as 1.
    Tween& SetLoops(int loops, LoopType loopType = LoopType::Restart);
    // Runs on the unscaled clock, so a time scale of 0 does not hold it.
    Tween& SetIgnoreTimeScale(bool ignore = true);
    // The key for Tweens::Kill(target). An object target also stops the tween, silently (no
    // callbacks), once the object is destroyed.
    Tween& SetTarget(const Object& target);
    Tween& SetTarget(const void* key);

    Tween& OnStart(std::function<void()> fn);
    Tween& OnUpdate(std::function<void()> fn);
    // After every completed loop, the last one included.
    Tween& OnStepComplete(std::function<void()> fn);
    Tween& OnComplete(std::function<void()> fn);
    // When the tween goes away for any reason but a destroyed target: completion, Kill, Complete.
    Tween& OnKill(std::function<void()> fn);

    // Stops the tween where it is (complete: jumps to the end and fires OnComplete first). A tween
    // inside a sequence stops changing its value; the sequence runs on, its timeline unchanged.
    void Kill(bool complete = false);
    void Complete() { Kill(true); }

    // Still running or waiting for its delay (false once completed or killed).
    bool IsActive() const;
    bool IsComplete() const;
    // The delay is over.
    bool IsStarted() const;
    // Without the delay; infinite for endless loops when includeLoops.
    float Duration(bool includeLoops = true) const;
    float Elapsed(bool includeLoops = true) const;
    float Delay() const;
    int CompletedLoops() const;
    bool IsValid() const { return core_ != nullptr; }

    // Completes when the tween ends: Completed once it reached its end (or Complete() was called),
    // Killed when it was stopped before (Kill, its target destroyed, its sequence killed). Awaiters
    // resume in the frame it ended, right after that frame's tween pass; an ended tween (or an empty
    // handle, as Killed) answers at once. A tween nested in a sequence ends with its sequence.
    //   if (co_await Tweens::LocalMove(t, end, 0.3f) == TweenEnd::Completed) ...
    Task<TweenEnd> Completion() const;
    Tasks::Detail::TaskAwaiter<TweenEnd> operator co_await() const { return Completion().operator co_await(); }
    bool operator==(const Tween& other) const { return core_ == other.core_; }

    // For the library's factories.
    static Tween FromCore(std::shared_ptr<detail::TweenCore> core);

protected:
    friend class Tweens;
    friend class Sequence;
    explicit Tween(std::shared_ptr<detail::TweenCore> core) : core_(std::move(core)) {}
    // The core when it can still be configured, else nullptr (with a warning when it has started).
    detail::TweenCore* Configurable(const char* what) const;

    std::shared_ptr<detail::TweenCore> core_;
};

// A timeline of nested tweens, intervals and callbacks. Nested tweens are taken out of the tween
// list and driven by the sequence; their own time-scale setting does not apply and endless loops
// inside a sequence run once.
class Sequence : public Tween {
public:
    Sequence() = default;

    // At the current end of the sequence.
    Sequence& Append(const Tween& tween);
    // At the start of the tween or interval added last, so both run together.
    Sequence& Join(const Tween& tween);
    // At `time` seconds from the sequence's start.
    Sequence& Insert(float time, const Tween& tween);
    Sequence& AppendInterval(float seconds);
    Sequence& AppendCallback(std::function<void()> fn);
    Sequence& InsertCallback(float time, std::function<void()> fn);

private:
    friend class Tweens;
    explicit Sequence(std::shared_ptr<detail::SequenceCore> core) : Tween(std::move(core)) {}
    detail::SequenceCore* Seq(const char* what) const;
    bool Adoptable(const Tween& tween) const;
};

}  // namespace Engine::Tweening
