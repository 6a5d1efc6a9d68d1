/*
 * Builds tweens and sequences and drives them once per frame. The factory functions wrap a
 * property in a getter and a setter, or use a core with its own motion, then register that core
 * with one shared manager and hand back a handle. The manager's frame hook advances the registered
 * cores by scaled or unscaled time, in the order they were added. Cores inside a sequence are left
 * to their parent and dropped from the list. Killed ones are only marked at first and removed when
 * no pass is running. The list is emptied when the hidden host object is destroyed.
 */
#include "platform/tween/Tweens.h"

#include "platform/core/Behaviour.h"
#include "platform/core/Debug.h"
#include "platform/core/FrameHooks.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Time.h"
#include "platform/core/Transform.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/RectTransform.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <memory>
#include <vector>

namespace Engine::Tweening {

// Read when a tween is made, so a change affects later tweens only. Punches and sequences set
// Linear instead.
Ease Tweens::defaultEase = Ease::OutQuad;

namespace {
using detail::TweenCore;

// Ends a tween without running its OnKill or OnComplete, yet still tells whoever awaits it. The
// flag is set first, so code that resumes sees the tween as ended. A sequence takes its items with
// it, including nested sequences.
void KillSilently(TweenCore& core) {
    core.killed = true;
    if (auto* seq = dynamic_cast<detail::SequenceCore*>(&core))
        for (auto& item : seq->items) KillSilently(*item.tween);
    core.NotifyEnded();
}

// Engine reset: whatever still waits for these tweens goes without being resumed.
void Abandon(TweenCore& core) {
    core.killed = true;
    if (auto* seq = dynamic_cast<detail::SequenceCore*>(&core))
        for (auto& item : seq->items) Abandon(*item.tween);
    // Drops the waiters where KillSilently would notify them.
    if (core.ended) core.ended->Abandon();
}

// Owns a share in each top-level tween. Entries marked killed or given a parent may linger in the
// list until the next Compact, so each loop over it has to test for both.
class Manager {
public:
    // May be called from a callback in the middle of Update, in which case the vector can move its
    // storage.
    void Add(std::shared_ptr<TweenCore> core) {
        EnsureRunning();
        tweens_.push_back(std::move(core));
    }

    void Update() {
        // Awaiters of tweens that end in this pass resume once it is over, still in this frame.
        Tasks::Detail::ResumeScope resumeAfterPass;
        // Tweens made during this pass (in callbacks) wait for the next frame.
        const std::size_t count = tweens_.size();
        // While this is set Compact does nothing, so a kill by target from a callback can't shift
        // the entries the index loop has yet to visit.
        updating_ = true;
        for (std::size_t i = 0; i < count; ++i) {
            // A copy and not a reference: a callback that adds a tween may reallocate the vector,
            // and the core must stay alive until its Advance returns.
            std::shared_ptr<TweenCore> core = tweens_[i];
            // An earlier tween's callback may have killed this one in the same pass. One with a
            // parent is advanced by its sequence and would otherwise run at double speed.
            if (core->killed || core->parent) continue;
            // Tested before the advance because the setters hold raw pointers to the target and
            // would write to a destroyed object.
            if (core->TargetGone()) {
                KillSilently(*core);
                continue;
            }
            try {
                core->Advance(core->ignoreTimeScale ? Time::unscaledDeltaTime() : Time::deltaTime());
            } catch (const std::exception& e) {
                Debug::LogException(e);  // a failing callback stops its own tween, not the others
                KillSilently(*core);
            }
        }
        // Has to be cleared before Compact, which returns early while it is set.
        updating_ = false;
        Compact();
    }

    template <class F>
    int ForEachLive(const void* key, bool anyKey, F&& f) {
        // The matches are copied first because `f` may run callbacks that add tweens or kill
        // others, both of which change the list. The result is the number of matches before `f`
        // ran, even if one callback killed a later match.
        std::vector<std::shared_ptr<TweenCore>> hits;
        // Keys are compared as addresses, so the caller has to pass the same object that was set
        // as the target.
        for (auto& core : tweens_)
            if (!core->killed && !core->parent && (anyKey || core->targetKey == key)) hits.push_back(core);
        for (auto& core : hits) f(*core);
        Compact();
        return static_cast<int>(hits.size());
    }

    // Killed and nested tweens may still be in the list during a pass, so its size would be too
    // high.
    int Count() const {
        int n = 0;
        for (auto& core : tweens_)
            if (!core->killed && !core->parent) ++n;
        return n;
    }

    // The host object goes with every engine reset; so do the tweens and what their callbacks hold.
    void Clear() {
        // The list is taken out first, so anything that runs while the old tweens are abandoned
        // and released finds an empty manager.
        auto old = std::move(tweens_);
        tweens_.clear();
        for (auto& core : old) Abandon(*core);
    }

private:
    void EnsureRunning();
    // Erasing gives up only this list's share of a tween; handles that still refer to it remain
    // usable.
    void Compact() {
        if (updating_) return;
        std::erase_if(tweens_, [](const std::shared_ptr<TweenCore>& c) { return c->killed || c->parent; });
    }

    std::vector<std::shared_ptr<TweenCore>> tweens_;
    // 0 means that the hook has not been added yet.
    FrameHooks::Id hook_ = 0;
    Ref<SceneObject> host_;
    bool updating_ = false;
};

// Built on first use, so tweens can be made without regard to the order in which static objects
// are initialised.
Manager& TheManager() {
    static Manager manager;
    return manager;
}

// Has no behaviour per frame; its destruction is the signal that the engine has been reset and the
// tweens must go.
class TweensHost final : public Behaviour {
public:
    ~TweensHost() override { TheManager().Clear(); }
};

void Manager::EnsureRunning() {
    // The hook is added once and kept, while the host is tested on each Add because a reset may
    // have destroyed it.
    if (!hook_)
        hook_ = FrameHooks::Add(
            FramePhase::Update, [] { TheManager().Update(); }, 100);
    if (!host_) {
        SceneObject& go = SceneObject::Create("[Tweens]");
        go.AddComponent<TweensHost>();
        // Without this a scene change would destroy the host and thereby end each running tween.
        Object::KeepAcrossSceneLoads(go);
        host_ = Ref<SceneObject>(go);
    }
}

template <class T>
Tween MakeValue(std::function<T()> getter, std::function<void(const T&)> setter, const T& end, float duration,
                typename detail::ValueTweenCore<T>::Mix mix) {
    auto core = std::make_shared<detail::ValueTweenCore<T>>(std::move(getter), std::move(setter), end, mix);
    // A negative duration becomes 0. The getter isn't called here: the start value is read when
    // the tween starts, so a delayed tween picks up changes made in the meantime.
    core->duration = std::max(0.0f, duration);
    core->ease = Tweens::defaultEase;
    TheManager().Add(core);
    return Tween::FromCore(core);
}

// Not clamped, because some curves overshoot: with an eased progress of 1.1, a mix from 0 to 10
// has to give 11.
float MixFloat(const float& a, const float& b, float t) { return a + (b - a) * t; }
Vector2 MixVector2(const Vector2& a, const Vector2& b, float t) { return Vector2::LerpUnclamped(a, b, t); }
Vector3 MixVector3(const Vector3& a, const Vector3& b, float t) { return Vector3::LerpUnclamped(a, b, t); }
Color MixColor(const Color& a, const Color& b, float t) { return Color::LerpUnclamped(a, b, t); }
Quaternion MixQuaternion(const Quaternion& a, const Quaternion& b, float t) {
    return Quaternion::SlerpUnclamped(a, b, t);
}

// Hops along the way: the base path follows the eased progress and each hop is a parabola on top.
class JumpCore final : public TweenCore {
public:
    JumpCore(Transform& t, const Vector3& end, float power, int jumps)
        : transform_(&t), end_(end), power_(power), jumps_(jumps) {}

protected:
    void Startup() override {
        // Read at the start and not in the constructor, so a delayed jump leaves from where the
        // object is by then.
        if (!TargetGone()) start_ = transform_->localPosition();
    }
    void Render(float innerTime, bool forward, bool) override {
        if (TargetGone()) return;
        const float e = EasedProgress(innerTime, forward);
        Vector3 p = Vector3::LerpUnclamped(start_, end_, e);
        // The whole part of `hop` is the number of finished hops and `s` the position within the
        // current one. With 2 jumps, e = 0.25 gives hop = 0.5 and s = 0.5, the top of the first
        // hop.
        float hop = e * static_cast<float>(jumps_);
        float s = hop - std::floor(hop);
        // 4 * s * (1 - s) is 0 at both ends of a hop and 1 in its middle, so `power_` is the
        // height in units. Outside 0 to 1, as with an overshooting ease, the path continues
        // without a hop.
        if (e > 0.0f && e < 1.0f) p.y += power_ * 4.0f * s * (1.0f - s);
        transform_->SetLocalPosition(p);
    }

private:
    Transform* transform_;  // guarded by the tween's target
    Vector3 start_;
    Vector3 end_;
    float power_;
    int jumps_;
};

// Swings around the start scale; the swing's size falls linearly to 0, so the last frame is the start.
class PunchCore final : public TweenCore {
public:
    PunchCore(Transform& t, const Vector3& punch, int vibrato, float elasticity)
        : transform_(&t), punch_(punch), vibrato_(vibrato), elasticity_(elasticity) {}

protected:
    void Startup() override {
        if (!TargetGone()) start_ = transform_->localScale();
    }
    void Render(float innerTime, bool forward, bool) override {
        if (TargetGone()) return;
        const float e = EasedProgress(innerTime, forward);
        // Each unit of `vibrato_` is one half wave, forward and back in turn. From e = 1 on the
        // swing is set to 0 outright, because the rounded pi leaves a small remainder and an ease
        // beyond 1 would turn the falloff negative.
        float swing = e >= 1.0f ? 0.0f : std::sin(e * static_cast<float>(vibrato_) * 3.14159265f);
        // Shrinks just the backswing: 0 removes it and 1 makes it as wide as the forward one.
        if (swing < 0.0f) swing *= elasticity_;
        transform_->SetLocalScale(start_ + punch_ * (swing * (1.0f - e)));
    }

private:
    Transform* transform_;  // guarded by the tween's target
    Vector3 start_;
    Vector3 punch_;
    int vibrato_;
    float elasticity_;
};

// The target is both the key for Kill and IsTweening and the guard for the raw transform pointer
// in the getter and setter.
Tween OnTransform(Tween tween, Transform& t) { return tween.SetTarget(t); }
}  // namespace

Tween Tween::FromCore(std::shared_ptr<detail::TweenCore> core) { return Tween(std::move(core)); }

Tween Tweens::To(std::function<float()> getter, std::function<void(float)> setter, float end, float duration) {
    // No target is set here, so a kill by target can't find this tween unless the caller adds one
    // with SetTarget.
    return MakeValue<float>(
        std::move(getter), [s = std::move(setter)](const float& v) { s(v); }, end, duration, &MixFloat);
}
Tween Tweens::To(std::function<Vector2()> getter, std::function<void(const Vector2&)> setter, const Vector2& end,
                 float duration) {
    return MakeValue<Vector2>(std::move(getter), std::move(setter), end, duration, &MixVector2);
}
Tween Tweens::To(std::function<Vector3()> getter, std::function<void(const Vector3&)> setter, const Vector3& end,
                 float duration) {
    return MakeValue<Vector3>(std::move(getter), std::move(setter), end, duration, &MixVector3);
}
Tween Tweens::To(std::function<Color()> getter, std::function<void(const Color&)> setter, const Color& end,
                 float duration) {
    return MakeValue<Color>(std::move(getter), std::move(setter), end, duration, &MixColor);
}

Tween Tweens::Fade(std::function<Color()> getter, std::function<void(const Color&)> setter, float endAlpha,
                   float duration) {
    auto get = [getter] { return getter().a; };
    auto set = [getter, setter](const float& a) {
        // The colour is read afresh on each write, so red, green and blue changed by others during
        // the fade are kept.
        Color c = getter();
        c.a = a;
        setter(c);
    };
    return MakeValue<float>(get, set, endAlpha, duration, &MixFloat);
}

Tween Tweens::Move(Transform& t, const Vector3& end, float duration) {
    Transform* p = &t;
    return OnTransform(MakeValue<Vector3>([p] { return p->position(); }, [p](const Vector3& v) { p->SetPosition(v); },
                                          end, duration, &MixVector3),
                       t);
}

Tween Tweens::LocalMove(Transform& t, const Vector3& end, float duration) {
    Transform* p = &t;
    return OnTransform(
        MakeValue<Vector3>([p] { return p->localPosition(); }, [p](const Vector3& v) { p->SetLocalPosition(v); }, end,
                           duration, &MixVector3),
        t);
}

Tween Tweens::Rotate(Transform& t, const Quaternion& end, float duration) {
    Transform* p = &t;
    // The end is normalised because the spherical mix expects unit quaternions.
    return OnTransform(
        MakeValue<Quaternion>([p] { return p->rotation(); }, [p](const Quaternion& q) { p->SetRotation(q); },
                              end.normalized(), duration, &MixQuaternion),
        t);
}

Tween Tweens::Rotate(Transform& t, const Vector3& endEuler, float duration, RotateMode mode) {
    // Fast goes through quaternions and takes the short way. Other modes mix the Euler angles as
    // plain numbers, so turning from 0 to 720 makes two full rounds.
    if (mode == RotateMode::Fast) return Rotate(t, Quaternion::Euler(endEuler), duration);
    Transform* p = &t;
    return OnTransform(MakeValue<Vector3>([p] { return p->eulerAngles(); },
                                          [p](const Vector3& e) { p->SetRotation(Quaternion::Euler(e)); }, endEuler,
                                          duration, &MixVector3),
                       t);
}

Tween Tweens::LocalRotate(Transform& t, const Quaternion& end, float duration) {
    Transform* p = &t;
    return OnTransform(
        MakeValue<Quaternion>([p] { return p->localRotation(); }, [p](const Quaternion& q) { p->SetLocalRotation(q); },
                              end.normalized(), duration, &MixQuaternion),
        t);
}

Tween Tweens::LocalRotate(Transform& t, const Vector3& endEuler, float duration, RotateMode mode) {
    // The same choice as in Rotate, applied to the local rotation.
    if (mode == RotateMode::Fast) return LocalRotate(t, Quaternion::Euler(endEuler), duration);
    Transform* p = &t;
    return OnTransform(MakeValue<Vector3>([p] { return p->localEulerAngles(); },
                                          [p](const Vector3& e) { p->SetLocalRotation(Quaternion::Euler(e)); },
                                          endEuler, duration, &MixVector3),
                       t);
}

Tween Tweens::Scale(Transform& t, float end, float duration) { return Scale(t, Vector3(end, end, end), duration); }

Tween Tweens::Scale(Transform& t, const Vector3& end, float duration) {
    Transform* p = &t;
    return OnTransform(MakeValue<Vector3>([p] { return p->localScale(); },
                                          [p](const Vector3& v) { p->SetLocalScale(v); }, end, duration, &MixVector3),
                       t);
}

Tween Tweens::LocalJump(Transform& t, const Vector3& end, float jumpPower, int numJumps, float duration) {
    // At least one hop; with 0 the hop term would vanish and leave a plain move.
    auto core = std::make_shared<JumpCore>(t, end, jumpPower, std::max(1, numJumps));
    core->duration = std::max(0.0f, duration);
    core->ease = defaultEase;
    TheManager().Add(core);
    return OnTransform(Tween::FromCore(core), t);
}

Tween Tweens::PunchScale(Transform& t, const Vector3& punch, float duration, int vibrato, float elasticity) {
    // At least one half wave, and the backswing can't be wider than the forward swing or change
    // sign.
    auto core = std::make_shared<PunchCore>(t, punch, std::max(1, vibrato), std::clamp(elasticity, 0.0f, 1.0f));
    core->duration = std::max(0.0f, duration);
    // Keeps the swings evenly spaced in time whatever the default ease is.
    core->ease = Ease::Linear;
    TheManager().Add(core);
    return OnTransform(Tween::FromCore(core), t);
}

Tween Tweens::AnchoredPosition(UI::RectTransform& t, const Vector3& end, float duration) {
    UI::RectTransform* p = &t;
    return MakeValue<Vector3>([p] { return p->anchoredPosition3D(); },
                              [p](const Vector3& v) { p->SetAnchoredPosition3D(v); }, end, duration, &MixVector3)
        .SetTarget(t);
}

Tween Tweens::Alpha(UI::CanvasGroup& group, float end, float duration) {
    UI::CanvasGroup* p = &group;
    return MakeValue<float>([p] { return p->alpha(); }, [p](const float& a) { p->SetAlpha(a); }, end, duration,
                            &MixFloat)
        .SetTarget(group);
}

Tween Tweens::GraphicColor(UI::Graphic& graphic, const Color& end, float duration) {
    UI::Graphic* p = &graphic;
    return MakeValue<Color>([p] { return p->color; }, [p](const Color& c) { p->color = c; }, end, duration, &MixColor)
        .SetTarget(graphic);
}

// The sequence is registered while still empty, so items have to be appended before the next frame
// pass to run from its beginning.
Sequence Tweens::CreateSequence() {
    auto core = std::make_shared<detail::SequenceCore>();
    core->ease = Ease::Linear;  // a sequence's own time runs straight; its items carry the eases
    TheManager().Add(core);
    return Sequence(core);
}

int Tweens::Kill(const void* targetKey, bool complete) {
    if (!targetKey) return 0;
    return TheManager().ForEachLive(targetKey, false, [complete](TweenCore& c) {
        // The list of matches was fixed beforehand, and a callback of an earlier match may have
        // killed this one since.
        if (c.killed) return;
        if (complete)
            c.CompleteNow();
        else
            c.Kill();
    });
}

int Tweens::KillAll(bool complete) {
    // A sequence counts as one, and its items end with it.
    return TheManager().ForEachLive(nullptr, true, [complete](TweenCore& c) {
        if (c.killed) return;
        if (complete)
            c.CompleteNow();
        else
            c.Kill();
    });
}

bool Tweens::IsTweening(const void* targetKey) {
    bool found = false;
    // Nothing is changed by the visitor, but ForEachLive compacts the list afterwards, so even
    // this query can remove dead entries.
    TheManager().ForEachLive(targetKey, false, [&](TweenCore& c) { found = found || !c.killed; });
    return found;
}

int Tweens::ActiveCount() { return TheManager().Count(); }

}  // namespace Engine::Tweening
