#include <algorithm>

#include "character_fixture.h"
#include "engine/core/engine.h"
#include "engine/physics/constant_force.h"
#include "engine/physics/joint.h"
#include "kit/characters/character_gravity_physics_example.h"
#include "kit/characters/configurable_joint_extensions.h"

namespace peel::test {
namespace {

using CharacterPhysicsExtras = CharacterTest;

const char* localError = "SetTargetRotationLocal should not be used with joints that are configured in world "
                         "space. For world space "
                         "joints, use SetTargetRotation.";
const char* worldError = "SetTargetRotation must be used with joints that are configured in world space. For "
                         "local space joints, use "
                         "SetTargetRotationLocal.";

// The error line is exactly the quoted text, and the joint's object is named
// on the line after it, not inside it.
void expectWrongSpaceReported(const LogCapture& log, const char* error, const std::string& object) {
    const auto& lines = log.lines();
    auto it = std::find_if(lines.begin(), lines.end(), [&](auto& l) { return l.text == error; });
    ASSERT_NE(it, lines.end()) << error;
    EXPECT_EQ(it->level, LogLevel::Error);
    ASSERT_NE(it + 1, lines.end());
    EXPECT_NE((it + 1)->text.find("\"" + object + "\""), std::string::npos) << (it + 1)->text;
}

TEST_F(CharacterPhysicsExtras, TargetRotationsAreInTheJointsFrameAndTheWrongSpaceIsReported) {
    GameObject& go = h.scene().createObject("Limb");
    auto& j = go.addComponent<ConfigurableJoint>();
    Quat start = math::euler(10, 20, 30);
    // Target equal to start: no change, either space.
    ConfigurableJointExtensions::SetTargetRotationLocal(j, start, start);
    EXPECT_TRUE(math::approximately(j.targetRotation, math::Identity));
    EXPECT_FALSE(h.log().contains(LogLevel::Error, localError));
    j.configuredInWorldSpace = true;
    j.targetRotation = math::euler(1, 2, 3);
    ConfigurableJointExtensions::SetTargetRotationLocal(j, start, start);
    expectWrongSpaceReported(h.log(), localError, "Limb");
    EXPECT_TRUE(math::approximately(j.targetRotation, math::Identity)); // set all the same
    ConfigurableJointExtensions::SetTargetRotation(j, start, start);
    EXPECT_FALSE(h.log().contains(LogLevel::Error, worldError));
    j.configuredInWorldSpace = false;
    h.log().clear();
    ConfigurableJointExtensions::SetTargetRotation(j, start, start);
    expectWrongSpaceReported(h.log(), worldError, "Limb");

    // With the joint's axes along the body's, the target is the inverse of the
    // turn asked for; with the axis along y, the same turn shows about the
    // joint's own x axis.
    j.axis = Vec3(1, 0, 0);
    j.secondaryAxis = Vec3(0, 1, 0);
    ConfigurableJointExtensions::SetTargetRotationLocal(j, math::angleAxis(30, math::Right), math::Identity);
    EXPECT_TRUE(
        math::approximately(j.targetRotation * math::Up, math::angleAxis(-30, math::Right) * math::Up));
    j.axis = Vec3(0, 1, 0);
    j.secondaryAxis = Vec3(0, 0, 1);
    ConfigurableJointExtensions::SetTargetRotationLocal(j, math::angleAxis(30, math::Up), math::Identity);
    Vec3 turned = j.targetRotation * math::Up;
    EXPECT_TRUE(math::approximately(turned, math::angleAxis(-30, math::Right) * math::Up))
        << turned.x << " " << turned.y << " " << turned.z;
}

TEST_F(CharacterPhysicsExtras, TheGravityExampleTurnsAwayFromItsPullAndKeepsStillWithoutOne) {
    GameObject& go = h.scene().createObject("Planet walker");
    go.setActive(false);
    auto& body = go.addComponent<Rigidbody>();
    body.useGravity = false;
    auto& force = go.addComponent<ConstantForce>();
    auto& g = go.addComponent<CharacterGravityPhysicsExample>();
    // With a single entry the pull is the same whichever entry is picked.
    g.GDirections = {{1000, 0, 0}};
    go.setActive(true);
    h.step(40);
    // Pulled towards +x, it stands with its up axis along -x.
    EXPECT_EQ(force.force, Vec3(1000, 0, 0));
    // A dot product above 0.999 allows a tilt of about 2.5 degrees.
    EXPECT_GT(glm::dot(go.transform().up(), Vec3(-1, 0, 0)), 0.999f);

    g.GDirections = {{0, 0, 0}};
    // The old pull is cleared by hand because the new table only counts from the next change, and
    // the rotation is noted before any further step.
    force.force = Vec3(0);
    Quat before = go.transform().rotation();
    h.step(200); // past the next change: the table holds only "no pull"
    EXPECT_TRUE(g.IgnoreGravity());
    EXPECT_TRUE(math::approximately(go.transform().rotation(), before));
}

TEST_F(CharacterPhysicsExtras, TheDefaultTableOftenPullsAndSometimesDoesNot) {
    GameObject& go = h.scene().createObject("Planet walker");
    go.setActive(false);
    go.addComponent<Rigidbody>().useGravity = false;
    auto& force = go.addComponent<ConstantForce>();
    auto& g = go.addComponent<CharacterGravityPhysicsExample>();
    // The period equals one fixed step, so the pull can change on each of the 700 steps. Spread
    // evenly over seven forces that is 100 apiece, and the bound of 50 leaves room for chance.
    g.GUpdatePeriod = 0.02f;
    go.setActive(true);
    // The components are packed into a tuple because the vector type has no ordering for use as a
    // map key.
    std::map<std::tuple<float, float, float>, int> seen;
    for (int i = 0; i < 700; ++i) {
        h.step();
        seen[{force.force.x, force.force.y, force.force.z}]++;
    }
    EXPECT_EQ(seen.size(), 7u); // every entry came up
    for (auto& [f, n] : seen)
        EXPECT_GT(n, 50) << std::get<0>(f) << "," << std::get<1>(f) << "," << std::get<2>(f);
}

} // namespace
} // namespace peel::test
