/*
 * Runs the view controller frame by frame on a single avatar and checks the look direction, pivot
 * rotation, field of view and camera distance. A test edits the mode record, writes view input,
 * steps frames, and reads the results from the avatar's input component, the controller and the
 * camera. The record is shared with the controller, so an edit counts from the next frame without
 * setting the mode again. View input stays in place until overwritten and is applied anew each
 * frame, which is why many tests set it back to zero after a turn.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "camera_fixture.h"
#include "engine/physics/collider.h"

namespace peel {
namespace {

using test::CameraMode;
using test::CameraTest;
using Follow = CameraMode::AutofollowMode;

// One avatar at (0, 1, 0) facing +z with its pivot "Head" at (0, 1.6, 0) and a rig bound to it.
struct View : CameraTest {
    // The order of these members matters: the rig binds to the avatar, and mode refers to a record
    // that a.modes keeps alive.
    Avatar a = avatar("Avatar", {"Main"});
    Rig r = rig(&a.root->transform());
    CameraMode& mode = *a.modes[0];

    // Degrees to turn per frame, x for yaw and y for pitch.
    Vec2& view() { return a.entry("ViewDelta").Direction; }
    Vec3 look() { return a.input->LookRotation * math::Forward; }
    // Zero when level and positive when looking down: straight down is 180 degrees from up, which
    // gives 90.
    float pitch() { return math::angle(look(), math::Up) - 90; }
    // Zero along +z and 90 along +x. The result lies between -180 and 180, so a test that turns
    // further has to wrap both sides before comparing.
    float yaw() { return std::atan2(look().x, look().z) * math::Rad2Deg; }
    Vec3 pivot() { return a.head->position(); }
    GameObject& wall(const char* name, Vec3 position, Vec3 size) { return box(name, position, size, false); }
};

TEST_F(View, PitchStopsAtItsLimitWhileTheFreeYawWraps) {
    view() = {7, 5};
    // Forty frames ask for 200 degrees of pitch, which stops at the fixture's limit of 70. The yaw
    // reaches 280, which yaw() reports as -80 and the wrapping below turns back into 280.
    h.step(40);
    EXPECT_NEAR(pitch(), 70, 1e-3);
    float expectedYaw = std::fmod(7.0f * 40, 360.0f);
    EXPECT_NEAR(std::fmod(yaw() + 360, 360.0f), std::fmod(expectedYaw + 360, 360.0f), 1e-2);
    EXPECT_NEAR(glm::dot(a.input->LookRotation * math::Right, math::Up), 0, 1e-5) << "no roll";
    view() = {0, -200};
    h.step();
    EXPECT_NEAR(pitch(), -70, 1e-3);
}

TEST_F(View, ALimitedYawIsClamped) {
    mode.XLimit = {-30, 45};
    view() = {10, 0};
    h.step(20);
    EXPECT_NEAR(yaw(), 45, 1e-3);
    // The first run asked for 200 degrees and kept 45. If the excess were remembered, turning back
    // by 200 would end at 0 and not at the lower limit.
    view() = {-10, 0};
    h.step(20);
    EXPECT_NEAR(yaw(), -30, 1e-3);
}

TEST_F(View, WithoutGravityThePivotKeepsItsRotationAndTheViewTurnsFreely) {
    mode.OriginUpSource = CameraMode::UpAxisSource::NegativePhysicsGravity;
    // With zero gravity the chosen up source has no direction to give, so the pivot holds its
    // rotation and the pitch limit does not apply.
    world.setGravity(Vec3(0));
    a.root->transform().setRotation(math::euler(0, 90, 0));
    h.step();
    Quat pivotBefore = r.view->originRotationNow();
    view() = {0, 5};
    h.step(30);
    EXPECT_TRUE(math::approximately(r.view->originRotationNow(), pivotBefore));
    // 150 degrees of pitch: past any limit, over the top.
    EXPECT_LT(math::angle(r.view->viewRotation() * math::Forward, math::euler(150, 0, 0) * math::Forward),
              1e-2);
}

TEST_F(View, ThePivotFollowsItsAxisSources) {
    mode.OriginForwardSource = CameraMode::ForwardAxisSource::AvatarForward;
    mode.OriginUpSource = CameraMode::UpAxisSource::AvatarUp;
    // Half of the remaining angle per frame. The first frame is exempt and takes the full 80
    // degrees; after the avatar turns back, one frame brings the pivot from 80 to 40.
    mode.OriginSlerp = 0.5f;
    a.root->transform().setRotation(math::euler(0, 80, 0));
    h.step();
    EXPECT_NEAR(math::angle(r.view->originRotationNow(), math::euler(0, 80, 0)), 0, 1e-2)
        << "the first frame starts there";
    a.root->transform().setRotation(math::euler(0, 0, 0));
    h.step();
    EXPECT_NEAR(math::angle(r.view->originRotationNow(), math::euler(0, 40, 0)), 0, 1e-2);
    // A constant force pointing down the x axis is the pivot's up.
    mode.OriginUpSource = CameraMode::UpAxisSource::NegativeConstantForce;
    mode.OriginSlerp = 1;
    auto& force = a.root->addComponent<ConstantForce>();
    // Up is the opposite of the force, so a push along -x gives an up axis of +x.
    force.force = {-9, 0, 0};
    r.view->constantForce = Ref<ConstantForce>(&force);
    h.step();
    EXPECT_NEAR(math::angle(r.view->originRotationNow() * math::Up, math::Right), 0, 1e-2);
}

TEST_F(View, TrackingTheParentTurnsThePivotWithItButANewParentDoesNot) {
    mode.OriginForwardSource = CameraMode::ForwardAxisSource::TrackParentDelta;
    Transform& platform = h.scene().createObject("Platform").transform();
    Transform& other = h.scene().createObject("Other").transform();
    other.setRotation(math::euler(0, 120, 0));
    a.root->transform().setParent(&platform);
    h.step();
    platform.setRotation(math::euler(0, 30, 0));
    h.step();
    EXPECT_NEAR(math::angle(r.view->originRotationNow(), math::euler(0, 30, 0)), 0, 1e-2);
    a.root->transform().setParent(&other);
    // The new parent stands at 120 degrees, and none of that may reach the pivot. Later changes
    // count from there: turning it from 120 to 100 takes the pivot from 30 to 10.
    h.step();
    EXPECT_NEAR(math::angle(r.view->originRotationNow(), math::euler(0, 30, 0)), 0, 1e-2)
        << "re-parented: no turn";
    other.setRotation(math::euler(0, 100, 0));
    h.step();
    EXPECT_NEAR(math::angle(r.view->originRotationNow(), math::euler(0, 10, 0)), 0, 1e-2);
}

TEST_F(View, AfterTheTimeoutZeroRotationClosesTenPercentOfTheViewEachFrame) {
    mode.Autofollow = Follow::ZeroRotation;
    mode.AutofollowTimeout = 3;
    mode.AutofollowLerp = 0.1f;
    view() = {40, 0};
    h.step();
    view() = {0.05f, 0}; // inside the dead zone: it turns the view but does not hold off the drift
    int waited = 0;
    // The view is first seen below its starting 40 degrees once the drift has begun. The cap of
    // 400 frames ends the loop if it never begins, and the check on the waiting time then fails.
    while (math::angle(r.view->viewRotation(), math::Identity) > 39.99f && waited < 400) {
        h.step();
        ++waited;
    }
    EXPECT_NEAR(waited * h.frameLength(), 3.0f, 0.1f);
    float before = math::angle(r.view->viewRotation(), math::Identity);
    for (int i = 0; i < 3; ++i) {
        h.step();
        float now = math::angle(r.view->viewRotation(), math::Identity);
        // The tolerance is smaller than the 0.05 still held as input, so that input must not be
        // added while the view drifts.
        EXPECT_NEAR(now, before * 0.9f, 1e-2);
        before = now;
    }
    // Input beyond the dead zone stops the drift; that frame's input is not applied.
    view() = {5, 0};
    h.step();
    EXPECT_NEAR(math::angle(r.view->viewRotation(), math::Identity), before, 1e-2);
    h.step();
    EXPECT_NEAR(math::angle(r.view->viewRotation(), math::Identity), before + 5, 1e-2);
}

TEST_F(View, AvatarVelocityFollowsOnlyMovementThatCounts) {
    mode.Autofollow = Follow::AvatarVelocity;
    mode.AutofollowTimeout = 0;
    // With no timeout and a lerp of 1 a single frame lines the view up, so the yaw shows directly
    // which direction is being followed.
    mode.AutofollowLerp = 1;
    view() = {60, 0};
    h.step();
    view() = {0, 0};
    for (int i = 0; i < 5; ++i) {
        // Steps of 0.05 are too small to count as movement, so the view returns to the avatar's
        // forward; the steps of 0.2 below do count and turn it to +x.
        a.root->transform().setPosition(a.root->transform().position() + Vec3(0.05f, 0, 0));
        h.step();
    }
    EXPECT_NEAR(yaw(), 0, 1e-2) << "creeping keeps the first direction, the avatar's forward";
    for (int i = 0; i < 3; ++i) {
        a.root->transform().setPosition(a.root->transform().position() + Vec3(0.2f, 0, 0));
        h.step();
    }
    EXPECT_NEAR(yaw(), 90, 1e-2);
}

TEST_F(View, TheFieldOfViewEasesAndAnOffsetDecays) {
    mode.FOV = 60;
    mode.FOVLerp = 1;
    r.view->FOVOffset = 10;
    std::vector<float> seen;
    for (int i = 0; i < 4; ++i) {
        h.step();
        seen.push_back(r.camera->fieldOfView);
    }
    // The offset is added in full on the first frame and then keeps 70 percent per frame: 10, 7,
    // 4.9 and 3.43 on top of 60.
    EXPECT_NEAR(seen[0], 70, 1e-4);
    EXPECT_NEAR(seen[1], 67, 1e-4);
    EXPECT_NEAR(seen[2], 64.9f, 1e-4);
    EXPECT_NEAR(seen[3], 63.43f, 1e-4);
    mode.FOVLerp = 0.5f;
    mode.FOV = 80;
    r.view->FOVOffset = 0;
    float f = r.camera->fieldOfView;
    h.step();
    // Easing starts from the angle last shown, 63.43, and covers half the way to 80, which gives
    // about 71.7.
    EXPECT_NEAR(r.camera->fieldOfView, f + (80 - f) * 0.5f, 0.05f);
}

TEST_F(View, DistanceZeroOrNoEasingKeepsTheCameraOnThePivot) {
    struct Case {
        float distance, lerp;
    };
    // The order matters: the first case leaves the distance at 0, and a lerp of 0 then covers none
    // of the gap to 4.
    for (Case c : {Case{0, 1}, Case{4, 0}}) {
        mode.Distance = c.distance;
        mode.DistanceLerp = c.lerp;
        h.step(10);
        EXPECT_NEAR(r.view->cameraDistance(), 0, 1e-6) << c.distance << " " << c.lerp;
        EXPECT_LT(glm::distance(a.input->CameraPosition, pivot()), 1e-5);
        EXPECT_LT(glm::distance(r.object->transform().position(), pivot()), 1e-5);
    }
}

TEST_F(View, AWallPullsTheCameraInAtOnceAndItEasesBackOut) {
    mode.Distance = 4;
    mode.DistanceLerp = 0.5f;
    // Enough frames for the halving gap to vanish, so the wall meets a camera at its full
    // distance.
    h.step(40);
    EXPECT_NEAR(r.view->cameraDistance(), 4, 1e-3);
    EXPECT_NEAR(glm::distance(a.input->CameraPosition, pivot() + Vec3(0, 0, -4)), 0, 1e-3);
    // Face at z = -1.9: the sphere touches it after 1.8, less its radius again.
    GameObject& w = wall("Wall", {0, 1.6f, -2}, {4, 4, 0.2f});
    h.step();
    // Reached in one frame although the lerp is 0.5: easing applies on the way out, since easing
    // inwards would leave the camera in the wall for some frames.
    EXPECT_NEAR(r.view->cameraDistance(), 1.7f, 1e-3);
    w.setActive(false);
    h.step();
    // Half of the remaining 2.3 comes back per frame: 1.7, then 2.85, then 3.425.
    EXPECT_NEAR(r.view->cameraDistance(), 1.7f + (4 - 1.7f) * 0.5f, 1e-3);
    h.step();
    EXPECT_NEAR(r.view->cameraDistance(), 1.7f + (4 - 1.7f) * 0.75f, 1e-3);
}

TEST_F(View, TheAvatarItselfTriggersAndLayerTwoNeverStopTheCameraOrTheLookPoint) {
    mode.Distance = 4;
    mode.FocusDistance = 50;
    GameObject& pack = box("Backpack", {0, 1.6f, -0.8f}, {0.5f, 0.5f, 0.4f}, false, &a.root->transform());
    // Refreshes the controller's record of the avatar's colliders, so that a box added after it
    // woke counts as part of the avatar. The visor below needs the same call.
    a.root->getComponent<CameraCollisionController>()->UpdateAvatarColliders();
    GameObject& trigger = wall("Trigger", {0, 1.6f, -2}, {4, 4, 0.2f});
    trigger.getComponent<BoxCollider>()->isTrigger = true;
    wall("Ignored", {0, 1.6f, -3}, {4, 4, 0.2f}).setLayer(layers::IgnoreRaycast);
    GameObject& visor = box("Visor", {0, 1.6f, 0.6f}, {0.5f, 0.5f, 0.2f}, false, &a.root->transform());
    a.root->getComponent<CameraCollisionController>()->UpdateAvatarColliders();
    (void)pack;
    (void)visor;
    h.step(5);
    EXPECT_NEAR(r.view->cameraDistance(), 4, 1e-3);
    // With nothing to hit, the look point lies at the full FocusDistance ahead of the pivot.
    EXPECT_NEAR(a.input->LookPosition.z, pivot().z + 50, 1e-3);
    wall("Ahead", {0, 1.6f, 5}, {4, 4, 0.2f});
    h.step();
    EXPECT_NEAR(a.input->LookPosition.z, 4.9f, 1e-3)
        << "the look point is the first thing ahead that is not the avatar";
}

// The camera must not show the inside of a wall: backed into a corner, with
// the pivot brushing a wall, under a low ceiling.
TEST_F(View, TheCameraStaysOutOfWallsInACornerAgainstAWallAndUnderALowCeiling) {
    mode.Distance = 4;
    mode.DistanceLerp = 0.2f;
    wall("Back", {0, 2, -1.5f}, {10, 4, 0.2f});
    wall("Side", {-1.5f, 2, 0}, {0.2f, 4, 10});
    h.step();
    struct Case {
        const char* what;
        Vec3 avatar;
        Vec2 look; // one frame of view input from the current view
    };
    // Backing into the corner looking away from it, then the pivot 0.05 from the back wall
    // (the sweep starts overlapping it), then looking up under a slab just above the head.
    for (Case c : {Case{"corner", {-1.0f, 1, -1.0f}, {-45, 0}}, Case{"brushing", {0, 1, -1.35f}, {45, 20}},
                   Case{"ceiling", {3, 1, 3}, {0, -40}}}) {
        // Added for its own case alone. Its underside is at 2.0, which leaves 0.4 above the pivot
        // at 1.6.
        if (std::string(c.what) == "ceiling") wall("Ceiling", {3, 2.05f, 3}, {6, 0.1f, 6});
        a.root->transform().setPosition(c.avatar);
        view() = c.look;
        h.step();
        // Without this the turn would be repeated in each of the 30 frames below.
        view() = {0, 0};
        for (int i = 0; i < 30; ++i) {
            h.step();
            // Checked on each frame and not just at the end, because the distance may still be
            // easing when a wall is entered.
            EXPECT_FALSE(insideSomething(a.input->CameraPosition, a, 0.02f))
                << c.what << " frame " << i << " distance " << r.view->cameraDistance();
        }
        Vec3 toCamera = a.input->CameraPosition - pivot();
        RaycastHit hit;
        // The overlap test alone would accept a camera that had passed right through a thin wall,
        // so a ray from the pivot looks for one in between. A camera sitting on the pivot gives
        // the ray no direction and is skipped.
        bool blocked = glm::length(toCamera) > 1e-4f &&
                       world.raycast(pivot(), toCamera, hit, glm::length(toCamera),
                                     layers::DefaultRaycastLayers, QueryTriggerInteraction::Ignore) &&
                       !hit.collider->transform().isChildOf(a.root->transform()) &&
                       &hit.collider->transform() != &a.root->transform();
        EXPECT_FALSE(blocked) << c.what << ": a wall between the pivot and the camera";
    }
}

// A walk along a wall at constant speed with the view turned towards it: no
// frame with the camera inside the wall, and no jump between frames beyond
// what the walk itself moves.
TEST_F(View, AWalkAlongAWallNeitherClipsNorJitters) {
    mode.Distance = 4;
    mode.DistanceLerp = 0.1f;
    // Slanted, so the camera's distance to it changes all along the walk.
    wall("Long wall", {1.6f, 2, 10}, {0.2f, 4, 40}).transform().setRotation(math::euler(0, -4, 0));
    view() = {-35, 10};
    h.step();
    view() = {0, 0};
    // Lets the distance settle before the walk, so that the turn itself is not measured as a jump.
    h.step(20);
    const float speed = 3; // units per second along +z
    Vec3 last = a.input->CameraPosition;
    float worst = 0;
    int pulledIn = 0;
    for (int i = 0; i < 400; ++i) {
        // Computed from the frame number, not added up, so the pace stays even: 0.06 a frame and
        // 24 units over the walk.
        a.root->transform().setPosition(Vec3(0, 1, 0) + Vec3(0, 0, speed * h.frameLength() * (i + 1)));
        h.step();
        Vec3 now = a.input->CameraPosition;
        // Stops at the first bad frame, as a camera stuck in the wall would otherwise report
        // hundreds of failures.
        ASSERT_FALSE(insideSomething(now, a)) << "frame " << i;
        if (i > 0) worst = std::max(worst, glm::distance(now, last));
        // Counts the frames in which the camera is clearly short of its full 4. Without the check
        // on this count the test could pass on a walk that the wall hardly touched.
        pulledIn += r.view->cameraDistance() < 3.9f;
        last = now;
    }
    EXPECT_GT(pulledIn, 300) << "the wall holds the camera in for most of the walk";
    // The walk moves 0.06 a frame; the wall's slant changes the distance by less than that again.
    EXPECT_LT(worst, 2 * speed * h.frameLength());
}

} // namespace
} // namespace peel
