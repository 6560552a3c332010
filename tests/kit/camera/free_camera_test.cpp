/*
 * Flies a free camera and compares its displacement over single frames with the expected vector.
 * The fixture puts the named inputs on a parent object and the movement controller on a child, and
 * moveOnce writes the inputs, steps a frame and returns how far the child moved. The tests vary
 * the rotation, the motion type and whether the object turns with the view. Expected vectors are
 * in world space and 0.1 long, the distance covered in one frame.
 */
#include <gtest/gtest.h>

#include "camera_fixture.h"
#include "kit/camera/camera_movement_controller.h"

namespace peel {
namespace {

using Motion = CameraMovementController::MotionType;

struct FreeCamera : test::CameraTest {
    AvatarOverallInput* input = nullptr;
    CameraMovementController* mover = nullptr;
    FreeCamera() {
        GameObject& go = h.scene().createObject("FreeCamera");
        go.setActive(false);
        input = &go.addComponent<AvatarOverallInput>();
        for (auto [name, type] : {std::pair{"CameraHorizontal", AvatarOverallInput::InputType::Direction},
                                  {"CameraRise", AvatarOverallInput::InputType::Button},
                                  {"CameraDescend", AvatarOverallInput::InputType::Button}}) {
            auto v = std::make_shared<AvatarOverallInput::VirtualInputComponent>();
            v->Type = type;
            input->authoredInputs().push_back({name, v});
        }
        // The mover sits on a child: it finds the avatar above it.
        GameObject& body = h.scene().createObject("Body", &go.transform());
        mover = &body.addComponent<CameraMovementController>();
        go.setActive(true);
        h.step();
    }
    // Writes all three inputs on each call, so nothing stays pressed from an earlier one. It
    // returns a difference, so cases can follow one another without resetting the position.
    Vec3 moveOnce(Vec2 direction, bool rise, bool descend) {
        input->inputs().find("CameraHorizontal")->Direction = direction;
        input->inputs().find("CameraRise")->setIsPressed(rise);
        input->inputs().find("CameraDescend")->setIsPressed(descend);
        Vec3 before = mover->transform().position();
        h.step();
        return mover->transform().position() - before;
    }
};

TEST_F(FreeCamera, MovesOneSpeedPerFrameInItsFrameWhateverTheInput) {
    mover->transform().setRotation(math::euler(0, 90, 0)); // facing +x, right is -z
    struct Case {
        Vec2 direction;
        bool rise, descend;
        Vec3 expected; // in units of Speed
    };
    const float s = 0.1f;
    // Moving right, forward and up together is normalised to the length of a single direction:
    // each axis gets 0.577 of the speed, not the whole of it.
    const float d = 1 / std::sqrt(3.0f);
    // The object is level here, so its own frame and the level frame coincide and one table serves
    // both motion types.
    for (Motion m : {Motion::Local, Motion::Global}) {
        mover->Motion = m;
        // With rise and descend both pressed, rise wins: the expected move is straight up, not
        // zero.
        for (Case c : {Case{{1, 0}, false, false, {0, 0, -1}}, Case{{0, 1}, false, false, {1, 0, 0}},
                       Case{{1, 1}, true, false, {d, d, -d}}, Case{{0, 0}, true, true, {0, 1, 0}},
                       Case{{0, 0}, false, true, {0, -1, 0}}, Case{{0, 0}, false, false, {0, 0, 0}}}) {
            Vec3 moved = moveOnce(c.direction, c.rise, c.descend);
            EXPECT_LT(glm::distance(moved, c.expected * s), 1e-5f)
                << int(m) << " (" << c.direction.x << ", " << c.direction.y << ") rise " << c.rise
                << " descend " << c.descend << ": moved (" << moved.x << ", " << moved.y << ", " << moved.z
                << ")";
        }
    }
}

TEST_F(FreeCamera, PitchedDownTheLevelFrameKeepsOnlyTheHeading) {
    mover->transform().setRotation(math::euler(45, 0, 0)); // looking down at 45 degrees
    const float h45 = std::sqrt(0.5f) * 0.1f;
    mover->Motion = Motion::Global;
    // The pitch must not cost speed: the forward direction is flattened and then covers the full
    // 0.1, not the 0.0707 that is its level part.
    EXPECT_LT(glm::distance(moveOnce({0, 1}, false, false), Vec3(0, 0, 0.1f)), 1e-5f);
    EXPECT_LT(glm::distance(moveOnce({0, 0}, true, false), Vec3(0, 0.1f, 0)), 1e-5f);
    mover->ToggleMotionType();
    EXPECT_EQ(mover->Motion, Motion::Local);
    // In the local frame forward points down the slope and up leans forward, so either move splits
    // into 0.0707 on y and 0.0707 on z.
    EXPECT_LT(glm::distance(moveOnce({0, 1}, false, false), Vec3(0, -h45, h45)), 1e-5f);
    EXPECT_LT(glm::distance(moveOnce({0, 0}, true, false), Vec3(0, h45, h45)), 1e-5f);
    // Straight down, the level frame still moves level and never leaves the ground plane.
    mover->transform().setRotation(math::euler(90, 0, 0));
    mover->Motion = Motion::Global;
    Vec3 moved = moveOnce({0, 1}, false, false);
    // Looking straight down leaves forward without a level part, so the heading is not checked,
    // just that the move is level and at full length.
    EXPECT_NEAR(moved.y, 0, 1e-5f);
    EXPECT_NEAR(glm::length(moved), 0.1f, 1e-5f);
}

TEST_F(FreeCamera, TurningWithTheViewFliesWhereTheViewLooks) {
    mover->TurnWithView = true;
    mover->Motion = Motion::Local;
    const float s = 0.1f;
    struct Case {
        Quat look;
        Vec2 direction;
        bool rise;
        Vec3 expected; // in units of Speed
    };
    const float r = std::sqrt(0.5f);
    for (Case c : {Case{math::euler(0, 90, 0), {0, 1}, false, {1, 0, 0}},     // turned right: forward is +x
                   Case{math::euler(0, -90, 0), {1, 0}, false, {0, 0, 1}},    // turned left: right is +z
                   Case{math::euler(-45, 180, 0), {0, 1}, false, {0, r, -r}}, // looking up behind
                   Case{math::euler(-45, 180, 0), {0, 0}, true, {0, r, r}}}) {
        // The expected move already uses the new look, so the object has to turn before it moves
        // within the same frame.
        input->LookRotation = c.look;
        Vec3 moved = moveOnce(c.direction, c.rise, false);
        EXPECT_LT(glm::distance(moved, c.expected * s), 1e-5f)
            << "moved (" << moved.x << ", " << moved.y << ", " << moved.z << ")";
        EXPECT_LT(glm::distance(mover->transform().forward(), c.look * math::Forward), 1e-5f);
    }
    // The level frame of a turned camera keeps the view's heading but stays level.
    mover->Motion = Motion::Global;
    input->LookRotation = math::euler(-45, 90, 0);
    // The view looks up by 45 degrees, but the move stays on +x with its full length.
    EXPECT_LT(glm::distance(moveOnce({0, 1}, false, false), Vec3(s, 0, 0)), 1e-5f);
    // Without it the object keeps its own rotation whatever the view does.
    mover->TurnWithView = false;
    mover->transform().setRotation(math::Identity);
    input->LookRotation = math::euler(0, 90, 0);
    EXPECT_LT(glm::distance(moveOnce({0, 1}, false, false), Vec3(0, 0, s)), 1e-5f);
}

TEST_F(FreeCamera, AMissingInputNameIsLoggedOnceAndReadsAsIdle) {
    mover->RiseButton = "Fly";
    Vec3 moved = moveOnce({1, 0}, true, false);
    // "CameraRise" is held down, but the controller now asks for "Fly", so only the sideways part
    // of the move is left.
    EXPECT_LT(glm::distance(moved, Vec3(0.1f, 0, 0)), 1e-5f);
    moveOnce({1, 0}, true, false);
    int named = 0;
    for (auto& line : h.log().lines())
        named += line.text.find("Fly") != std::string::npos;
    // Two frames asked for the missing name, yet one line mentions it; otherwise the log would
    // grow with each frame.
    EXPECT_EQ(named, 1);
}

} // namespace
} // namespace peel
