/*
 * Implements the handles through which callers set up and query tweens. A handle holds a shared
 * pointer, so a setter writes straight into the core its copies share and returns the handle for
 * chaining. Setters of timing, ease, target or sequence content go through Configurable first,
 * which refuses a killed or started tween; callbacks need only a live one. Sequence methods turn
 * each addition into a time on the timeline, which the core plays back later.
 */
#include "platform/tween/Tween.h"

#include "platform/core/Debug.h"
#include "platform/tween/Tweens.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace Engine::Tweening {

detail::TweenCore* Tween::Configurable(const char* what) const {
    if (!core_ || core_->killed) return nullptr;
    if (core_->started) {
        Debug::LogWarning(std::string("Tween: ") + what + " after the tween started is ignored");
        return nullptr;
    }
    return core_.get();
}

// An empty handle has no core to wait on, so it answers with a finished task instead of one that
// would never resume.
Task<TweenEnd> Tween::Completion() const { return core_ ? core_->Completion() : Tasks::FromResult(TweenEnd::Killed); }

namespace {
// A sequence places its items when they are added, so their timing is fixed from then on.
bool TimingOpen(detail::TweenCore* c, const char* what) {
    // Configurable has already dealt with the null case, so no second warning is logged.
    if (!c) return false;
    if (c->parent) {
        Debug::LogWarning(std::string("Tween: ") + what + " after adding the tween to a sequence is ignored");
        return false;
    }
    return true;
}
}  // namespace

Tween& Tween::SetDelay(float seconds) {
    if (auto* c = Configurable("SetDelay"); TimingOpen(c, "SetDelay")) c->delay = std::max(0.0f, seconds);
    return *this;
}

Tween& Tween::SetEase(Ease ease) {
    // Unset is resolved now, so a later change of Tweens::defaultEase leaves this tween as it is.
    if (auto* c = Configurable("SetEase")) c->ease = ease == Ease::Unset ? Tweens::defaultEase : ease;
    return *this;
}

Tween& Tween::SetEase(Ease ease, float overshootOrAmplitude, float period) {
    if (auto* c = Configurable("SetEase")) {
        c->ease = ease == Ease::Unset ? Tweens::defaultEase : ease;
        c->overshoot = overshootOrAmplitude;
        c->period = period;
    }
    return *this;
}

Tween& Tween::SetLoops(int loops, LoopType loopType) {
    if (auto* c = Configurable("SetLoops"); TimingOpen(c, "SetLoops")) {
        // Every negative count is stored as -1, and 0 becomes 1.
        c->loops = loops < 0 ? -1 : std::max(1, loops);
        c->loopType = loopType;
    }
    return *this;
}

Tween& Tween::SetIgnoreTimeScale(bool ignore) {
    if (auto* c = Configurable("SetIgnoreTimeScale")) c->ignoreTimeScale = ignore;
    return *this;
}

Tween& Tween::SetTarget(const Object& target) {
    if (auto* c = Configurable("SetTarget")) {
        // The address serves as the key for comparison, while the Ref notices the object's
        // destruction. The flag tells "never had an object" from "object destroyed", since the Ref
        // is empty in both cases.
        c->targetKey = &target;
        c->targetObject = Ref<Object>(const_cast<Object*>(&target));
        c->hasTargetObject = true;
    }
    return *this;
}

Tween& Tween::SetTarget(const void* key) {
    if (auto* c = Configurable("SetTarget")) {
        c->targetKey = key;
        c->targetObject.Reset();
        // Must be cleared with the Ref, or TargetGone() would take the empty Ref for a destroyed
        // object. An object passed by address also lands in this overload and counts as a bare
        // key.
        c->hasTargetObject = false;
    }
    return *this;
}

// Callbacks may be attached at any time while the tween lives (an OnComplete after it started, say).
Tween& Tween::OnStart(std::function<void()> fn) {
    // There is one slot per event, so a second call replaces the earlier callback.
    if (core_ && !core_->killed) core_->onStart = std::move(fn);
    return *this;
}
Tween& Tween::OnUpdate(std::function<void()> fn) {
    if (core_ && !core_->killed) core_->onUpdate = std::move(fn);
    return *this;
}
Tween& Tween::OnStepComplete(std::function<void()> fn) {
    if (core_ && !core_->killed) core_->onStepComplete = std::move(fn);
    return *this;
}
Tween& Tween::OnComplete(std::function<void()> fn) {
    if (core_ && !core_->killed) core_->onComplete = std::move(fn);
    return *this;
}
Tween& Tween::OnKill(std::function<void()> fn) {
    if (core_ && !core_->killed) core_->onKill = std::move(fn);
    return *this;
}

void Tween::Kill(bool complete) {
    if (!core_ || core_->killed) return;
    if (complete)
        core_->CompleteNow();
    else
        core_->Kill();
}

// complete is tested apart from killed because a nested tween that reached its end stays unkilled
// until its sequence ends.
bool Tween::IsActive() const { return core_ && !core_->killed && !core_->complete; }
bool Tween::IsComplete() const { return core_ && core_->complete; }
bool Tween::IsStarted() const { return core_ && core_->started; }
float Tween::Duration(bool includeLoops) const {
    if (!core_) return 0.0f;
    return includeLoops ? core_->FullDuration() : core_->LoopDuration();
}
float Tween::Elapsed(bool includeLoops) const {
    if (!core_) return 0.0f;
    if (includeLoops) return core_->position;
    float d = core_->LoopDuration();
    // Takes off the whole loops: position 2.5 with loops of 1 second gives 0.5. A zero-length loop
    // is kept out of the division.
    return d > 0.0f ? core_->position - std::floor(core_->position / d) * d : 0.0f;
}
float Tween::Delay() const { return core_ ? core_->delay : 0.0f; }
int Tween::CompletedLoops() const { return core_ ? core_->completedLoops : 0; }

// ---------------------------------------------------------------------------------------------

detail::SequenceCore* Sequence::Seq(const char* what) const {
    // The cast relies on a Sequence being constructed from a SequenceCore; null stays null through
    // it.
    return static_cast<detail::SequenceCore*>(Configurable(what));
}

// Needs a non-null core_, which is why callers test Seq() first. The first reason found is the one
// logged.
bool Sequence::Adoptable(const Tween& tween) const {
    const auto& c = tween.core_;
    const char* why = nullptr;
    if (!c || c->killed)
        why = "the tween is gone";
    else if (c == core_)
        why = "a sequence cannot hold itself";
    else if (c->parent)
        why = "the tween is already in a sequence";
    else if (c->started)
        why = "the tween has already started";
    // Walks up through the enclosing sequences. If A holds B, adding A to B would close a ring,
    // and driving either would recurse without end.
    for (auto* p = core_->parent; !why && p; p = p->parent)
        if (p == c.get()) why = "the sequence is inside that tween";
    if (why) Debug::LogWarning(std::string("Sequence: tween not added: ") + why);
    return why == nullptr;
}

Sequence& Sequence::Append(const Tween& tween) {
    // After a 1 second tween with a 0.5 second delay, timelineEnd is 1.5 and the next Append
    // starts there.
    if (auto* s = Seq("Append"); s && Adoptable(tween)) s->AddItem(s->timelineEnd, tween.core_);
    return *this;
}

Sequence& Sequence::Join(const Tween& tween) {
    // Append A (1 s), then B: lastItemStart is 1, so a joined C starts at 1 along with B. Insert
    // moves this mark too.
    if (auto* s = Seq("Join"); s && Adoptable(tween)) s->AddItem(s->lastItemStart, tween.core_);
    return *this;
}

Sequence& Sequence::Insert(float time, const Tween& tween) {
    if (auto* s = Seq("Insert"); s && Adoptable(tween)) s->AddItem(std::max(0.0f, time), tween.core_);
    return *this;
}

Sequence& Sequence::AppendInterval(float seconds) {
    if (auto* s = Seq("AppendInterval")) {
        // The interval counts as the last item, so a following Join runs during the pause rather
        // than with the tween before it.
        s->lastItemStart = s->timelineEnd;
        s->timelineEnd += std::max(0.0f, seconds);
    }
    return *this;
}

Sequence& Sequence::AppendCallback(std::function<void()> fn) {
    // The time is fixed at the present end and lastItemStart is left alone, so a Join after this
    // still aligns with the last tween or interval.
    if (auto* s = Seq("AppendCallback")) s->callbacks.push_back({s->timelineEnd, std::move(fn)});
    return *this;
}

Sequence& Sequence::InsertCallback(float time, std::function<void()> fn) {
    if (auto* s = Seq("InsertCallback")) {
        time = std::max(0.0f, time);
        s->callbacks.push_back({time, std::move(fn)});
        // Playback stops at timelineEnd, so a callback beyond it would not be reached unless the
        // timeline grew.
        s->timelineEnd = std::max(s->timelineEnd, time);
    }
    return *this;
}

}  // namespace Engine::Tweening
