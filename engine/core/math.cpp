/*
 * Implements the rotation, vector and scalar helpers, mostly as pure functions; smoothDamp alone
 * also updates a caller's variable. Degenerate input, such as a zero axis or two opposite
 * directions, is caught before a division or normalisation could turn it into NaN. Many functions
 * lean on normalizeSafe, clamp01 and repeat for that, and rotateTowards combines angle with
 * slerpUnclamped.
 */
#include "engine/core/math.h"

#include <algorithm>
#include <cmath>
#include <glm/gtc/matrix_transform.hpp>

namespace peel::math {

bool approximately(float a, float b) {
    return std::fabs(a - b) < Epsilon;
}

bool approximately(const Vec3& a, const Vec3& b) {
    return approximately(a.x, b.x) && approximately(a.y, b.y) && approximately(a.z, b.z);
}

bool approximately(const Quat& a, const Quat& b) {
    // The absolute value makes q and -q equal. For unit quaternions the dot is the cosine of half
    // the angle between them, so this tolerance admits about half a degree.
    return std::fabs(glm::dot(a, b)) > 1.0f - Epsilon;
}

Quat angleAxis(float degrees, const Vec3& axis) {
    Vec3 n = normalizeSafe(axis);
    // The exact comparison works because normalizeSafe returns a true zero for a tiny axis.
    if (n == Vec3(0)) return Identity;
    return glm::angleAxis(degrees * Deg2Rad, n);
}

Quat euler(float x, float y, float z) {
    return angleAxis(y, Up) * angleAxis(x, Right) * angleAxis(z, Forward);
}

Quat euler(const Vec3& d) {
    return euler(d.x, d.y, d.z);
}

namespace {
// fmod keeps the sign, so -90 becomes 270. Values within 1e-4 of a full turn become 0, so that
// rounding noise such as -0.00001 does not read as nearly 360.
float wrap360(float degrees) {
    float r = std::fmod(degrees, 360.0f);
    if (r < 0) r += 360.0f;
    if (r >= 360.0f - 1e-4f) r = 0;
    return r;
}
} // namespace

Vec3 eulerAngles(const Quat& qIn) {
    glm::mat3 m = glm::mat3_cast(glm::normalize(qIn));
    // glm is column-major: m[col][row]. M = Ry Rx Rz, so row 1 col 2 is -sin(x).
    float m12 = m[2][1];
    // Rounding can push the sine just past 1, where asin gives NaN.
    float sx = std::clamp(-m12, -1.0f, 1.0f);
    float x = std::asin(sx);
    float y, z;
    // Within about a quarter of a degree of straight up or down, both arguments of each atan2
    // shrink towards zero and y and z turn about the same line.
    if (std::fabs(sx) < 0.99999f) {
        y = std::atan2(m[2][0], m[2][2]);
        z = std::atan2(m[0][1], m[1][1]);
    } else {
        // Looking straight up or down: fold z into y.
        z = 0;
        // With z at 0 the first column is (cos y, 0, -sin y), which gives y back.
        y = std::atan2(-m[0][2], m[0][0]);
    }
    return {wrap360(x * Rad2Deg), wrap360(y * Rad2Deg), wrap360(z * Rad2Deg)};
}

Quat lookRotation(const Vec3& forwardIn, const Vec3& upIn) {
    if (glm::length(forwardIn) < 1e-12f) return Identity;
    Vec3 f = glm::normalize(forwardIn);
    // The order matters: y cross z is x, so up cross forward is right. Swapped, the result would
    // be upside down.
    Vec3 r = glm::cross(upIn, f);
    if (glm::length(r) < 1e-6f) {
        // Up is parallel to forward: pick any perpendicular right.
        r = glm::cross(std::fabs(f.y) < 0.9f ? Up : Right, f);
    }
    r = glm::normalize(r);
    Vec3 u = glm::cross(f, r);
    glm::mat3 m(r, u, f);
    return glm::normalize(glm::quat_cast(m));
}

Quat fromToRotation(const Vec3& from, const Vec3& to) {
    Vec3 a = normalizeSafe(from), b = normalizeSafe(to);
    if (a == Vec3(0) || b == Vec3(0)) return Identity;
    float d = glm::dot(a, b);
    // Parallel vectors have no usable cross product, so nearly equal and nearly opposite
    // directions are settled before the axis is computed.
    if (d > 1.0f - 1e-7f) return Identity;
    if (d < -1.0f + 1e-7f) {
        // A half turn about any perpendicular axis will do. Right fails only when a lies along x,
        // and then Up works.
        Vec3 axis = glm::cross(Right, a);
        if (glm::length(axis) < 1e-6f) axis = glm::cross(Up, a);
        return glm::angleAxis(Pi, glm::normalize(axis));
    }
    Vec3 axis = glm::normalize(glm::cross(a, b));
    return glm::angleAxis(std::acos(std::clamp(d, -1.0f, 1.0f)), axis);
}

// t outside 0 to 1 carries on past the ends. The inputs should be unit quaternions, since the dot
// is used as a cosine.
Quat slerpUnclamped(const Quat& a, const Quat& bIn, float t) {
    Quat b = bIn;
    float cosTheta = glm::dot(a, b);
    // b and -b are the same rotation; flipping the sign picks the shorter way round.
    if (cosTheta < 0) {
        b = -b;
        cosTheta = -cosTheta;
    }
    // Here sin(theta) nears zero and the division below would break down, while a straight blend
    // is practically the same.
    if (cosTheta > 1.0f - 1e-6f)
        return glm::normalize(
            Quat(glm::mix(a.w, b.w, t), glm::mix(a.x, b.x, t), glm::mix(a.y, b.y, t), glm::mix(a.z, b.z, t)));
    float theta = std::acos(cosTheta);
    float sa = std::sin((1 - t) * theta) / std::sin(theta);
    float sb = std::sin(t * theta) / std::sin(theta);
    return glm::normalize(
        Quat(sa * a.w + sb * b.w, sa * a.x + sb * b.x, sa * a.y + sb * b.y, sa * a.z + sb * b.z));
}

Quat slerp(const Quat& a, const Quat& b, float t) {
    return slerpUnclamped(a, b, clamp01(t));
}

float angle(const Quat& a, const Quat& b) {
    // The dot is the cosine of half the angle, hence the doubling below: 0.7071 gives 45, so 90
    // degrees. The cap keeps acos in range.
    float d = std::min(std::fabs(glm::dot(glm::normalize(a), glm::normalize(b))), 1.0f);
    return approximately(d, 1.0f) && d > 1.0f - 1e-7f ? 0.0f : 2.0f * std::acos(d) * Rad2Deg;
}

Quat rotateTowards(const Quat& a, const Quat& b, float maxDegrees) {
    float total = angle(a, b);
    if (total <= 0) return b;
    // With 90 degrees to go and a limit of 30, t is one third. The check above keeps a zero total
    // out of the division.
    return slerpUnclamped(a, b, std::min(1.0f, maxDegrees / total));
}

Vec3 lerp(const Vec3& a, const Vec3& b, float t) {
    return a + (b - a) * clamp01(t);
}
float lerp(float a, float b, float t) {
    return a + (b - a) * clamp01(t);
}

float inverseLerp(float a, float b, float v) {
    // Equal ends would divide by zero. Reversed ends work: from 10 to 0, the value 7.5 gives 0.25.
    if (a == b) return 0;
    return clamp01((v - a) / (b - a));
}

Vec3 slerp(const Vec3& a, const Vec3& b, float t) {
    t = clamp01(t);
    float la = glm::length(a), lb = glm::length(b);
    // A zero vector has no direction to turn, so the blend is linear.
    if (la < 1e-12f || lb < 1e-12f) return lerp(a, b, t);
    Vec3 na = a / la, nb = b / lb;
    float d = std::clamp(glm::dot(na, nb), -1.0f, 1.0f);
    // Length is blended apart from direction: halfway from (1, 0, 0) to (0, 3, 0) points at 45
    // degrees with length 2.
    float length = la + (lb - la) * t;
    if (d > 1.0f - 1e-6f) return normalizeSafe(lerp(na, nb, t)) * length;
    Vec3 axis;
    if (d < -1.0f + 1e-6f) {
        // Opposite directions leave the plane of the turn open, so any axis not close to na is
        // used to make one.
        axis = glm::cross(na, std::fabs(na.x) < 0.9f ? Right : Up);
    } else {
        axis = glm::cross(na, nb);
    }
    axis = glm::normalize(axis);
    float theta = std::acos(d) * t;
    return (glm::angleAxis(theta, axis) * na) * length;
}

float angle(const Vec3& a, const Vec3& b) {
    float denom = std::sqrt(glm::dot(a, a) * glm::dot(b, b));
    if (denom < 1e-15f) return 0;
    return std::acos(std::clamp(glm::dot(a, b) / denom, -1.0f, 1.0f)) * Rad2Deg;
}

float signedAngle(const Vec3& a, const Vec3& b, const Vec3& axis) {
    float u = angle(a, b);
    float s = glm::dot(axis, glm::cross(a, b)) < 0 ? -1.0f : 1.0f;
    return u * s;
}

Vec3 project(const Vec3& v, const Vec3& n) {
    // Dividing by the squared length means n need not be a unit vector: (3, 4, 0) onto (0, 2, 0)
    // gives (0, 4, 0).
    float sq = glm::dot(n, n);
    if (sq < 1e-15f) return Vec3(0);
    return n * (glm::dot(v, n) / sq);
}

Vec3 projectOnPlane(const Vec3& v, const Vec3& n) {
    return v - project(v, n);
}

// n must have unit length; otherwise the reflected part is scaled by its squared length.
Vec3 reflect(const Vec3& d, const Vec3& n) {
    return d - 2.0f * glm::dot(d, n) * n;
}

Vec3 normalizeSafe(const Vec3& v) {
    float l = glm::length(v);
    return l > 1e-5f ? v / l : Vec3(0);
}

Vec3 clampMagnitude(const Vec3& v, float maxLength) {
    float l = glm::length(v);
    return l > maxLength && l > 0 ? v * (maxLength / l) : v;
}

Vec3 moveTowards(const Vec3& current, const Vec3& target, float maxDelta) {
    Vec3 d = target - current;
    float l = glm::length(d);
    if (l <= maxDelta || l == 0) return target;
    return current + d / l * maxDelta;
}

float repeat(float t, float length) {
    if (length == 0) return 0;
    // floor rather than fmod makes negatives wrap upwards: -1 with length 3 gives 2. The clamp
    // absorbs rounding.
    return std::clamp(t - std::floor(t / length) * length, 0.0f, length);
}

float pingPong(float t, float length) {
    // One round trip is twice the length: with length 3, t = 4 is on its way back and gives 2.
    t = repeat(t, length * 2);
    return length - std::fabs(t - length);
}

float clamp01(float v) {
    return std::clamp(v, 0.0f, 1.0f);
}

float moveTowards(float current, float target, float maxDelta) {
    if (std::fabs(target - current) <= maxDelta) return target;
    return current + (target > current ? maxDelta : -maxDelta);
}

float deltaAngle(float current, float target) {
    // From 350 to 10 gives 20, and from 10 to 350 gives 340, then -20.
    float d = repeat(target - current, 360.0f);
    if (d > 180.0f) d -= 360.0f;
    return d;
}

// Moves along a critically damped spring. velocity is the state between steps, so the caller must
// keep it and pass it back unchanged.
float smoothDamp(float current, float target, float& velocity, float smoothTime, float deltaTime,
                 float maxSpeed) {
    smoothTime = std::max(0.0001f, smoothTime);
    float omega = 2.0f / smoothTime;
    float x = omega * deltaTime;
    float e = 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);
    float change = current - target;
    float original = target;
    float maxChange = maxSpeed * smoothTime;
    change = std::clamp(change, -maxChange, maxChange);
    target = current - change;
    float temp = (velocity + omega * change) * deltaTime;
    velocity = (velocity - omega * temp) * e;
    float out = target + (change + temp) * e;
    // Both tests agree when the step has passed the target; it then lands exactly there with no
    // velocity left.
    if ((original - current > 0) == (out > original)) {
        out = original;
        velocity = deltaTime > 0 ? (out - original) / deltaTime : 0;
    }
    return out;
}

Mat4 trs(const Vec3& p, const Quat& r, const Vec3& s) {
    // Scaling the rotation's columns equals rotation times scale, so a point is scaled first, then
    // turned, then moved.
    Mat4 m = glm::mat4_cast(r);
    m[0] *= s.x;
    m[1] *= s.y;
    m[2] *= s.z;
    m[3] = Vec4(p, 1);
    return m;
}

} // namespace peel::math
