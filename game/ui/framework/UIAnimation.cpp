/*
 * Computes the start and end values of the move, rotate, scale and fade animations and makes the
 * tweens between them. The base class's Play writes the start value first and calls GetTween
 * afterwards, so a reference to the current value is read at a different moment for each end. The
 * pose that UIBehaviour captured is the fixed reference that offsets are added to. Move and fade
 * return an empty tween when the element lacks the rect transform or canvas group they write to.
 */
#include "game/ui/framework/UIAnimation.h"

#include "game/ui/framework/Constants.h"

#include <algorithm>
#include <string>

namespace VorlGames::VorlUI::Runtime::Scripts::Animations {
namespace {

using Engine::Vector3;
using Enums::ReferenceValue;

// Marked noreturn so that Stepped may end in this call without returning a value.
[[noreturn]] void OutOfRange(const char* argument, Enums::MoveDirection direction) {
    throw Engine::ArgumentOutOfRangeException(argument,
                                              std::to_string(static_cast<int>(direction)) + " is not a MoveDirection");
}

float ClampAlpha(float value) { return std::clamp(value, Misc::Constants::MinAlpha, Misc::Constants::MaxAlpha); }

}  // namespace

// ---- move ----

Tween UIMoveAnimation::GetTween(UIBehaviour& target) {
    // Computed before the null check, so a direction or reference outside its enum throws even for
    // an element with no rect transform.
    Vector3 end = GetEndValue(target);
    auto* rt = target.rectTransform();
    if (!rt) return Tween();
    return Engine::Tweening::Tweens::AnchoredPosition(*rt, end, duration);
}

void UIMoveAnimation::Write(UIBehaviour& target, const Vector3& value) {
    if (auto* rt = target.rectTransform()) rt->SetAnchoredPosition3D(value);
}

Vector3 UIMoveAnimation::Current(UIBehaviour& target) {
    auto* rt = target.rectTransform();
    return rt ? rt->anchoredPosition3D() : Vector3();
}

// The sides move `from` by one parent size and set the third value to 0: with `from` at (10, 20)
// and a parent of 800 by 600, Left gives (-790, 20, 0) and Top gives (10, 620, 0). Only
// StartPosition uses the offset, and it adds it to `from`, not to the target's captured position.
// Without a rect transform the parent size is zero, so a side yields `from` itself.
Vector3 UIMoveAnimation::Stepped(UIBehaviour& target, Enums::MoveDirection direction, const Vector3& from,
                                 const Vector3& custom, const Vector3& offset, const char* argument) {
    auto* rt = target.rectTransform();
    Engine::Vector2 parent = rt ? rt->parentSize() : Engine::Vector2::zero();
    using Enums::MoveDirection;
    switch (direction) {
        case MoveDirection::Left: return {from.x - parent.x, from.y, 0.0f};
        case MoveDirection::Right: return {from.x + parent.x, from.y, 0.0f};
        case MoveDirection::Top: return {from.x, from.y + parent.y, 0.0f};
        case MoveDirection::Bottom: return {from.x, from.y - parent.y, 0.0f};
        case MoveDirection::CustomPosition: return custom;
        case MoveDirection::StartPosition: return from + offset;
        case MoveDirection::CurrentPosition: return Current(target);
    }
    OutOfRange(argument, direction);
}

Vector3 UIMoveAnimation::Referenced(UIBehaviour& target, ReferenceValue reference, const Vector3& custom,
                                    const Vector3& offset, const char* argument) {
    // The namespace must be spelled out, because this member hides the free template of the same
    // name.
    return Animations::Referenced(reference, target.StartPosition, custom, offset, Current(target), argument);
}

Vector3 UIMoveShowAnimation::GetEndValue(UIBehaviour& target) {
    return Referenced(target, to, customToPosition, offsetToPosition, "to");
}

Vector3 UIMoveShowAnimation::GetStartValue(UIBehaviour& target) {
    // The step is measured from the end value, so changing where the element comes to rest moves
    // its entry point along with it.
    return Stepped(target, from, GetEndValue(target), customFromPosition, offsetFromPosition, "from");
}

Vector3 UIMoveHideAnimation::GetStartValue(UIBehaviour& target) {
    return Referenced(target, from, customFromPosition, offsetFromPosition, "from");
}

Vector3 UIMoveHideAnimation::GetEndValue(UIBehaviour& target) {
    // The mirror of showing: the start is worked out first and the end is one step away from it.
    return Stepped(target, to, GetStartValue(target), customToPosition, offsetToPosition, "to");
}

// ---- rotate ----

Tween UIRotateAnimation::GetTween(UIBehaviour& target) {
    return Engine::Tweening::Tweens::LocalRotate(target.transform(), GetEndValue(target), duration, mode);
}

void UIRotateAnimation::Write(UIBehaviour& target, const Vector3& value) {
    target.transform().SetLocalEulerAngles(value);
}

// ---- scale ----

Tween UIScaleAnimation::GetTween(UIBehaviour& target) {
    return Engine::Tweening::Tweens::Scale(target.transform(), GetEndValue(target), duration);
}

void UIScaleAnimation::Write(UIBehaviour& target, const Vector3& value) { target.transform().SetLocalScale(value); }

// ---- fade ----

Tween UIFadeAnimation::GetTween(UIBehaviour& target) {
    float end = GetEndValue(target);
    auto* group = target.canvasGroup();
    if (!group) return Tween();
    return Engine::Tweening::Tweens::Alpha(*group, end, duration);
}

void UIFadeAnimation::Write(UIBehaviour& target, const float& value) {
    if (auto* group = target.canvasGroup()) group->SetAlpha(value);
}

float UIFadeAnimation::Current(UIBehaviour& target) {
    auto* group = target.canvasGroup();
    // An element without a canvas group counts as fully opaque.
    return group ? group->alpha() : 1.0f;
}

float UIFadeAnimation::Limit(const float& value) { return ClampAlpha(value); }

}  // namespace VorlGames::VorlUI::Runtime::Scripts::Animations
