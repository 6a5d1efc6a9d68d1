#pragma once

namespace Engine::Tweening {

// Easing curves. Each maps the linear progress t in [0, 1] to the eased progress; the Back and
// Elastic curves leave [0, 1] on the way (overshoot), every curve gives 0 at t = 0 and 1 at t = 1.
enum class Ease {
    Unset,  // stands for the library's default ease (Tweens::defaultEase)
    Linear,
    InSine,
    OutSine,
    InOutSine,
    InQuad,
    OutQuad,
    InOutQuad,
    InCubic,
    OutCubic,
    InOutCubic,
    InQuart,
    OutQuart,
    InOutQuart,
    InQuint,
    OutQuint,
    InOutQuint,
    InExpo,
    OutExpo,
    InOutExpo,
    InCirc,
    OutCirc,
    InOutCirc,
    InElastic,
    OutElastic,
    InOutElastic,
    InBack,
    OutBack,
    InOutBack,
    InBounce,
    OutBounce,
    InOutBounce,
};

// Back curves overshoot by this much by default (about 10 %).
inline constexpr float kDefaultOvershoot = 1.70158f;

// Eased progress for t (clamped to [0, 1]). `overshoot` shapes the Back curves and is the amplitude of
// the Elastic ones (values below 1 count as 1); `period` is the Elastic period (0: 0.3, or 0.45 for InOut).
// Unset evaluates as Linear here: the default ease is resolved when a tween is made.
float Evaluate(Ease ease, float t, float overshoot = kDefaultOvershoot, float period = 0.0f);

}  // namespace Engine::Tweening
