#pragma once

// Internal state of tweens and sequences; the public surface is Tween.h and Tweens.h.

#include "platform/core/Object.h"
#include "platform/core/Task.h"
#include "platform/tween/Ease.h"

#include <functional>
#include <memory>
#include <vector>

namespace Engine::Tweening {

enum class LoopType {
    Restart,  // every loop runs from the start value to the end value
    Yoyo,     // odd loops run back from the end to the start
};

// How an awaited tween ended.
enum class TweenEnd {
    Completed,  // it reached its end (or was completed by hand)
    Killed,     // it was stopped before: Kill, its target destroyed, its sequence killed
};

namespace detail {

class SequenceCore;

class TweenCore {
public:
    virtual ~TweenCore() = default;

    // ---- settings (fixed once the tween has started) ----
    float duration = 0.0f;  // one loop, without the delay
    float delay = 0.0f;
    int loops = 1;  // -1: endless
    LoopType loopType = LoopType::Restart;
    Ease ease = Ease::Unset;
    float overshoot = kDefaultOvershoot;
    float period = 0.0f;
    bool ignoreTimeScale = false;

    // Kill-by-target key, and the object whose destruction stops the tween (when it is one).
    const void* targetKey = nullptr;
    Ref<Object> targetObject;
    bool hasTargetObject = false;

    std::function<void()> onStart, onUpdate, onStepComplete, onComplete, onKill;
    // Made when the tween is first awaited; gets the outcome once the tween is killed.
    std::shared_ptr<Tasks::Detail::TaskState<TweenEnd>> ended;

    // ---- state ----
    bool started = false;  // the delay is over and start values were captured
    bool complete = false;
    bool killed = false;
    SequenceCore* parent = nullptr;  // set while nested; a nested tween is driven by its sequence
    float delayElapsed = 0.0f;
    // Top-level time since the tween was first advanced, delay included; summed as the task
    // scheduler sums its waits, so a tween and a wait of one length end in the same frame.
    double clock = 0.0;
    float position = 0.0f;  // played time over all loops, without the delay
    int completedLoops = 0;

    // One loop of the timeline (a sequence's is its items' extent).
    virtual float LoopDuration() const { return duration; }
    float FullDuration() const;  // all loops; infinite for endless loops
    int EffectiveLoops() const;  // nested endless loops count once
    bool TargetGone() const { return hasTargetObject && !targetObject; }

    // Top-level step by dt seconds of this tween's clock.
    void Advance(float dt);
    // Driven by the parent sequence: `local` is time since the item's start, delay included.
    void SetSequencedTime(float local, bool fireCallbacks);
    // Jumps to the end (endless loops: the end of the current loop) and completes.
    void CompleteNow();
    void Kill();
    // Hands awaiters the outcome of a killed tween (Completed when it had reached its end).
    void NotifyEnded();
    Task<TweenEnd> Completion();

protected:
    // Captures start values; called once, when the delay is over.
    virtual void Startup() {}
    // Shows the state at `innerTime` (0..LoopDuration()) of a loop running forward or backward.
    // `fireCallbacks` is false for jumps (a restart back to the start) and backward moves.
    virtual void Render(float innerTime, bool forward, bool fireCallbacks) = 0;
    // The eased progress 0..1 of the state at `innerTime` of a loop running forward or backward.
    float EasedProgress(float innerTime, bool forward) const {
        float d = LoopDuration();
        float t = d > 0.0f ? innerTime / d : 1.0f;
        if (!forward) t = 1.0f - t;
        return Evaluate(ease, t, overshoot, period);
    }

private:
    void MoveTo(float newPosition, bool fireCallbacks);
    void RenderAt(float p, bool fireCallbacks);
    bool LoopForward(int loop) const { return loopType != LoopType::Yoyo || loop % 2 == 0; }
    void Finish();
};

// A tween of one value between a captured start and a fixed end.
template <class T>
class ValueTweenCore final : public TweenCore {
public:
    using Getter = std::function<T()>;
    using Setter = std::function<void(const T&)>;
    using Mix = T (*)(const T& from, const T& to, float t);

    ValueTweenCore(Getter g, Setter s, T endValue, Mix mix)
        : getter(std::move(g)), setter(std::move(s)), end(endValue), mix_(mix) {}

    Getter getter;
    Setter setter;
    T start{};
    T end;

protected:
    void Startup() override {
        if (!TargetGone()) start = getter();
    }
    void Render(float innerTime, bool forward, bool) override {
        if (TargetGone()) return;
        setter(mix_(start, end, EasedProgress(innerTime, forward)));
    }

private:
    Mix mix_;
};

class SequenceCore final : public TweenCore {
public:
    struct Item {
        float start;
        float span;  // delay + full duration of the nested tween
        std::shared_ptr<TweenCore> tween;
    };
    struct Callback {
        float time;
        std::function<void()> fn;
        bool fired = false;
    };

    std::vector<Item> items;  // kept ordered by start time, insertion order among equals
    std::vector<Callback> callbacks;
    float timelineEnd = 0.0f;
    float lastItemStart = 0.0f;

    float LoopDuration() const override { return timelineEnd; }
    void AddItem(float start, std::shared_ptr<TweenCore> tween);

protected:
    void Render(float innerTime, bool forward, bool fireCallbacks) override;
};

}  // namespace detail
}  // namespace Engine::Tweening
