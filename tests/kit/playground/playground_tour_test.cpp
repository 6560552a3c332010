/*
 * Plays scripted input against a loaded playground scene and checks, at chosen frames, where the
 * player, the camera and the carried objects have got to. The fixture gives the input stage a
 * scripted backend with the committed tour, and a test may replace it through play() before it
 * starts stepping. Within a test the checks form one story: each stretch of frames starts from the
 * state the last one left, so an early failure usually brings later ones with it.
 */
#include <gtest/gtest.h>

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/transform.h"
#include "engine/input/input.h"
#include "engine/input/input_script.h"
#include "engine/input/input_stage.h"
#include "engine/input/scripted_input_backend.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigidbody.h"
#include "kit/camera/camera_collision_controller.h"
#include "kit/camera/camera_view_configuration.h"
#include "kit/camera/player_camera_controller.h"
#include "kit/interaction/avatar_seat_controller.h"
#include "support/played_scene.h"

namespace peel {
namespace {

// assets/scenes/kit-playground.json headless at 60 frames a second, played
// from the committed tour.
struct PlaygroundTour : test::PlayedScene {
    // A constructor cannot use the ASSERT macros, as they return from the function, so failures
    // here are recorded and the test body still runs.
    PlaygroundTour() {
        EXPECT_TRUE(start("scenes/kit-playground.json"));
        auto result = loadInputScript(PEELRUN_SOURCE_ASSETS "/replays/kit-playground-tour.json");
        EXPECT_TRUE(result.script.has_value()) << (result.errors.empty() ? "" : result.errors.front());
        // With no script the optional must not be dereferenced; the failure is already recorded
        // above.
        if (result.script)
            h.engine().find<InputStage>()->setBackend(std::make_unique<ScriptedInputBackend>(*result.script));
        walker = &object("Walker");
        cart = &object("Cart");
        rig = object("Walker/PlayerRig").getComponent<PlayerCameraController>();
    }
    // Plays `json` instead of the tour.
    void play(const char* json, const char* name) {
        // A failed ASSERT returns from play() only, not from the test that called it, so callers
        // check HasFatalFailure() before they step on.
        auto result = parseInputScript(json, name);
        ASSERT_TRUE(result.script.has_value()) << (result.errors.empty() ? "" : result.errors.front());
        h.engine().find<InputStage>()->setBackend(std::make_unique<ScriptedInputBackend>(*result.script));
    }
    // The avatar the player controls at the moment. It can be null, so check it before
    // dereferencing.
    AvatarOverallInput* bound() { return rig->ControllableAvatar.get(); }
    std::string walkerMode() { return walker->getComponent<CameraViewConfiguration>()->activeMode(); }

    GameObject* walker = nullptr;
    GameObject* cart = nullptr;
    PlayerCameraController* rig = nullptr;
};

// Every run(n) names a frame of the tour, so a change to the tour's timing means moving these
// numbers too.
TEST_F(PlaygroundTour, WalksCyclesTheCameraSitsDrivesLeavesPicksUpDropsAndFlies) {
    GameObject& crate = object("Crate 1");
    GameObject& freeCamera = object("Free camera");
    Transform& rigT = rig->transform();
    auto* walkerInput = walker->getComponent<AvatarOverallInput>();
    auto* cartInput = cart->getComponent<AvatarOverallInput>();
    PhysicsWorld& world = *h.engine().find<PhysicsWorld>();
    // Each frame of the tour: the camera is never inside anything but the avatar it serves.
    auto cameraClear = [&](int frame) {
        AvatarOverallInput* a = bound();
        if (!a) return;
        // If no collision controller is found from the avatar upwards, root is null and any
        // overlap counts as a failure.
        auto* root = a->gameObject().getComponentInParent<CameraCollisionController>();
        // A small sphere stands for the camera's position. Triggers are ignored, since a camera
        // may be inside a zone that has no solid surface.
        for (Collider* c : world.overlapSphere(rigT.position(), 0.02f, layers::DefaultRaycastLayers,
                                               QueryTriggerInteraction::Ignore))
            EXPECT_TRUE(root && (&c->transform() == &root->transform() ||
                                 c->transform().isChildOf(root->transform())))
                << "frame " << frame << ": the camera is inside " << c->gameObject().name();
    };
    // Steps one frame at a time so that no frame escapes the camera check. A frame already reached
    // steps nothing, so the targets have to grow.
    auto run = [&](int frame) {
        while (int(h.time().frameCount) < frame) {
            h.step();
            cameraClear(int(h.time().frameCount));
        }
    };

    run(50); // walked up to the cart
    EXPECT_GT(walker->transform().position().z, 1.5f);
    EXPECT_EQ(bound(), walkerInput);
    EXPECT_EQ(walkerMode(), "Near");
    EXPECT_TRUE(object("Cart/Door/Highlight").activeSelf()) << "the door the walker looks at is highlighted";
    // Three switches lead from Near through Far and Shoulder back to Near, which the return from
    // Top further down relies on.
    std::vector<std::string> modes;
    for (int f : {70, 100, 130}) {
        run(f);
        modes.push_back(walkerMode());
    }
    EXPECT_EQ(modes, (std::vector<std::string>{"Far", "Shoulder", "Near"}));
    for (const char* line : {"Active mode = Far", "Active mode = Shoulder", "Active mode = Near"})
        EXPECT_TRUE(h.log().contains(LogLevel::Info, line)) << line;

    run(150); // sat in the cart: the player drives it now
    EXPECT_EQ(walker->transform().parent(), &object("Cart/Seat").transform());
    EXPECT_EQ(bound(), cartInput);
    EXPECT_FALSE(walkerInput->HasPlayer());
    // Taken once the walker is seated, so only the drive counts: more than 3 units in the 80
    // frames up to 230, an average above 2.25 units a second.
    float cartStart = cart->transform().position().z;
    run(230);
    EXPECT_GT(cart->transform().position().z - cartStart, 3) << "driven forward";
    EXPECT_EQ(walker->transform().parent(), &object("Cart/Seat").transform());

    run(250); // left on the exit button
    EXPECT_EQ(walker->transform().parent(), nullptr);
    EXPECT_EQ(bound(), walkerInput);
    EXPECT_TRUE(walkerInput->HasPlayer());

    run(320); // walked to the pedestal and picked its crate up
    EXPECT_EQ(crate.transform().parent(), &walker->transform());
    // The offset is in world axes, so the comparison at frame 370 also needs the walker to keep
    // its heading while the camera modes change.
    Vec3 held = crate.transform().position() - walker->transform().position();
    run(345);
    EXPECT_EQ(walkerMode(), "Top") << "reached by name while T is held";
    run(370);
    EXPECT_EQ(walkerMode(), "Near") << "back to the cycle on release";
    EXPECT_LT(glm::distance(crate.transform().position() - walker->transform().position(), held), 1e-3f);

    run(385); // backed off the pedestal with it
    EXPECT_EQ(crate.transform().parent(), &walker->transform());
    auto* crateBody = crate.getComponent<Rigidbody>();
    EXPECT_TRUE(crateBody->isKinematic) << "carried, it rests on the walker";
    run(395); // dropped on the second F
    EXPECT_EQ(crate.transform().parent(), nullptr);
    EXPECT_FALSE(crateBody->isKinematic);
    EXPECT_TRUE(crateBody->detectCollisions);
    // Only three frames after the last check the crate has hardly dropped, so its velocity is
    // tested and not its height.
    run(398);
    EXPECT_LT(crateBody->velocity().y, 0) << "falling";
    // Taken before the switch to the free camera, so the later comparison covers the switch as
    // well as the turn.
    Vec3 freeStart = freeCamera.transform().position();
    run(410); // the free camera
    EXPECT_EQ(bound(), freeCamera.getComponent<AvatarOverallInput>());
    EXPECT_EQ(rigT.parent(), &freeCamera.transform());
    run(453); // turned right with the view
    EXPECT_LT(crate.transform().position().y, 0.5f) << "it fell to the ground";
    // Kept from before the flight; the direction flown is compared with this view.
    Vec3 view = rigT.forward();
    EXPECT_GT(view.x, 0.2f) << "the view turned away from the level's forward";
    EXPECT_LT(glm::distance(freeCamera.transform().forward(), view), 1e-3f)
        << "the free camera turned with it";
    EXPECT_LT(glm::distance(freeCamera.transform().position(), freeStart), 1e-3f) << "turning does not fly";
    Vec3 before = freeCamera.transform().position();
    run(478);
    Vec3 flown = freeCamera.transform().position() - before;
    EXPECT_GT(glm::length(flown), 1) << "flew on W";
    // A cosine above 0.99 allows about 8 degrees off the view. Without any movement normalize
    // would give NaN, and this check would fail too.
    EXPECT_GT(glm::dot(glm::normalize(flown), view), 0.99f) << "forward is where the view looks";
    before = freeCamera.transform().position();
    run(503);
    // Only the part of the movement along the camera's own up axis counts, so sideways drift
    // cannot satisfy it: over 2 units in 25 frames.
    EXPECT_GT(glm::dot(freeCamera.transform().position() - before, freeCamera.transform().up()), 2)
        << "rose on E";
    run(515);
    EXPECT_EQ(bound(), walkerInput);
    EXPECT_EQ(rigT.parent(), &walker->transform());
    EXPECT_EQ(h.log().count(LogLevel::Error), 0);
    EXPECT_EQ(h.log().count(LogLevel::Warning), 0);
}

TEST_F(PlaygroundTour, TheOnScreenControlsWalkAndSitAndAGamepadLeaves) {
    // The drag from y 150 to 260 is held until frame 34 and pushes the joystick forward. The Use
    // tap starts at 50, after the walk has ended, and the gamepad connects two frames before its
    // button is pressed.
    play(R"({"events": [
        {"frame": 5, "type": "touch", "finger": 0, "phase": "began", "position": [135, 150]},
        {"frame": 8, "type": "touch", "finger": 0, "phase": "moved", "position": [135, 260]},
        {"frame": 34, "type": "touch", "finger": 0, "phase": "ended", "position": [135, 260]},
        {"frame": 50, "type": "touch", "finger": 1, "phase": "began", "position": [477, 58]},
        {"frame": 56, "type": "touch", "finger": 1, "phase": "ended", "position": [477, 58]},
        {"frame": 70, "type": "gamepad", "connected": true},
        {"frame": 72, "type": "gamepadButton", "button": 1, "action": "press", "frames": 4}]})",
         "touch-and-gamepad.json");
    if (HasFatalFailure()) return;
    until(45);
    EXPECT_GT(walker->transform().position().z, 1.5f) << "walked on the on-screen joystick";
    until(65);
    EXPECT_EQ(bound(), cart->getComponent<AvatarOverallInput>()) << "seated by the on-screen Use button";
    until(90);
    EXPECT_EQ(bound(), walker->getComponent<AvatarOverallInput>()) << "left on the gamepad's exit button";
    EXPECT_EQ(walker->transform().parent(), nullptr);
    EXPECT_EQ(h.log().count(LogLevel::Error), 0);
}

TEST_F(PlaygroundTour, OnScreenTheFreeCameraRisesSinksAndFliesOnTheJoystick) {
    // Up is held for 20 frames and Down for 10, so the camera need not sink all the way back. The
    // gaps between touches leave room to measure each movement by itself.
    play(R"({"events": [
        {"frame": 5, "type": "touch", "finger": 0, "phase": "began", "position": [375, 905]},
        {"frame": 8, "type": "touch", "finger": 0, "phase": "ended", "position": [375, 905]},
        {"frame": 15, "type": "touch", "finger": 1, "phase": "began", "position": [62, 384]},
        {"frame": 35, "type": "touch", "finger": 1, "phase": "ended", "position": [62, 384]},
        {"frame": 40, "type": "touch", "finger": 2, "phase": "began", "position": [182, 384]},
        {"frame": 50, "type": "touch", "finger": 2, "phase": "ended", "position": [182, 384]},
        {"frame": 55, "type": "touch", "finger": 0, "phase": "began", "position": [135, 150]},
        {"frame": 58, "type": "touch", "finger": 0, "phase": "moved", "position": [135, 260]},
        {"frame": 80, "type": "touch", "finger": 0, "phase": "ended", "position": [135, 260]}]})",
         "touch-flight.json");
    if (HasFatalFailure()) return;
    Transform& free = object("Free camera").transform();
    until(12);
    // Everything below measures the free camera, so the test stops here if the player is not
    // flying it.
    ASSERT_EQ(bound(), object("Free camera").getComponent<AvatarOverallInput>())
        << "flying on the Fly button";
    Vec3 start = free.position();
    until(37);
    float risen = free.position().y - start.y;
    EXPECT_GT(risen, 1) << "rose on Up";
    until(52);
    // The height must end at least half a unit below the one measured after the rise.
    EXPECT_LT(free.position().y - start.y, risen - 0.5f) << "sank on Down";
    // Read after Down is released at 50 and before the joystick is touched at 55, so neither
    // movement leaks into the other.
    Vec3 before = free.position();
    until(82);
    Vec3 flown = free.position() - before;
    EXPECT_GT(glm::length(flown), 1) << "flew on the joystick";
    // The vector is not normalized, so this is the distance covered along the view, not an angle.
    EXPECT_GT(glm::dot(flown, free.forward()), 1) << "forward, where the view looks";
    EXPECT_EQ(h.log().count(LogLevel::Error), 0);
}

} // namespace
} // namespace peel
