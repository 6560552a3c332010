/*
 * Turns a progress value into an eased one with a closed formula for each curve, and registers the
 * curves by name for reflection. evaluateEase() clamps its input and picks the formula; the
 * bounce, made of several arcs, has a helper of its own. Nothing is stored between calls, so the
 * result depends on the arguments alone. The results may leave [0, 1]: the Back curves and
 * OutElastic overshoot on purpose.
 */
#include "engine/services/ease.h"

#include <algorithm>
#include <cmath>

#include "engine/reflect/type_builder.h"

namespace peel {
namespace {
constexpr float Pi = 3.14159265358979323846f;
constexpr float Back = 1.70158f;

// Four parabolas of equal steepness, each shifted to the middle of its arc and raised so that
// neighbours meet at 1. At t = 0.5 the second arc applies: 0.5 - 1.5 / 2.75 is about -0.045, which
// gives 0.0156 + 0.75 = 0.766.
float outBounce(float t) {
    const float n = 7.5625f, d = 2.75f;
    if (t < 1 / d) return n * t * t;
    if (t < 2 / d) {
        t -= 1.5f / d;
        return n * t * t + 0.75f;
    }
    if (t < 2.5f / d) {
        t -= 2.25f / d;
        return n * t * t + 0.9375f;
    }
    t -= 2.625f / d;
    return n * t * t + 0.984375f;
}
} // namespace

float evaluateEase(Ease ease, float t) {
    // The clamp also lets the exact comparisons with 0 and 1 below catch input beyond either end.
    t = std::clamp(t, 0.0f, 1.0f);
    switch (ease) {
    case Ease::Linear:
        return t;
    case Ease::InSine:
        return 1 - std::cos(t * Pi / 2);
    case Ease::OutSine:
        return std::sin(t * Pi / 2);
    case Ease::InOutSine:
        return -(std::cos(Pi * t) - 1) / 2;
    case Ease::InQuad:
        return t * t;
    case Ease::Default:
    case Ease::OutQuad:
        return 1 - (1 - t) * (1 - t);
    case Ease::InOutQuad:
        // Both halves give 0.5 at t = 0.5, so there is no jump; the other InOut curves join there
        // too.
        return t < 0.5f ? 2 * t * t : 1 - std::pow(-2 * t + 2, 2.0f) / 2;
    case Ease::InCubic:
        return t * t * t;
    case Ease::OutCubic:
        return 1 - std::pow(1 - t, 3.0f);
    case Ease::InOutCubic:
        return t < 0.5f ? 4 * t * t * t : 1 - std::pow(-2 * t + 2, 3.0f) / 2;
    case Ease::InQuart:
        return t * t * t * t;
    case Ease::OutQuart:
        return 1 - std::pow(1 - t, 4.0f);
    case Ease::InOutQuart:
        return t < 0.5f ? 8 * t * t * t * t : 1 - std::pow(-2 * t + 2, 4.0f) / 2;
    case Ease::InExpo:
        // The power alone would start at 2^-10, about 0.001, instead of 0; OutExpo has the same
        // gap at its end.
        return t == 0 ? 0 : std::pow(2.0f, 10 * t - 10);
    case Ease::OutExpo:
        return t == 1 ? 1 : 1 - std::pow(2.0f, -10 * t);
    case Ease::InOutExpo:
        if (t == 0 || t == 1) return t;
        return t < 0.5f ? std::pow(2.0f, 20 * t - 10) / 2 : (2 - std::pow(2.0f, -20 * t + 10)) / 2;
    case Ease::InBack:
        // Dips below 0 before rising: t = 0.5 gives 0.338 - 0.425, about -0.088.
        return (Back + 1) * t * t * t - Back * t * t;
    case Ease::OutBack:
        return 1 + (Back + 1) * std::pow(t - 1, 3.0f) + Back * std::pow(t - 1, 2.0f);
    case Ease::InOutBack: {
        // Each half of the curve is scaled down by two, so the larger constant keeps the overshoot
        // near the 10% of the one-sided Back curves.
        const float c = Back * 1.525f;
        return t < 0.5f ? (std::pow(2 * t, 2.0f) * ((c + 1) * 2 * t - c)) / 2
                        : (std::pow(2 * t - 2, 2.0f) * ((c + 1) * (t * 2 - 2) + c) + 2) / 2;
    }
    case Ease::OutBounce:
        return outBounce(t);
    case Ease::OutElastic:
        // At t = 1 the formula would give about 1.0005, so the ends are returned as they are.
        if (t == 0 || t == 1) return t;
        return std::pow(2.0f, -10 * t) * std::sin((t * 10 - 0.75f) * (2 * Pi / 3)) + 1;
    }
    // Reached for a value outside the enumerators, which then acts as Linear.
    return t;
}

PEEL_REFLECT(Ease, "Ease") {
    type.doc("Easing curves: f(0) = 0, f(1) = 1. Default is the tweens' own default, a gentle ease-out "
             "(OutQuad).");
    type.enumerator("Default", Ease::Default)
        .enumerator("Linear", Ease::Linear)
        .enumerator("InSine", Ease::InSine)
        .enumerator("OutSine", Ease::OutSine)
        .enumerator("InOutSine", Ease::InOutSine)
        .enumerator("InQuad", Ease::InQuad)
        .enumerator("OutQuad", Ease::OutQuad)
        .enumerator("InOutQuad", Ease::InOutQuad)
        .enumerator("InCubic", Ease::InCubic)
        .enumerator("OutCubic", Ease::OutCubic)
        .enumerator("InOutCubic", Ease::InOutCubic)
        .enumerator("InQuart", Ease::InQuart)
        .enumerator("OutQuart", Ease::OutQuart)
        .enumerator("InOutQuart", Ease::InOutQuart)
        .enumerator("InExpo", Ease::InExpo)
        .enumerator("OutExpo", Ease::OutExpo)
        .enumerator("InOutExpo", Ease::InOutExpo)
        .enumerator("InBack", Ease::InBack)
        .enumerator("OutBack", Ease::OutBack)
        .enumerator("InOutBack", Ease::InOutBack)
        .enumerator("OutBounce", Ease::OutBounce)
        .enumerator("OutElastic", Ease::OutElastic);
}

} // namespace peel
