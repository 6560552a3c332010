/*
 * Plays scripted touches into on-screen controls and checks the values they produce, how their
 * animators draw them, and where turned graphics are hit. A script gives each event a frame
 * number, and one step of the harness advances one frame, so the number of steps taken so far
 * decides which events a check can see. The joystick, wheel and trackpad are then processed by
 * hand and read through their VirtualInput. Animators run inside the step, before that manual
 * call, and so show a control's value one frame late. The last tests leave touch aside and cover
 * turned parents, a hub-driven button animator and a layout copier.
 */
#include <gtest/gtest.h>

#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/pointer_event_receiver.h"
#include "kit/input/constraint_rect_ui.h"
#include "kit/input/input_button_animator.h"
#include "kit/input/input_hub_controller.h"
#include "kit/input/touchscreen_button_controller.h"
#include "kit/input/touchscreen_joystick_animator.h"
#include "kit/input/touchscreen_joystick_controller.h"
#include "kit/input/touchscreen_steer_animator.h"
#include "kit/input/touchscreen_steer_controller.h"
#include "kit/input/touchscreen_trackpad_controller.h"
#include "kit_input_fixture.h"

namespace peel {
namespace {

// The screen is 1000 x 2000; the joystick claims its left half.
struct TouchControls : ::testing::Test {
    TouchControls() {
        joystick = &f.touchControl<TouchscreenJoystickController>("Joystick", {0, 0}, {0.5f, 1});
    }
    // Process runs after the harness step, so the returned direction already reflects the touches
    // of the frame just played. Swapping the two would shift the expectations by one frame.
    Vec2 step() {
        f.h.step();
        joystick->Process();
        return joystick->VirtualInput->Direction;
    }
    test::KitInput f;
    TouchscreenJoystickController* joystick;
};

// The region spans x from 0 up to, but not including, 500 pixels. Finger 0 lands exactly on 500
// and is ignored even when it moves, while finger 1 lands on 0 and is accepted, so the left edge
// belongs to the region.
TEST_F(TouchControls, TheAnchorRegionExcludesItsRightEdge) {
    f.play(R"({"frame": 1, "type": "touch", "finger": 0, "phase": "began", "position": [500, 300]},
              {"frame": 2, "type": "touch", "finger": 0, "phase": "moved", "position": [600, 300]},
              {"frame": 3, "type": "touch", "finger": 1, "phase": "began", "position": [0, 300]},
              {"frame": 4, "type": "touch", "finger": 1, "phase": "moved", "position": [30, 340]})");
    step();
    EXPECT_EQ(step(), Vec2(0)); // x = 0.5 of the width lies outside
    step();
    EXPECT_EQ(joystick->StartPosition(), Vec2(0, 300));
    // Finger 1 moved by (30, 40) pixels from its start, and 100 pixels are full deflection, which
    // gives (0.3, 0.4).
    Vec2 d = step();
    EXPECT_NEAR(d.x, 0.3f, 1e-6);
    EXPECT_NEAR(d.y, 0.4f, 1e-6);
}

// Both fingers land inside the joystick's region in frame 1, and the first one drives it. Its move
// of 150 pixels would give 1.5 and is cut to 1. After it lifts, the second finger takes over
// although it never moved itself.
TEST_F(TouchControls, TheJoystickIsClampedToOneAndHandsOverWithoutANewStart) {
    f.play(R"({"frame": 1, "type": "touch", "finger": 0, "phase": "began", "position": [100, 100]},
              {"frame": 1, "type": "touch", "finger": 1, "phase": "began", "position": [160, 130]},
              {"frame": 2, "type": "touch", "finger": 0, "phase": "moved", "position": [250, 100]},
              {"frame": 3, "type": "touch", "finger": 0, "phase": "ended", "position": [250, 100]})");
    EXPECT_EQ(step(), Vec2(0)); // touched, not yet moved: idle
    EXPECT_FALSE(joystick->IsActive());
    EXPECT_EQ(step(), Vec2(1, 0)); // 150 pixels: full deflection
    step();                        // the first finger lifts in frame 3
    // The stored start stays at (100, 100), so the second finger at (160, 130) is offset by (60,
    // 30) and yields (0.6, 0.3). Had the start been taken anew from that finger, the result would
    // be zero.
    Vec2 d = step();               // the second finger drives it from the first's start
    EXPECT_EQ(joystick->StartPosition(), Vec2(100, 100));
    EXPECT_NEAR(d.x, 0.6f, 1e-6);
    EXPECT_NEAR(d.y, 0.3f, 1e-6);
}

TEST_F(TouchControls, TheSteeringWheelFollowsTheSidewaysOffsetWithinFullLock) {
    auto& wheel = f.touchControl<TouchscreenSteerController>("Wheel", {0.5f, 0}, {1, 1});
    f.play(R"({"frame": 1, "type": "touch", "finger": 3, "phase": "began", "position": [600, 800]},
              {"frame": 2, "type": "touch", "finger": 3, "phase": "moved", "position": [650, 1500]},
              {"frame": 3, "type": "touch", "finger": 3, "phase": "moved", "position": [850, 800]},
              {"frame": 4, "type": "touch", "finger": 3, "phase": "ended", "position": [850, 800]})");
    // Offsets from x = 600 are divided by 100 pixels: 50 gives 0.5, and 250 gives 2.5, cut to 1.
    // The 700 pixel climb in frame 2 has no effect. The frame of the lift still reports 1, and the
    // zero follows one frame later.
    const float expected[] = {0, 0.5f, 1, 1, 0};
    for (size_t i = 0; i < std::size(expected); ++i) {
        f.h.step();
        wheel.Process();
        EXPECT_NEAR(wheel.VirtualInput->Axis, expected[i], 1e-6) << "frame " << i + 1;
    }
    EXPECT_EQ(wheel.StartPosition(), Vec2(0)); // no finger: the empty touch resets the start
    wheel.Invert = true;
    // Frame numbers keep counting from the start of the test. Five frames have passed, so the
    // three steps below play frames 6, 7 and 8, and the touch begins in the second of them.
    f.play(R"({"frame": 7, "type": "touch", "finger": 0, "phase": "began", "position": [600, 800]},
              {"frame": 8, "type": "touch", "finger": 0, "phase": "moved", "position": [850, 800]})");
    for (int i = 0; i < 3; ++i) {
        f.h.step();
        wheel.Process();
    }
    EXPECT_EQ(wheel.StartPosition(), Vec2(600, 800));
    // The offset of 250 pixels is limited to 1 and Invert flips its sign, so full lock is reached
    // at the other end.
    EXPECT_EQ(wheel.VirtualInput->Axis, -1);
}

TEST_F(TouchControls, TheTrackpadReadsTheMotionOfEachFrameUnbounded) {
    auto& pad = f.touchControl<TouchscreenTrackpadController>("Pad", {0.5f, 0}, {1, 1});
    pad.HorizontalInvert = true;
    f.play(R"({"frame": 1, "type": "touch", "finger": 0, "phase": "began", "position": [600, 800]},
              {"frame": 2, "type": "touch", "finger": 0, "phase": "moved", "position": [900, 700]})");
    // The values are raw pixels, neither scaled nor limited. The move of (300, -100) becomes
    // (-300, -100) because HorizontalInvert flips x alone. In frame 3 the finger is still down but
    // has not moved, so the motion is back to zero rather than held as a joystick's would be.
    const Vec2 expected[] = {{0, 0}, {-300, -100}, {0, 0}};
    for (Vec2 e : expected) {
        f.h.step();
        pad.Process();
        EXPECT_EQ(pad.VirtualInput->Direction, e);
    }
}

// A touchscreen button on a UI button of its own.
TouchscreenButtonController& touchButton(test::KitInput& f, Canvas& canvas, const char* name, Vec2 min,
                                         Vec2 max) {
    // With a size of zero the face fills exactly the area between its anchors. On the 1000 x 2000
    // screen, {0.8, 0} to {1, 0.1} covers x 800 to 1000 and y 0 to 200, so a touch at (900, 100)
    // hits its centre.
    Image& face = f.element(name, canvas, min, max, {0, 0});
    face.gameObject().addComponent<Button>();
    return face.gameObject().addComponent<TouchscreenButtonController>();
}

// The button is pressed from the finger's landing until the frame after it
// lifts, so a tap that lands and lifts within one frame is never lost.
TEST_F(TouchControls, ATapStaysPressedUntilTheFrameAfterItLifts) {
    Canvas& canvas = f.canvas();
    auto& button = touchButton(f, canvas, "Jump", {0.8f, 0}, {1, 0.1f});
    f.play(R"({"frame": 2, "type": "touch", "finger": 0, "phase": "began", "position": [900, 100]},
              {"frame": 2, "type": "touch", "finger": 0, "phase": "ended", "position": [900, 100]},
              {"frame": 6, "type": "touch", "finger": 1, "phase": "tap", "position": [900, 100], "frames": 2})");
    std::vector<bool> pressed;
    // Index i holds frame i + 1. Process is not called here: the button's state already changes
    // during the harness step, unlike the controls that the other tests process by hand.
    for (int i = 0; i < 10; ++i) {
        f.h.step();
        pressed.push_back(button.VirtualInput->isPressed());
    }
    // The lift of the first tap is seen at frame 3 (a finger changes once a
    // frame); the second is down at 6 and up at 8.
    EXPECT_EQ(pressed, (std::vector<bool>{false, true, true, false, false, true, true, true, false, false}));
}

TEST_F(TouchControls, TwoThumbsDriveTwoControlsAtOnce) {
    Canvas& canvas = f.canvas();
    // Jump covers x 800 to 1000 and Fire x 600 to 800, both to the right of the joystick's half,
    // so the three fingers land on three different controls.
    auto& jump = touchButton(f, canvas, "Jump", {0.8f, 0}, {1, 0.1f});
    auto& fire = touchButton(f, canvas, "Fire", {0.6f, 0}, {0.8f, 0.1f});
    f.play(R"({"frame": 1, "type": "touch", "finger": 0, "phase": "began", "position": [200, 400]},
              {"frame": 2, "type": "touch", "finger": 1, "phase": "began", "position": [900, 100]},
              {"frame": 3, "type": "touch", "finger": 0, "phase": "moved", "position": [230, 440]},
              {"frame": 4, "type": "touch", "finger": 2, "phase": "began", "position": [700, 100]},
              {"frame": 5, "type": "touch", "finger": 1, "phase": "ended", "position": [900, 100]})");
    step();
    step();
    EXPECT_TRUE(jump.VirtualInput->isPressed());
    Vec2 d = step();
    EXPECT_NEAR(d.x, 0.3f, 1e-6);
    EXPECT_NEAR(d.y, 0.4f, 1e-6);
    EXPECT_TRUE(jump.VirtualInput->isPressed()); // still held while the other thumb steers
    step();
    EXPECT_TRUE(fire.VirtualInput->isPressed());
    EXPECT_TRUE(jump.VirtualInput->isPressed());
    // The lift of finger 1 arrives in frame 5, where the button still counts as pressed, so a
    // second step to frame 6 is needed before Jump reads as released.
    step();
    step();
    EXPECT_FALSE(jump.VirtualInput->isPressed());
    EXPECT_TRUE(fire.VirtualInput->isPressed());
    // Finger 0 has had no event since frame 3 but is still down, so the joystick keeps its
    // deflection instead of falling back to zero.
    EXPECT_NEAR(joystick->VirtualInput->Direction.x, 0.3f, 1e-6);
}

TEST_F(TouchControls, TheJoystickAnimatorShowsTheControlOnlyWhileItIsUsed) {
    Canvas& canvas = f.canvas();
    Image& area = f.element("Area", canvas, {0, 0}, {1, 1}, {0, 0});
    Image& base = f.element("Base", area, {0.5f, 0.5f}, {0.5f, 0.5f}, {200, 200});
    Image& knob = f.element("Knob", base, {0.5f, 0.5f}, {0.5f, 0.5f}, {80, 80});
    // A colour unlike the default shows that the animator brings back the authored colour after
    // hiding the base with a fully transparent one.
    base.color = {1, 0, 0, 0.5f};
    auto& animator = canvas.gameObject().addComponent<TouchscreenJoystickAnimator>();
    animator.Base = Ref<Graphic>(&base);
    animator.Button = Ref<Graphic>(&knob);
    animator.Controller = Ref<TouchscreenJoystickController>(joystick);
    f.play(R"({"frame": 2, "type": "touch", "finger": 0, "phase": "began", "position": [300, 600]},
              {"frame": 4, "type": "touch", "finger": 0, "phase": "moved", "position": [330, 640]})");
    // The finger lands in frame 2 without moving. A resting finger leaves the joystick idle, so
    // the graphics stay hidden through frame 3.
    for (int i = 0; i < 3; ++i) {
        step();
        EXPECT_EQ(base.color, Color(0, 0, 0, 0)) << "idle at frame " << i + 1;
    }
    step(); // moved at frame 4: the animator draws it from the next frame
    step();
    EXPECT_EQ(base.color, Color(1, 0, 0, 0.5f));
    EXPECT_EQ(knob.color, Color(1, 1, 1, 1));
    // The base sits where the finger landed: 300, 600 of a 1000 x 2000 area centred at 500, 1000.
    EXPECT_EQ(base.rectTransform()->anchoredPosition, Vec2(-200, -400));
    // The move of 30 pixels is a deflection of 0.3, and 0.3 times 200 puts the knob 60 units to
    // the right of the base's centre.
    EXPECT_NEAR(knob.rectTransform()->anchoredPosition.x, 0.3f * 200, 1e-4);
}

// The steering wheel's animator turns its graphic, and a turned graphic is
// drawn turned and takes pointers where it is drawn.
TEST_F(TouchControls, TheTurnedWheelIsDrawnAndHitWhereItIsOnScreen) {
    auto& wheel = f.touchControl<TouchscreenSteerController>("Steer", {0.5f, 0}, {1, 1});
    Canvas& canvas = f.canvas();
    Image& area = f.element("Area", canvas, {0, 0}, {1, 1}, {0, 0});
    Image& bar = f.element("Wheel", area, {0.5f, 0.5f}, {0.5f, 0.5f}, {400, 40});
    // The area covers the whole screen. If it took pointers, the check for a miss beside the bar
    // would find the area instead of nothing.
    area.raycastTarget = false;
    auto& hits = bar.gameObject().addComponent<PointerEventReceiver>();
    int downs = 0;
    hits.addEntry(PointerEventType::PointerDown, [&] { ++downs; });
    auto& animator = canvas.gameObject().addComponent<TouchscreenSteerAnimator>();
    animator.Steer = Ref<Graphic>(&bar);
    animator.SteerAngle = -90;
    animator.Controller = Ref<TouchscreenSteerController>(&wheel);
    f.play(R"({"frame": 1, "type": "touch", "finger": 0, "phase": "began", "position": [600, 1000]},
              {"frame": 2, "type": "touch", "finger": 0, "phase": "moved", "position": [650, 1000]})");
    // The axis reaches 0.5 in frame 2, after the animator has run, so a third frame is needed
    // before the bar is turned.
    for (int i = 0; i < 3; ++i) {
        f.h.step();
        wheel.Process();
    }
    EXPECT_EQ(wheel.VirtualInput->Axis, 0.5f);
    // Half of full lock times SteerAngle -90 is -45, which the Euler angles report as 315.
    EXPECT_NEAR(bar.transform().localEulerAngles().z, 360 - 45, 1e-3); // -45 degrees: clockwise
    // The bar is centred at the start of the touch, 600, 1000, turned 45 degrees clockwise.
    const auto& quads = f.ui->drawList().quads;
    ASSERT_FALSE(quads.empty());
    auto corners = quads.back().corners();
    // The bar is 400 x 40, so its half extents are 200 and 20. A turn of 45 degrees projects them
    // to d = 141.4 and e = 14.1 on both axes, which puts the bottom-left corner near (444.4,
    // 1127.3).
    float d = 200 * std::sqrt(0.5f), e = 20 * std::sqrt(0.5f);
    EXPECT_NEAR(corners[0].x, 600 - d - e, 1e-2); // bottom-left went up-left
    EXPECT_NEAR(corners[0].y, 1000 + d - e, 1e-2);
    EXPECT_NEAR(corners[2].x, 600 + d + e, 1e-2);
    EXPECT_NEAR(corners[2].y, 1000 - d + e, 1e-2);
    // On the turned bar but outside its unturned rect, and the other way round.
    EXPECT_EQ(f.events->raycast({600 + 120, 1000 - 120}), &bar.gameObject());
    // This point is within the unturned rect (x 400 to 800, y 980 to 1020) but about 110 units off
    // the long axis of the turned bar, whose half thickness is 20. The point before it lies on
    // that axis, 170 units from the centre and within the half length of 200.
    EXPECT_EQ(f.events->raycast({600 + 150, 1000 + 5}), nullptr);
    int before = downs; // the finger itself landed on the unturned bar
    // The press at (500, 1100) lies on the turned bar's upper left arm, 141 units from its centre,
    // so the receiver counts one more. Unturned, the bar would end at y = 1020 and miss it.
    f.events->pointerDown(-200, {600 - 100, 1000 + 100});
    EXPECT_EQ(downs, before + 1);
}

TEST(TurnedUi, ChildrenTurnAboutTheirParentsPivot) {
    test::KitInput f;
    Canvas& canvas = f.canvas();
    Image& wheel = f.element("Wheel", canvas, {0.5f, 0.5f}, {0.5f, 0.5f}, {200, 200});
    Image& mark = f.element("Mark", wheel, {0.5f, 1}, {0.5f, 1}, {20, 20}); // centred on the top edge
    wheel.transform().setLocalEulerAngles({0, 0, 90}); // a quarter turn counter-clockwise
    f.h.step();
    const auto& q = f.ui->drawList().quads;
    // Checked before indexing: the parent's quad comes first and the mark's second.
    ASSERT_EQ(q.size(), 2u);
    // The mark swings from above the centre (500, 1100) to its left (400, 1000).
    EXPECT_NEAR(q[1].pivot.x, 400, 1e-3);
    EXPECT_NEAR(q[1].pivot.y, 1000, 1e-3);
    EXPECT_NEAR(q[1].angle, 90, 1e-3);
    // This point is also on the wheel's left edge. The child is drawn after its parent and
    // therefore wins the hit.
    EXPECT_EQ(f.events->raycast({400, 1000}), &mark.gameObject());
    EXPECT_EQ(f.events->raycast({500, 1099}), &wheel.gameObject()); // the mark is no longer there
}

TEST(InputButtonAnimator, FollowsTheHubsActiveInput) {
    test::KitInput f;
    // The object stays inactive until the IsPressed parameter and the hub reference are both in
    // place, so the animator component never starts half set up.
    GameObject& go = f.inactive("Button");
    auto& animator = go.addComponent<Animator>();
    animator.addParameter("IsPressed", AnimatorParameterType::Bool);
    auto& hub = f.h.scene().createObject("Hub").addComponent<InputHubController>();
    go.addComponent<InputButtonAnimator>().hub = Ref<InputHubController>(&hub);
    go.setActive(true);
    f.h.step();
    EXPECT_FALSE(animator.getBool("IsPressed"));
    // Set directly on the hub's input, without a device, so the next step tests just the copy from
    // the hub to the animator parameter.
    hub.Input->setIsPressed(true);
    f.h.step();
    EXPECT_TRUE(animator.getBool("IsPressed"));
}

// The follower starts with other anchors, size, position and rotation than the source, so none of
// the comparisons can pass without a copy. One step is enough to bring them over.
TEST(ConstraintRectUI, CopiesTheSourcesLayout) {
    test::KitInput f;
    Canvas& canvas = f.canvas();
    Image& source = f.element("Source", canvas, {0.1f, 0.2f}, {0.3f, 0.4f}, {10, 20}, {5, 6});
    Image& follower = f.element("Follower", canvas, {0, 0}, {1, 1}, {0, 0});
    source.transform().setLocalEulerAngles({0, 0, 30});
    source.transform().setLocalPosition({0, 0, 2});
    follower.gameObject().addComponent<ConstraintRectUI>().Source =
        Ref<RectTransform>(source.rectTransform());
    f.h.step();
    RectTransform& rt = *follower.rectTransform();
    // The 5 and 6 come from the source's anchored position and the 2 from the z of its local
    // position, so depth is copied along with the flat layout.
    EXPECT_EQ(rt.anchoredPosition3D(), Vec3(5, 6, 2));
    EXPECT_EQ(rt.anchorMin, Vec2(0.1f, 0.2f));
    EXPECT_EQ(rt.anchorMax, Vec2(0.3f, 0.4f));
    EXPECT_EQ(rt.sizeDelta, Vec2(10, 20));
    EXPECT_TRUE(
        math::approximately(follower.transform().localRotation(), source.transform().localRotation()));
}

} // namespace
} // namespace peel
