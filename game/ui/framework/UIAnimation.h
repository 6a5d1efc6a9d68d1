#pragma once

#include "game/ui/framework/Enums.h"
#include "game/ui/framework/UIBehaviour.h"
#include "platform/core/Vector3.h"
#include "platform/runtime/Exceptions.h"
#include "platform/tween/Tween.h"
#include "platform/tween/Tweens.h"

#include <string>

namespace VorlGames::VorlUI::Runtime::Scripts::Animations {

using Components::UIBehaviour;
using Engine::Tweening::Tween;

// The value a reference names; Engine::ArgumentOutOfRangeException naming `argument` for a value
// outside the enum.
template <class V>
V Referenced(Enums::ReferenceValue reference, const V& start, const V& custom, const V& offset, const V& current,
             const char* argument) {
    switch (reference) {
        case Enums::ReferenceValue::StartValue: return start + offset;
        case Enums::ReferenceValue::CustomValue: return custom;
        case Enums::ReferenceValue::CurrentValue: return current;
    }
    throw Engine::ArgumentOutOfRangeException(argument,
                                              std::to_string(static_cast<int>(reference)) + " is not a ReferenceValue");
}

// One animated property of a UI element, set in data; it makes one tween on demand, on the unscaled
// clock, from its start value to its end value, both computed when it plays.
template <class T>
class UIAnimation {
public:
    virtual ~UIAnimation() = default;

    bool Enabled = false;
    float duration = 0.3f;
    float delay = 0.0f;
    Engine::Tweening::Ease ease = Engine::Tweening::Ease::Unset;  // the library's default
    Tween tween;                                                  // the last one made

    virtual Tween Play(UIBehaviour& target) {
        ResetToCustomStartValue(target);
        tween = GetTween(target);
        tween.SetDelay(delay).SetEase(ease).SetIgnoreTimeScale(true);
        return tween;
    }
    // Kills the last tween without completing it.
    void Stop() { tween.Kill(false); }
    virtual Tween GetTween(UIBehaviour& target) = 0;
    virtual void ResetToCustomStartValue(UIBehaviour& target) { Write(target, GetStartValue(target)); }
    virtual void InstantEnd(UIBehaviour& target) { Write(target, GetEndValue(target)); }
    virtual void InstantStart(UIBehaviour& target) { Write(target, GetStartValue(target)); }
    virtual T GetStartValue(UIBehaviour& target) = 0;
    virtual T GetEndValue(UIBehaviour& target) = 0;

protected:
    virtual void Write(UIBehaviour& target, const T& value) = 0;
};

// The anchored 3D position of the rect transform; its two subclasses say where it starts and ends.
class UIMoveAnimation : public UIAnimation<Engine::Vector3> {
public:
    Tween GetTween(UIBehaviour& target) override;

protected:
    void Write(UIBehaviour& target, const Engine::Vector3& value) override;
    static Engine::Vector3 Current(UIBehaviour& target);
    // One parent-size step from `from` towards `direction`, or one of the positions.
    static Engine::Vector3 Stepped(UIBehaviour& target, Enums::MoveDirection direction, const Engine::Vector3& from,
                                   const Engine::Vector3& custom, const Engine::Vector3& offset, const char* argument);
    static Engine::Vector3 Referenced(UIBehaviour& target, Enums::ReferenceValue reference,
                                      const Engine::Vector3& custom, const Engine::Vector3& offset,
                                      const char* argument);
};

// Slides in from one parent-size off a side (or from a position) to its end.
class UIMoveShowAnimation : public UIMoveAnimation {
public:
    Enums::MoveDirection from = Enums::MoveDirection::Left;
    Engine::Vector3 customFromPosition;
    Engine::Vector3 offsetFromPosition;
    Enums::ReferenceValue to = Enums::ReferenceValue::StartValue;
    Engine::Vector3 customToPosition;
    Engine::Vector3 offsetToPosition;

    Engine::Vector3 GetStartValue(UIBehaviour& target) override;
    Engine::Vector3 GetEndValue(UIBehaviour& target) override;
};

// Slides out from its start to one parent-size off a side (or to a position).
class UIMoveHideAnimation : public UIMoveAnimation {
public:
    Enums::ReferenceValue from = Enums::ReferenceValue::StartValue;
    Engine::Vector3 customFromPosition;
    Engine::Vector3 offsetFromPosition;
    Enums::MoveDirection to = Enums::MoveDirection::Left;
    Engine::Vector3 customToPosition;
    Engine::Vector3 offsetToPosition;

    Engine::Vector3 GetStartValue(UIBehaviour& target) override;
    Engine::Vector3 GetEndValue(UIBehaviour& target) override;
};

// An animation whose start and end each come from the captured start value plus an offset, a custom
// value, or the current value.
template <class T>
class UIReferencedAnimation : public UIAnimation<T> {
public:
    Enums::ReferenceValue from = Enums::ReferenceValue::StartValue;
    T customFromValue{};
    T offsetFromValue{};
    Enums::ReferenceValue to = Enums::ReferenceValue::StartValue;
    T customToValue{};
    T offsetToValue{};

    T GetStartValue(UIBehaviour& target) override {
        return Limit(Referenced(from, Captured(target), customFromValue, offsetFromValue, Current(target), "from"));
    }
    T GetEndValue(UIBehaviour& target) override {
        return Limit(Referenced(to, Captured(target), customToValue, offsetToValue, Current(target), "to"));
    }

protected:
    virtual T Captured(UIBehaviour& target) = 0;
    virtual T Current(UIBehaviour& target) = 0;
    virtual T Limit(const T& value) { return value; }
};

// Local Euler angles; by default from a custom value to the start rotation.
class UIRotateAnimation : public UIReferencedAnimation<Engine::Vector3> {
public:
    UIRotateAnimation() { from = Enums::ReferenceValue::CustomValue; }

    Engine::Tweening::RotateMode mode = Engine::Tweening::RotateMode::Fast;

    Tween GetTween(UIBehaviour& target) override;

protected:
    void Write(UIBehaviour& target, const Engine::Vector3& value) override;
    Engine::Vector3 Captured(UIBehaviour& target) override { return target.StartRotation; }
    Engine::Vector3 Current(UIBehaviour& target) override { return target.transform().localEulerAngles(); }
};

// Local scale.
class UIScaleAnimation : public UIReferencedAnimation<Engine::Vector3> {
public:
    Tween GetTween(UIBehaviour& target) override;

protected:
    void Write(UIBehaviour& target, const Engine::Vector3& value) override;
    Engine::Vector3 Captured(UIBehaviour& target) override { return target.StartScale; }
    Engine::Vector3 Current(UIBehaviour& target) override { return target.transform().localScale(); }
};

// Alpha of the canvas group, kept within 0 and 1.
class UIFadeAnimation : public UIReferencedAnimation<float> {
public:
    Tween GetTween(UIBehaviour& target) override;

protected:
    void Write(UIBehaviour& target, const float& value) override;
    float Captured(UIBehaviour& target) override { return target.StartAlpha; }
    float Current(UIBehaviour& target) override;
    float Limit(const float& value) override;
};

}  // namespace VorlGames::VorlUI::Runtime::Scripts::Animations
