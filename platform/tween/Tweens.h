#pragma once

#include "platform/core/Color.h"
#include "platform/core/Quaternion.h"
#include "platform/core/Vector2.h"
#include "platform/core/Vector3.h"
#include "platform/tween/Tween.h"

#include <functional>
#include <type_traits>

namespace Engine {
class Transform;
namespace UI {
class RectTransform;
class CanvasGroup;
class Graphic;
}  // namespace UI
}  // namespace Engine

namespace Engine::Tweening {

enum class RotateMode {
    Fast,           // the shortest way to the end orientation
    FastBeyond360,  // angle by angle from the start Euler angles to the end ones, whole turns included
};

// The tween library. Tweens start by themselves and advance once per frame in the Update phase
// (after the objects' Update and the task waits), on scaled time unless SetIgnoreTimeScale; a
// completed tween goes away. Transform shortcuts target the transform, so Kill(transform) stops them
// and destroying the object stops them silently. Main thread only.
class Tweens {
public:
    // Used by every tween that is not given an ease (the usual OutQuad).
    static Ease defaultEase;

    // Generic tweens of a value through a getter and a setter (the start value is read when the
    // delay is over). Set a target to make them killable and to tie them to an object's life.
    static Tween To(std::function<float()> getter, std::function<void(float)> setter, float end, float duration);
    static Tween To(std::function<Vector2()> getter, std::function<void(const Vector2&)> setter, const Vector2& end,
                    float duration);
    static Tween To(std::function<Vector3()> getter, std::function<void(const Vector3&)> setter, const Vector3& end,
                    float duration);
    static Tween To(std::function<Color()> getter, std::function<void(const Color&)> setter, const Color& end,
                    float duration);
    // Alpha only; red, green and blue stay as they are at each step.
    static Tween Fade(std::function<Color()> getter, std::function<void(const Color&)> setter, float endAlpha,
                      float duration);

    // Transform shortcuts.
    static Tween Move(Transform& t, const Vector3& end, float duration);
    static Tween LocalMove(Transform& t, const Vector3& end, float duration);
    static Tween Rotate(Transform& t, const Quaternion& end, float duration);
    static Tween Rotate(Transform& t, const Vector3& endEuler, float duration, RotateMode mode = RotateMode::Fast);
    static Tween LocalRotate(Transform& t, const Quaternion& end, float duration);
    static Tween LocalRotate(Transform& t, const Vector3& endEuler, float duration, RotateMode mode = RotateMode::Fast);
    static Tween Scale(Transform& t, float end, float duration);
    static Tween Scale(Transform& t, const Vector3& end, float duration);
    // Moves in local space to `end` while hopping `numJumps` times, each `jumpPower` high at its top.
    static Tween LocalJump(Transform& t, const Vector3& end, float jumpPower, int numJumps, float duration);
    // Shakes the local scale by `punch` and back: `vibrato` swings whose size falls to nothing by the
    // end, the backswing `elasticity` (0..1) times the forward one. It ends at the scale it started
    // from; runs linearly unless given an ease.
    static Tween PunchScale(Transform& t, const Vector3& punch, float duration, int vibrato = 10,
                            float elasticity = 1.0f);

    // UI shortcuts: a rect transform's anchored position (all three values, no snapping to whole
    // units) and a canvas group's alpha. Their target is the component.
    static Tween AnchoredPosition(UI::RectTransform& t, const Vector3& end, float duration);
    static Tween Alpha(UI::CanvasGroup& group, float end, float duration);
    // The colour of a text or an image, alpha included. Its target is the graphic.
    static Tween GraphicColor(UI::Graphic& graphic, const Color& end, float duration);

    static Sequence CreateSequence();

    // Stops every top-level tween of that target (complete: jumps them to their end first, firing
    // OnComplete). Returns how many. Tweens nested in a sequence go with their sequence only.
    static int Kill(const void* targetKey, bool complete = false);
    template <class T>
    requires std::is_base_of_v<Object, T>
    static int Kill(const T& target, bool complete = false) {
        return Kill(static_cast<const void*>(static_cast<const Object*>(&target)), complete);
    }
    static int KillAll(bool complete = false);
    static bool IsTweening(const void* targetKey);
    template <class T>
    requires std::is_base_of_v<Object, T>
    static bool IsTweening(const T& target) {
        return IsTweening(static_cast<const void*>(static_cast<const Object*>(&target)));
    }
    // Top-level tweens alive (running or waiting for their delay).
    static int ActiveCount();
};

}  // namespace Engine::Tweening
