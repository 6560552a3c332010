#pragma once

namespace peel {

// Easing curves: f(0) = 0, f(1) = 1. `Default` is the tweens' own default,
// a gentle ease-out (OutQuad).
enum class Ease {
    Default,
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
    InExpo,
    OutExpo,
    InOutExpo,
    InBack,
    OutBack,
    InOutBack,
    OutBounce,
    OutElastic,
};

// The curve's value at t in [0, 1] (t is clamped).
float evaluateEase(Ease ease, float t);

} // namespace peel
