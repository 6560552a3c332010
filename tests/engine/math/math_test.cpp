/*
 * These tests pin down the engine's left-handed math conventions: Euler order and wrapping, look
 * and from-to rotations, interpolation, angles, projection and float comparison. Inputs go through
 * one or two math calls, and the results are compared with values worked out by hand or with
 * properties such as unit length. Three helpers do the tolerant comparisons and return an
 * AssertionResult, so a failure prints both operands. Rotations are compared as rotations rather
 * than by components, because q and -q turn things the same way. The tests share no state, so
 * their order does not matter.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/math.h"

namespace peel {
namespace {
using namespace math;

::testing::AssertionResult near(const Vec3& a, const Vec3& b, float tolerance = 1e-4f) {
    // The tolerance is a distance between the two points, not a limit on each component.
    if (glm::length(a - b) <= tolerance) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "(" << a.x << ", " << a.y << ", " << a.z << ") vs (" << b.x
                                         << ", " << b.y << ", " << b.z << ")";
}

::testing::AssertionResult sameRotation(const Quat& a, const Quat& b, float tolerance = 1e-4f) {
    // For unit quaternions the dot product is the cosine of half the angle between them, and fabs
    // makes q and -q equal. The default tolerance of 1e-4 accepts rotations up to about 1.6
    // degrees apart. Lengths are not checked here, so tests that care about unit length check it
    // separately.
    if (std::fabs(glm::dot(a, b)) > 1 - tolerance) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << "rotations differ: (" << a.x << ", " << a.y << ", " << a.z << ", " << a.w << ") vs (" << b.x
           << ", " << b.y << ", " << b.z << ", " << b.w << ")";
}

// Degrees equal modulo 360.
::testing::AssertionResult sameAngles(const Vec3& a, const Vec3& b, float tolerance = 1e-2f) {
    for (int i = 0; i < 3; ++i) {
        float d = std::fmod(std::fabs(a[i] - b[i]), 360.0f);
        // The distance is taken the short way round the circle: 359.995 against 0 gives d =
        // 359.995, and 360 - d = 0.005 passes.
        if (std::min(d, 360.0f - d) > tolerance)
            return ::testing::AssertionFailure() << "angles (" << a.x << ", " << a.y << ", " << a.z
                                                 << ") vs (" << b.x << ", " << b.y << ", " << b.z << ")";
    }
    return ::testing::AssertionSuccess();
}

TEST(MathEuler, SingleAxesTurnClockwiseLookingAlongTheAxis) {
    // Left-handed: yaw 90 takes forward to right, pitch 90 takes forward down, roll 90 takes right up.
    EXPECT_TRUE(near(euler(0, 90, 0) * Forward, Right));
    EXPECT_TRUE(near(euler(90, 0, 0) * Forward, -Up));
    EXPECT_TRUE(near(euler(0, 0, 90) * Right, Up));
    EXPECT_TRUE(near(euler(0, -90, 0) * Forward, -Right));
}

TEST(MathEuler, AppliesZThenXThenY) {
    Vec3 angles(30, 45, 60);
    // The rightmost factor acts first, so this product rolls, then pitches, then yaws.
    Quat expected = angleAxis(45, Up) * angleAxis(30, Right) * angleAxis(60, Forward);
    EXPECT_TRUE(sameRotation(euler(angles), expected));
    // Roll first: the right axis is rolled up, then pitched (no effect on it), then yawed.
    Vec3 r = euler(0, 90, 90) * Right; // roll 90: right -> up; yaw leaves up alone
    // This input tells the orders apart: yaw first would take right to -Forward, which the roll
    // about forward would then leave there.
    EXPECT_TRUE(near(r, Up));
}

TEST(MathEuler, RoundTripsIntoZeroTo360) {
    // Each pitch is within 90 degrees of level once wrapped (300 is -60, 271 is -89), so the same
    // three angles can come back. Beyond that range another triple describes the rotation.
    const Vec3 cases[] = {{0, 0, 0},    {10, 20, 30},   {45, 0, 0},     {0, 270, 0},   {0, 0, 359},
                          {80, 190, 5}, {300, 45, 200}, {359.5f, 1, 2}, {12, 345, 90}, {271, 10, 10}};
    for (const Vec3& a : cases) {
        Vec3 back = eulerAngles(euler(a));
        EXPECT_TRUE(sameAngles(back, a)) << "for (" << a.x << ", " << a.y << ", " << a.z << ")";
        for (int i = 0; i < 3; ++i) {
            EXPECT_GE(back[i], 0.0f);
            // The upper bound is strict. Adding 360 to a tiny negative angle can round to exactly
            // 360 in a float, and that must come out as 0.
            EXPECT_LT(back[i], 360.0f);
        }
    }
}

TEST(MathEuler, NegativeAndLargeAnglesComeBackWrapped) {
    EXPECT_TRUE(sameAngles(eulerAngles(euler(-30, 0, 0)), Vec3(330, 0, 0)));
    EXPECT_TRUE(sameAngles(eulerAngles(euler(0, 400, 0)), Vec3(0, 40, 0)));
    // The y value is compared directly because sameAngles would accept 360 as well as 0.
    Vec3 zero = eulerAngles(euler(0, 360, 0));
    EXPECT_NEAR(zero.y, 0.0f, 1e-3f); // 360 is reported as 0, never as 360
}

TEST(MathEuler, PitchBeyond90ComesBackAsTheSameRotation) {
    // x is reported within [-90, 90] (wrapped): (120, 0, 0) is (60, 180, 180).
    Quat q = euler(120, 0, 0);
    Vec3 back = eulerAngles(q);
    EXPECT_TRUE(sameAngles(back, Vec3(60, 180, 180)));
    EXPECT_TRUE(sameRotation(euler(back), q));
}

TEST(MathEuler, StraightUpOrDownStillRebuildsTheRotation) {
    // At these pitches yaw and roll turn about the same line, so only their combination is fixed:
    // (90, 30, 0) is the same rotation as (90, 0, -30). The test therefore compares the rebuilt
    // rotation and not the angles.
    const Vec3 cases[] = {{90, 30, 0}, {90, 0, 30}, {270, 45, 20}, {-90, 10, 0}};
    for (const Vec3& a : cases) {
        Quat q = euler(a);
        EXPECT_TRUE(sameRotation(euler(eulerAngles(q)), q))
            << "for (" << a.x << ", " << a.y << ", " << a.z << ")";
    }
}

TEST(MathLookRotation, ForwardAndUpLandWhereAsked) {
    EXPECT_TRUE(sameRotation(lookRotation(Forward), Identity));
    EXPECT_TRUE(sameRotation(lookRotation(Right), euler(0, 90, 0)));
    EXPECT_TRUE(sameRotation(lookRotation(-Forward), euler(0, 180, 0)));
    // Looking down 45 degrees ahead.
    EXPECT_TRUE(sameRotation(lookRotation(Vec3(0, -1, 1)), euler(45, 0, 0)));

    // These two are neither unit length nor perpendicular (their dot product is 2.6), so the
    // rotated up cannot equal u. Forward has to match exactly, and up only has to lie on u's side.
    Vec3 f(1, 2, 3), u(0, 1, 0.2f);
    Quat q = lookRotation(f, u);
    EXPECT_TRUE(near(q * Forward, glm::normalize(f)));
    Vec3 up = q * Up;
    EXPECT_NEAR(glm::dot(up, glm::normalize(f)), 0, 1e-5f);
    EXPECT_GT(glm::dot(up, u), 0); // up leans towards the requested up
    // Right is perpendicular to both f and u, which puts the resulting up in the plane those two
    // span.
    EXPECT_NEAR(glm::dot(q * Right, u), 0, 1e-5f);
}

TEST(MathLookRotation, ZeroForwardIsIdentityAndParallelUpStillFacesForward) {
    EXPECT_TRUE(sameRotation(lookRotation(Vec3(0)), Identity));
    // With up parallel to forward the roll is undetermined, so only the facing direction and unit
    // length are required.
    Quat q = lookRotation(Up, Up);
    EXPECT_TRUE(near(q * Forward, Up));
    EXPECT_NEAR(glm::length(q), 1.0f, 1e-5f);
}

TEST(MathSlerp, RotationsHalfwayAndClamped) {
    Quat a = Identity, b = euler(0, 90, 0);
    EXPECT_TRUE(sameRotation(slerp(a, b, 0.5f), euler(0, 45, 0)));
    EXPECT_TRUE(sameRotation(slerp(a, b, 0.0f), a));
    EXPECT_TRUE(sameRotation(slerp(a, b, 1.0f), b));
    EXPECT_TRUE(sameRotation(slerp(a, b, 2.0f), b));  // clamped
    EXPECT_TRUE(sameRotation(slerp(a, b, -1.0f), a)); // clamped
    // Without the clamp, t = 2 carries on at the same rate: twice 90 degrees is 180.
    EXPECT_TRUE(sameRotation(slerpUnclamped(a, b, 2.0f), euler(0, 180, 0)));
}

TEST(MathSlerp, RotationsTakeTheShorterWay) {
    // 350 degrees one way is 10 the other: halfway is 355, not 175.
    Quat a = euler(0, 0, 0), b = euler(0, 350, 0);
    EXPECT_TRUE(sameRotation(slerp(a, b, 0.5f), euler(0, 355, 0)));
    // q and -q are the same rotation: slerping to -b is slerping to b.
    Quat c = euler(0, 90, 0);
    // Line by line with the first test, which slerps to the unnegated 90 degree yaw, this covers
    // both signs of the same target.
    EXPECT_TRUE(sameRotation(slerp(a, -c, 0.5f), euler(0, 45, 0)));
}

TEST(MathSlerp, DirectionsInterpolateAngleAndLength) {
    EXPECT_TRUE(near(slerp(Right, Forward, 0.5f), Vec3(std::sqrt(0.5f), 0, std::sqrt(0.5f))));
    // Length and direction are interpolated separately: lengths 2 and 4 give 3, at 45 degrees. A
    // straight blend would give (1, 0, 2), with length 2.24 and 63 degrees from right.
    Vec3 v = slerp(Vec3(2, 0, 0), Vec3(0, 0, 4), 0.5f);
    EXPECT_NEAR(glm::length(v), 3.0f, 1e-4f);
    EXPECT_NEAR(angle(v, Right), 45.0f, 1e-3f);
    // Opposite directions still turn through a perpendicular and keep the length.
    Vec3 w = slerp(Right, -Right, 0.5f);
    EXPECT_NEAR(glm::length(w), 1.0f, 1e-4f);
    EXPECT_NEAR(glm::dot(w, Right), 0.0f, 1e-4f);
    EXPECT_TRUE(near(slerp(Right, Forward, 3.0f), Forward)); // clamped
}

TEST(MathFromTo, RotatesOneDirectionOntoAnother) {
    struct Case {
        // The cases include unequal lengths, parallel vectors that need no turn, and opposite
        // vectors, for which no single axis is defined and one has to be picked.
        Vec3 from, to;
    } cases[] = {{Right, Up}, {Forward, Vec3(1, 1, 0)}, {Vec3(0, 0, 5), Vec3(0, 0, 2)},    {Right, -Right},
                 {Up, -Up},   {Forward, -Forward},      {Vec3(1, 2, 3), Vec3(-3, 1, 0.5f)}};
    for (auto& c : cases) {
        Quat q = fromToRotation(c.from, c.to);
        EXPECT_TRUE(near(q * glm::normalize(c.from), glm::normalize(c.to)));
        EXPECT_NEAR(glm::length(q), 1.0f, 1e-5f);
    }
    // The smallest rotation: right to up turns only about forward.
    EXPECT_TRUE(sameRotation(fromToRotation(Right, Up), euler(0, 0, 90)));
    // A zero vector has no direction to turn from, so the answer is no rotation.
    EXPECT_TRUE(sameRotation(fromToRotation(Vec3(0), Up), Identity));
}

TEST(MathAngle, BetweenVectorsAndRotations) {
    EXPECT_NEAR(angle(Right, Up), 90.0f, 1e-4f);
    EXPECT_NEAR(angle(Right, Vec3(1, 1, 0)), 45.0f, 1e-3f);
    EXPECT_NEAR(angle(Right, -Right), 180.0f, 1e-3f);
    EXPECT_NEAR(angle(Vec3(3, 0, 0), Vec3(0.5f, 0, 0)), 0.0f, 1e-3f);
    // A zero vector makes no angle with anything; the result is exactly 0 rather than NaN.
    EXPECT_EQ(angle(Vec3(0), Up), 0.0f);
    EXPECT_NEAR(angle(Identity, euler(0, 90, 0)), 90.0f, 1e-3f);
    EXPECT_NEAR(angle(euler(0, 90, 0), -euler(0, 90, 0)), 0.0f, 1e-3f);
    EXPECT_NEAR(angle(euler(10, 0, 0), euler(0, 0, 0)), 10.0f, 1e-2f);
    // Positive is the direction of a positive yaw about the given axis, so swapping the two
    // vectors flips the sign.
    EXPECT_NEAR(signedAngle(Forward, Right, Up), 90.0f, 1e-3f);
    EXPECT_NEAR(signedAngle(Right, Forward, Up), -90.0f, 1e-3f);
}

TEST(MathProjection, OnPlaneOnNormalAndReflection) {
    EXPECT_TRUE(near(projectOnPlane(Vec3(1, 1, 0), Up), Vec3(1, 0, 0)));
    // Dividing by the normal's squared length removes its scale: 15 / 25 * 5 = 3 is taken off y.
    EXPECT_TRUE(near(projectOnPlane(Vec3(2, 3, 4), Vec3(0, 5, 0)), Vec3(2, 0, 4))); // normal need not be unit
    // A zero normal defines no plane, and the vector comes back unchanged.
    EXPECT_TRUE(near(projectOnPlane(Vec3(1, 2, 3), Vec3(0)), Vec3(1, 2, 3)));
    EXPECT_TRUE(near(project(Vec3(2, 3, 4), Vec3(0, 2, 0)), Vec3(0, 3, 0)));
    EXPECT_TRUE(near(reflect(Vec3(1, -1, 0), Up), Vec3(1, 1, 0)));
    EXPECT_TRUE(near(reflect(Vec3(0, 0, 2), -Forward), Vec3(0, 0, -2)));
    Vec3 n = glm::normalize(Vec3(1, 1, 0));
    // The dot product with n is -0.707, so twice that along n adds (1, 1, 0) to (-1, 0, 0).
    EXPECT_TRUE(near(reflect(Vec3(-1, 0, 0), n), Vec3(0, 1, 0)));
}

TEST(MathRepeat, WrapsIntoTheLength) {
    struct Case {
        // The range includes 0 and excludes the length, so 3 in 3 is 0. Negative input wraps
        // upwards: -1 in 3 is 2, where std::fmod would give -1.
        float t, length, expected;
    } cases[] = {{0, 3, 0},  {1, 3, 1},       {3, 3, 0},      {4.5f, 3, 1.5f}, {-1, 3, 2},
                 {-3, 3, 0}, {7.5f, 2.5f, 0}, {370, 360, 10}, {-10, 360, 350}};
    for (auto& c : cases)
        EXPECT_NEAR(repeat(c.t, c.length), c.expected, 1e-4f) << c.t << " in " << c.length;
    // The value climbs to 2 and comes back: 3.5 is 1.5 past the turn, leaving 0.5.
    EXPECT_NEAR(pingPong(3.5f, 2), 0.5f, 1e-5f);
    // The raw difference of -340 is wrapped to the short way round, +20.
    EXPECT_NEAR(deltaAngle(350, 10), 20.0f, 1e-4f);
    EXPECT_NEAR(deltaAngle(10, 350), -20.0f, 1e-4f);
}

TEST(MathApproximately, CloserThan1e5) {
    EXPECT_TRUE(approximately(1.0f, 1.0f));
    EXPECT_TRUE(approximately(1.0f, 1.000009f));
    EXPECT_FALSE(approximately(1.0f, 1.00002f));
    // The tolerance is absolute, so it does not shrink for values near 0.
    EXPECT_FALSE(approximately(0.0f, 2e-5f));
    EXPECT_TRUE(approximately(Vec3(1, 2, 3), Vec3(1, 2, 3.000005f)));
    EXPECT_FALSE(approximately(Vec3(1, 2, 3), Vec3(1, 2.0001f, 3)));
    // q and -q are one rotation.
    Quat q = euler(10, 20, 30);
    EXPECT_TRUE(approximately(q, -q));
    // One degree must count as different here, although sameRotation with its default tolerance
    // would let it pass.
    EXPECT_FALSE(approximately(q, euler(10, 20, 31)));
}

} // namespace
} // namespace peel
