/*
 * Holds a colour as four floats, with interpolation, scaling and a few named constants; nothing
 * here clamps a channel, so results can leave the 0 to 1 range.
 */
#pragma once
#include <glm/glm.hpp>

namespace peel {

// A linear RGBA colour, each channel 0 to 1.
struct Color {
    float r = 1, g = 1, b = 1, a = 1;
    constexpr Color() = default;
    constexpr Color(float r_, float g_, float b_, float a_ = 1) : r(r_), g(g_), b(b_), a(a_) {}
    bool operator==(const Color&) const = default;
    glm::vec4 vec() const { return {r, g, b, a}; }
    // t is not clamped: from 0.2 to 0.6, t = 0.5 gives 0.4 and t = 2 gives 1.0.
    static Color lerp(const Color& x, const Color& y, float t) {
        return {x.r + (y.r - x.r) * t, x.g + (y.g - x.g) * t, x.b + (y.b - x.b) * t, x.a + (y.a - x.a) * t};
    }
    static constexpr Color white() { return {1, 1, 1, 1}; }
    static constexpr Color black() { return {0, 0, 0, 1}; }
    static constexpr Color clear() { return {0, 0, 0, 0}; }
    static constexpr Color red() { return {1, 0, 0, 1}; }
    static constexpr Color green() { return {0, 1, 0, 1}; }
    static constexpr Color blue() { return {0, 0, 1, 1}; }
    static constexpr Color yellow() { return {1, 0.92f, 0.016f, 1}; }
};

// Alpha is scaled too: half of opaque white is {0.5, 0.5, 0.5, 0.5}.
inline Color operator*(const Color& c, float k) {
    return {c.r * k, c.g * k, c.b * k, c.a * k};
}

} // namespace peel
