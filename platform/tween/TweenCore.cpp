/*
 * Plays tweens and sequences. A top-level tween is stepped by Advance, which waits out the delay,
 * captures start values, moves the position and finishes; a nested one is placed by its sequence
 * through SetSequencedTime and may be rewound and replayed. Both paths turn a position into a loop
 * and an inner time and hand that to Render, which for a sequence drives its items in turn. User
 * callbacks can kill the tween midway, so killed is checked again after they run.
 */
#include "platform/tween/TweenCore.h"

#include "platform/core/Time.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace Engine::Tweening::detail {
namespace {
constexpr float kInfinity = std::numeric_limits<float>::infinity();
// Beyond this many loops crossed in one step, only the count moves on (tiny loops, long frames).
constexpr int kMaxRenderedCrossings = 2;
}  // namespace

int TweenCore::EffectiveLoops() const {
    // The parent supplies the repetition, and an endless item would give its timeline an infinite
    // length.
    if (loops < 0) return parent ? 1 : -1;
    return loops < 1 ? 1 : loops;
}

float TweenCore::FullDuration() const {
    float d = LoopDuration();
    if (d <= 0.0f) return 0.0f;
    int l = EffectiveLoops();
    return l < 0 ? kInfinity : d * static_cast<float>(l);
}

void TweenCore::Advance(float dt) {
    if (killed || complete) return;
    clock += dt;
    if (!started) {
        delayElapsed = static_cast<float>(clock);
        // A clock short of the delay by no more than kTimeSlack counts as having reached it.
        if (clock + kTimeSlack < delay) return;
        started = true;
        Startup();
        if (onStart) onStart();
        if (killed) return;
    }
    const float total = FullDuration();
    // Time beyond the delay is played in the same step: delay 0.5 and clock 0.6 start the tween at
    // 0.1.
    const double played = clock - delay;
    // The max keeps the position from going back, also when the slack let the tween start with
    // played slightly below 0.
    const float next = played + kTimeSlack >= total ? total : std::max(position, static_cast<float>(played));
    MoveTo(next, true);
    if (killed) return;
    if (onUpdate) onUpdate();
    if (killed) return;
    if (position >= total) Finish();
}

void TweenCore::SetSequencedTime(float local, bool fireCallbacks) {
    if (killed) return;
    const float total = FullDuration();
    float p = std::min(local - delay, total);
    if (p < 0.0f) {
        // Before its start again (the sequence restarted or runs backward): show the start once.
        if (started && (position > 0.0f || complete)) {
            // Clearing complete lets onComplete fire again on the next pass. started stays set, so
            // the captured start value is kept and onStart does not repeat.
            position = 0.0f;
            completedLoops = 0;
            complete = false;
            // A zero-length value tween reads as progress 1 when forward; passing false turns that
            // into 0, its start.
            Render(0.0f, LoopDuration() > 0.0f, false);
        }
        return;
    }
    if (!started) {
        started = true;
        Startup();
        if (fireCallbacks && onStart) onStart();
    } else if (p == position) {
        return;  // nothing moved
    }
    if (fireCallbacks && p >= position) {
        MoveTo(p, true);
    } else {
        // A silent move sets the state directly, without walking the loops in between.
        position = p;
        RenderAt(p, false);
        float d = LoopDuration();
        completedLoops = d > 0.0f ? std::min(static_cast<int>(std::floor(p / d)), EffectiveLoops()) : 0;
    }
    if (fireCallbacks && onUpdate) onUpdate();
    if (p >= total) {
        if (!complete) {
            // No Finish() here: the tween must stay unkilled so that its sequence can replay it.
            complete = true;
            if (fireCallbacks && onComplete) onComplete();
        }
    } else {
        complete = false;
    }
}

void TweenCore::MoveTo(float next, bool fireCallbacks) {
    float d = LoopDuration();
    if (d <= 0.0f) {
        position = next;
        Render(0.0f, true, fireCallbacks);
        // With no length to divide into loops, the tween counts as one run, reported once.
        if (completedLoops == 0) {
            completedLoops = 1;
            if (fireCallbacks && onStepComplete) onStepComplete();
        }
        return;
    }
    if (next < position) {  // backward (a sequence running back): no callbacks
        position = next;
        RenderAt(next, false);
        completedLoops = std::min(static_cast<int>(std::floor(next / d)), std::max(EffectiveLoops(), 0));
        return;
    }
    const int total = EffectiveLoops();
    auto completedAt = [&](float p) {
        int c = static_cast<int>(std::floor(p / d));
        return total < 0 ? c : std::min(c, total);
    };
    const int from = completedAt(position), to = completedAt(next);
    // Going from 0.5 to 2.2 with 1 second loops ends loops 0 and 1, then shows 0.2 of loop 2.
    // Showing each end and the following start lets a sequence fire its late callbacks and rearm
    // them. Crossing ten loops renders just the ends of the first two and the last, but
    // onStepComplete fires for all ten.
    for (int loop = from; loop < to; ++loop) {
        int k = loop - from;
        if (k < kMaxRenderedCrossings || loop == to - 1) Render(d, LoopForward(loop), fireCallbacks);
        completedLoops = loop + 1;
        if (fireCallbacks && onStepComplete) onStepComplete();
        if (killed) return;
        bool more = total < 0 || loop + 1 < total;
        if (more && (k < kMaxRenderedCrossings || loop == to - 1)) Render(0.0f, LoopForward(loop + 1), false);
    }
    // Written after the crossings, so an onStepComplete that reads the position gets the value
    // from before this step.
    position = next;
    RenderAt(next, fireCallbacks);
}

void TweenCore::RenderAt(float p, bool fireCallbacks) {
    float d = LoopDuration();
    if (d <= 0.0f) {
        Render(0.0f, true, fireCallbacks);
        return;
    }
    int loop = static_cast<int>(std::floor(p / d));
    int total = EffectiveLoops();
    // At position 3 of three 1 second loops, floor gives loop 3; stepping back to loop 2 shows its
    // end, not the start of a fourth.
    if (total >= 0 && loop >= total) loop = total - 1;
    float inner = std::clamp(p - static_cast<float>(loop) * d, 0.0f, d);
    Render(inner, LoopForward(loop), fireCallbacks);
}

void TweenCore::Finish() {
    // Set before Kill() so that awaiters receive Completed. If onComplete kills the tween itself,
    // the Kill() below returns at once.
    complete = true;
    if (onComplete) onComplete();
    Kill();
}

void TweenCore::CompleteNow() {
    if (killed || complete) return;
    if (!started) {
        started = true;
        // The start value is needed even for a jump, as a Yoyo tween with two loops ends on it.
        // onStart is not called on this path.
        Startup();
    }
    float total = FullDuration();
    if (std::isinf(total)) {
        float d = LoopDuration();
        // Position 2.3 with 1 second loops completes at 3. d is above 0 here, since a zero-length
        // tween has a finite total.
        total = (std::floor(position / d) + 1.0f) * d;
    }
    MoveTo(total, true);
    if (killed) return;
    Finish();
}

void TweenCore::Kill() {
    if (killed) return;
    // Set first, so a Kill() from inside onKill does nothing.
    killed = true;
    if (auto* seq = dynamic_cast<SequenceCore*>(this))
        for (auto& item : seq->items) {
            item.tween->killed = true;  // nested tweens end with their sequence
            item.tween->NotifyEnded();
        }
    if (onKill) onKill();
    NotifyEnded();
}

void TweenCore::NotifyEnded() {
    // Waits for killed, not complete, so a nested tween that reached its end still answers only
    // when it is stopped or its sequence ends.
    if (killed && ended && !ended->IsCompleted())
        ended->TrySetResult(complete ? TweenEnd::Completed : TweenEnd::Killed, false);
}

Task<TweenEnd> TweenCore::Completion() {
    if (!ended) ended = std::make_shared<Tasks::Detail::TaskState<TweenEnd>>();
    // A tween killed before anyone awaited it had no state to fill, so the outcome is delivered
    // now.
    NotifyEnded();
    return Task<TweenEnd>(ended);
}

// ---------------------------------------------------------------------------------------------

void SequenceCore::AddItem(float start, std::shared_ptr<TweenCore> tween) {
    // Must come before FullDuration(): with a parent set, an endless tween counts one loop,
    // otherwise its span would be infinite.
    tween->parent = this;
    float span = tween->delay + tween->FullDuration();
    // upper_bound inserts after items with the same start, so among equals the one added later is
    // applied later in forward play.
    auto at = std::upper_bound(items.begin(), items.end(), start, [](float s, const Item& i) { return s < i.start; });
    items.insert(at, Item{start, span, std::move(tween)});
    timelineEnd = std::max(timelineEnd, start + span);
    lastItemStart = start;
}

void SequenceCore::Render(float innerTime, bool forward, bool fireCallbacks) {
    // Converts to a place on the timeline: 1 second into a backward loop of a 3 second sequence is
    // 2.
    float q = forward ? innerTime : timelineEnd - innerTime;
    bool fire = fireCallbacks && forward;
    // Forward play applies items in start order so later ones win; a move back (or a restart) applies
    // them in reverse so that the earliest item's value is what stays.
    auto drive = [&](Item& item) {
        // Past its end an item is held at its span, where SetSequencedTime sees no movement and
        // returns. A finished tween therefore does not overwrite a later one on the same value.
        float local = q - item.start;
        if (local < 0.0f)
            item.tween->SetSequencedTime(-1.0f - item.tween->delay, false);
        else
            item.tween->SetSequencedTime(std::min(local, item.span), fire);
    };
    if (fire) {
        for (std::size_t i = 0; i < items.size() && !killed; ++i) drive(items[i]);
    } else {
        for (std::size_t i = items.size(); i-- > 0 && !killed;) drive(items[i]);
    }
    // Callbacks run after the items and in the order they were added, whatever their times.
    for (std::size_t i = 0; i < callbacks.size() && !killed; ++i) {
        Callback& c = callbacks[i];
        // Rearms callbacks that lie ahead. The equality case covers a restart landing on 0, so a
        // callback at time 0 fires again in the next loop.
        if (q < c.time || (!fireCallbacks && q <= c.time)) {
            c.fired = false;
        } else if (fire && !c.fired) {
            // Marked before the call, so completing the sequence from inside the callback does not
            // fire it twice.
            c.fired = true;
            if (c.fn) c.fn();
        }
    }
}

}  // namespace Engine::Tweening::detail
