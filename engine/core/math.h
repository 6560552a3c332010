#pragma once
// Math conventions: left-handed, x right, y up, z forward. A positive angle
// turns clockwise looking along its axis. Euler angles are degrees applied z,
// then x, then y (q = Ry * Rx * Rz) and decompose into [0, 360).
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

namespace peel {

using Vec2 = glm::vec2;
using Vec3 = glm::vec3;
using Vec4 = glm::vec4;
using Quat = glm::quat;
using Mat4 = glm::mat4;

namespace math {

constexpr float Epsilon = 1e-5f;
constexpr float Pi = 3.14159265358979323846f;
constexpr float Deg2Rad = Pi / 180.0f;
constexpr float Rad2Deg = 180.0f / Pi;

inline const Vec3 Right{1, 0, 0};
inline const Vec3 Up{0, 1, 0};
inline const Vec3 Forward{0, 0, 1};
inline const Quat Identity{1, 0, 0, 0};

// Approximate equality: closer than 1e-5.
bool approximately(float a, float b);
bool approximately(const Vec3& a, const Vec3& b);
// Same rotation (q and -q are the same rotation).
bool approximately(const Quat& a, const Quat& b);

Quat angleAxis(float degrees, const Vec3& axis);
Quat euler(const Vec3& degrees);
Quat euler(float x, float y, float z);
// Angles in [0, 360) that rebuild q through euler().
Vec3 eulerAngles(const Quat& q);

// Rotation whose forward is `forward` and whose up is as close to `up` as it can be.
// A zero forward gives the identity.
Quat lookRotation(const Vec3& forward, const Vec3& up = Up);
Quat fromToRotation(const Vec3& from, const Vec3& to);
// Spherical interpolation, t clamped to [0, 1]; takes the shorter way.
Quat slerp(const Quat& a, const Quat& b, float t);
Quat slerpUnclamped(const Quat& a, const Quat& b, float t);
// Rotates a towards b by at most maxDegrees.
Quat rotateTowards(const Quat& a, const Quat& b, float maxDegrees);
// Angle between two rotations, degrees.
float angle(const Quat& a, const Quat& b);

// Spherical interpolation of directions: angle and length are interpolated.
Vec3 slerp(const Vec3& a, const Vec3& b, float t);
Vec3 lerp(const Vec3& a, const Vec3& b, float t);
float lerp(float a, float b, float t);
float inverseLerp(float a, float b, float v);
// Unsigned angle between two vectors in degrees, 0 when either is zero.
float angle(const Vec3& a, const Vec3& b);
// Angle from a to b around axis, in (-180, 180].
float signedAngle(const Vec3& a, const Vec3& b, const Vec3& axis);
Vec3 project(const Vec3& v, const Vec3& onNormal);
Vec3 projectOnPlane(const Vec3& v, const Vec3& planeNormal);
Vec3 reflect(const Vec3& direction, const Vec3& normal);
Vec3 normalizeSafe(const Vec3& v);
Vec3 clampMagnitude(const Vec3& v, float maxLength);
Vec3 moveTowards(const Vec3& current, const Vec3& target, float maxDelta);
// t wrapped into [0, length).
float repeat(float t, float length);
// t going back and forth between 0 and length.
float pingPong(float t, float length);
float clamp01(float v);
float moveTowards(float current, float target, float maxDelta);
float deltaAngle(float current, float target);
float smoothDamp(float current, float target, float& velocity, float smoothTime, float deltaTime,
                 float maxSpeed = 1e30f);

Mat4 trs(const Vec3& position, const Quat& rotation, const Vec3& scale);

} // namespace math
} // namespace peel
