/*
 * Plays scripted JSON events through a real engine and checks, one frame at a time, what Input
 * reports for keys, mouse, touches, axes, gamepads and the cursor. A test builds a Scripted,
 * asserts that its ok flag is set, then alternates h.step() with expectations. The nth step is the
 * frame in which events marked "frame": n show, so step counts and script numbers have to be kept
 * aligned. The test of unknown names uses no script and feeds a bare Input through newFrame
 * instead.
 */
#include <gtest/gtest.h>

#include "engine/input/input.h"
#include "engine/input/input_stage.h"
#include "engine/input/install_input.h"
#include "input_test_util.h"
#include "support/harness.h"

namespace peel {
namespace {

// An engine whose input plays the given script events.
struct Scripted {
    // The text of extra is pasted in front of the "events" member, so a non-empty one must end
    // with its own comma, as "screen": [800, 600], does in the cursor test.
    explicit Scripted(const std::string& events, const std::string& extra = "")
        : file("script.json", "{" + extra + "\"events\": [" + events + "]}") {
        // Runs in the body because it needs both members built: the script file on disk and the
        // harness's engine.
        ok = installInput(h.engine(), InputOptions{file.path(), "", true});
        input = h.engine().find<Input>();
    }
    // Declared before h, so it is built first and destroyed last: the script stays on disk for as
    // long as the engine lives.
    test::TempFile file;
    // The axis expectations of 3.0f / 60.0f rest on this frame length.
    test::Harness h{1.0f / 60.0f};
    bool ok = false;
    // Borrowed from the engine, so it is good only while h lives; tests assert ok before they use
    // it.
    Input* input = nullptr;
};

// The expected readings of one key after one step: held lasts as long as the key is down, while
// down and up are each true for a single frame.
struct KeyFrame {
    int frame;
    bool held, down, up;
};

TEST(InputState, HeldPressedAndReleasedPerFrame) {
    // Space: down at 2, up at 5. A tap of Return inside frame 7 (down and up
    // together) is seen as a press in 7 and a release in 8.
    Scripted s(R"({"frame": 2, "type": "key", "key": "Space", "action": "down"},
                 {"frame": 5, "type": "key", "key": 32, "action": "up"},
                 {"frame": 7, "type": "key", "key": "Return", "action": "down"},
                 {"frame": 7, "type": "key", "key": "Return", "action": "up"})");
    ASSERT_TRUE(s.ok);
    // In frame 2 held and down turn true together; in frame 5 held is already false while up is
    // true.
    const KeyFrame space[] = {{1, false, false, false}, {2, true, true, false},  {3, true, false, false},
                              {4, true, false, false},  {5, false, false, true}, {6, false, false, false}};
    // Each entry takes exactly one step and k.frame only labels failures, so the entries must be
    // consecutive frames. This loop uses up frames 1 to 6 and the loop over ret carries on at 7.
    for (const KeyFrame& k : space) {
        s.h.step();
        SCOPED_TRACE(k.frame);
        EXPECT_EQ(s.input->getKey(KeyCode::Space), k.held);
        EXPECT_EQ(s.input->getKeyDown(KeyCode::Space), k.down);
        EXPECT_EQ(s.input->getKeyUp(KeyCode::Space), k.up);
        // A key can be asked for by code, by name or by its number as text; the script mixes them
        // too, pressing "Space" and releasing 32.
        EXPECT_EQ(s.input->getKey("Space"), k.held);
        EXPECT_EQ(s.input->getKey("32"), k.held);
    }
    // The release is put off by a frame because applying both events in frame 7 would leave the
    // key up again before anything could read it.
    const KeyFrame ret[] = {{7, true, true, false}, {8, false, false, true}, {9, false, false, false}};
    for (const KeyFrame& k : ret) {
        s.h.step();
        SCOPED_TRACE(k.frame);
        EXPECT_EQ(s.input->getKey(KeyCode::Return), k.held);
        EXPECT_EQ(s.input->getKeyDown(KeyCode::Return), k.down);
        EXPECT_EQ(s.input->getKeyUp(KeyCode::Return), k.up);
    }
}

// A "press" event carries its own release: with "frames": 2 from frame 2, the button is down in 2
// and 3 and goes up in 4.
TEST(InputState, MouseButtonsAreKeysAndPressesRelease) {
    Scripted s(R"({"frame": 1, "type": "mouseMove", "position": [100, 200]},
                 {"frame": 2, "type": "mouseButton", "button": 0, "action": "press", "frames": 2},
                 {"frame": 3, "type": "mouseMove", "position": [130, 160]},
                 {"frame": 4, "type": "mouseButton", "button": 1, "action": "down"})");
    ASSERT_TRUE(s.ok);
    s.h.step();
    EXPECT_EQ(s.input->mousePosition(), Vec2(100, 200));
    s.h.step(); // 2
    EXPECT_TRUE(s.input->getMouseButtonDown(0));
    EXPECT_TRUE(s.input->getKeyDown(KeyCode::Mouse0));
    EXPECT_TRUE(s.input->primaryPressed());
    s.h.step(); // 3
    EXPECT_TRUE(s.input->getKey("Mouse0"));
    // The mouse axes give a tenth of the pixels moved: x goes from 100 to 130, giving 3, and y
    // from 200 to 160, giving -4.
    EXPECT_FLOAT_EQ(s.input->getAxis("Mouse X"), 3.0f); // 30 pixels
    EXPECT_FLOAT_EQ(s.input->getAxis("Mouse Y"), -4.0f);
    EXPECT_TRUE(s.input->primaryHeld());
    s.h.step(); // 4: the press of 2 frames ends; the right button goes down
    EXPECT_TRUE(s.input->getMouseButtonUp(0));
    EXPECT_TRUE(s.input->primaryReleased());
    EXPECT_TRUE(s.input->getKey(KeyCode::Mouse1));
    // Nothing moved in frame 4, so the axis drops straight to 0; unlike the key axes it has no
    // smoothing.
    EXPECT_FLOAT_EQ(s.input->getAxis("Mouse X"), 0.0f);
}

// Finger 5 lands before finger 2 and stays first in the list, so the order is that of landing and
// not of the ids.
TEST(InputState, TouchesKeepLandingOrderAndPhases) {
    Scripted s(R"({"frame": 1, "type": "touch", "finger": 5, "phase": "began", "position": [10, 10]},
                 {"frame": 2, "type": "touch", "finger": 2, "phase": "began", "position": [500, 900]},
                 {"frame": 3, "type": "touch", "finger": 5, "phase": "moved", "position": [14, 13]},
                 {"frame": 4, "type": "touch", "finger": 5, "phase": "ended", "position": [14, 13]},
                 {"frame": 6, "type": "touch", "finger": 2, "phase": "canceled", "position": [500, 900]})");
    ASSERT_TRUE(s.ok);
    using P = TouchPhase;
    struct Expect {
        std::vector<int> fingers;
        std::vector<P> phases;
    };
    // One entry per step, starting at frame 1. A finger with no event in a frame reads Stationary,
    // and an ended or canceled one is gone a frame later.
    const Expect frames[] = {
        {{5}, {P::Began}},
        {{5, 2}, {P::Stationary, P::Began}},
        {{5, 2}, {P::Moved, P::Stationary}},
        {{5, 2}, {P::Ended, P::Stationary}}, // listed for the frame it ends
        {{2}, {P::Stationary}},
        {{2}, {P::Canceled}},
        {{}, {}},
    };
    int frame = 1;
    for (const Expect& e : frames) {
        s.h.step();
        SCOPED_TRACE(frame++);
        std::vector<int> fingers;
        std::vector<P> phases;
        for (const Touch& t : s.input->touches()) {
            fingers.push_back(t.fingerId);
            phases.push_back(t.phase);
        }
        EXPECT_EQ(fingers, e.fingers);
        EXPECT_EQ(phases, e.phases);
        // The trace above has already incremented frame, so 4 here means the third step, where
        // finger 5 moves from (10, 10) to (14, 13). The delta is therefore (4, 3), while
        // rawPosition keeps the landing point.
        if (frame == 4) {
            EXPECT_EQ(s.input->getTouch(0).deltaPosition, Vec2(4, 3));
            EXPECT_EQ(s.input->getTouch(0).rawPosition, Vec2(10, 10));
        }
    }
}

TEST(InputState, TapWithinOneFrameIsSeenForOneFrame) {
    Scripted s(R"({"frame": 1, "type": "touch", "finger": 0, "phase": "began", "position": [10, 10]},
                 {"frame": 1, "type": "touch", "finger": 0, "phase": "ended", "position": [10, 10]},
                 {"frame": 3, "type": "touch", "finger": 1, "phase": "tap", "position": [20, 20]})");
    ASSERT_TRUE(s.ok);
    s.h.step();
    // Began and ended both arrive in frame 1, but the end waits until frame 2 so that the touch is
    // seen at least once.
    ASSERT_EQ(s.input->touchCount(), 1);
    EXPECT_EQ(s.input->getTouch(0).phase, TouchPhase::Began);
    EXPECT_TRUE(s.input->primaryPressed());
    s.h.step();
    ASSERT_EQ(s.input->touchCount(), 1);
    EXPECT_EQ(s.input->getTouch(0).phase, TouchPhase::Ended);
    EXPECT_TRUE(s.input->primaryReleased());
    // The single "tap" event of frame 3 unfolds into the same pair: Began in this frame and Ended
    // in the next.
    s.h.step();
    EXPECT_EQ(s.input->getTouch(0).phase, TouchPhase::Began);
    s.h.step();
    EXPECT_EQ(s.input->getTouch(0).phase, TouchPhase::Ended);
}

TEST(InputState, TheFirstTouchActsAsTheMouseOnlyWhileSimulationIsOn) {
    const char* events =
        R"({"frame": 1, "type": "touch", "finger": 0, "phase": "began", "position": [300, 400]},
                           {"frame": 2, "type": "touch", "finger": 1, "phase": "began", "position": [700, 800]},
                           {"frame": 3, "type": "touch", "finger": 0, "phase": "moved", "position": [310, 400]},
                           {"frame": 4, "type": "touch", "finger": 0, "phase": "ended", "position": [310, 400]})";
    // Each pass builds a new Scripted, so the same events play again from frame 1 on a new engine.
    for (bool simulate : {true, false}) {
        SCOPED_TRACE(simulate ? "simulating" : "not simulating");
        Scripted s(events);
        ASSERT_TRUE(s.ok);
        // Must come before the first step, as the finger lands in frame 1.
        s.input->setSimulateMouseWithTouches(simulate);
        s.h.step(); // 1
        EXPECT_EQ(s.input->getMouseButtonDown(0), simulate);
        EXPECT_EQ(s.input->getKey(KeyCode::Mouse0), simulate);
        EXPECT_EQ(s.input->mousePosition(), simulate ? Vec2(300, 400) : Vec2(0));
        // The real button stays up in both passes, which tells a simulated press from one made by
        // a mouse.
        EXPECT_FALSE(s.input->getRealMouseButton(0));
        EXPECT_TRUE(s.input->primaryHeld()); // a touch holds the primary pointer either way
        s.h.step();                          // 2: the second finger does not take the mouse over
        EXPECT_EQ(s.input->mousePosition(), simulate ? Vec2(300, 400) : Vec2(0));
        s.h.step(); // 3
        // Ten pixels of finger motion, 300 to 310, count as 1.0, the same scale as real mouse
        // motion.
        EXPECT_FLOAT_EQ(s.input->getAxis("Mouse X"), simulate ? 1.0f : 0.0f);
        s.h.step(); // 4: the mouse finger lifts; the other stays down
        EXPECT_EQ(s.input->getMouseButtonUp(0), simulate);
        // The primary pointer outlives the finger that started it, since finger 1 is still down,
        // but the simulated mouse button does not pass on to that finger.
        EXPECT_TRUE(s.input->primaryHeld());
        s.h.step();
        EXPECT_FALSE(s.input->getMouseButton(0));
    }
}

// The axis moves at 3 per second, which is 3/60 = 0.05 a frame, so it needs 20 frames to go from 0
// to 1. getAxisRaw skips this and jumps to the target.
TEST(InputState, HorizontalAndVerticalAreSmoothedKeyAxes) {
    Scripted s(R"({"frame": 1, "type": "key", "key": "D", "action": "down"},
                 {"frame": 1, "type": "key", "key": "UpArrow", "action": "down"},
                 {"frame": 40, "type": "key", "key": "D", "action": "up"},
                 {"frame": 40, "type": "key", "key": "A", "action": "down"})");
    ASSERT_TRUE(s.ok);
    s.h.step();
    EXPECT_FLOAT_EQ(s.input->getAxisRaw("Horizontal"), 1.0f);
    EXPECT_NEAR(s.input->getAxis("Horizontal"), 3.0f / 60.0f, 1e-5);
    EXPECT_NEAR(s.input->getAxis("Vertical"), 3.0f / 60.0f, 1e-5);
    s.h.step(19);
    EXPECT_FLOAT_EQ(s.input->getAxis("Horizontal"), 1.0f);
    // Without the snap, the axis would have to come down from 1 in steps of 0.05; instead it
    // restarts from 0 and reads -0.05 in the very frame of the change.
    s.h.step(20); // frame 40: the opposite key snaps through 0
    EXPECT_FLOAT_EQ(s.input->getAxisRaw("Horizontal"), -1.0f);
    EXPECT_NEAR(s.input->getAxis("Horizontal"), -3.0f / 60.0f, 1e-5);
    EXPECT_FLOAT_EQ(s.input->getAxis("Vertical"), 1.0f);
}

TEST(InputState, GamepadButtonsAreJoystickKeysAndSticksAreAxes) {
    Scripted s(R"({"frame": 1, "type": "gamepad", "pad": 1, "connected": true},
                 {"frame": 2, "type": "gamepadButton", "pad": 1, "button": 3, "action": "down"},
                 {"frame": 2, "type": "gamepadAxis", "pad": 1, "axis": "LeftX", "value": 0.1},
                 {"frame": 3, "type": "gamepadAxis", "pad": 1, "axis": "LeftX", "value": -1})");
    ASSERT_TRUE(s.ok);
    s.h.step(2);
    // Pads count from 0 in the script but from 1 in key names, so pad 1 is "Joystick2". The plain
    // JoystickButton codes answer for it as well, without naming a pad.
    EXPECT_TRUE(s.input->getKeyDown(KeyCode(int(KeyCode::JoystickButton0) + 3)));
    EXPECT_TRUE(s.input->getKey("Joystick2Button3"));
    EXPECT_FALSE(s.input->getKey("Joystick1Button3"));
    EXPECT_FLOAT_EQ(s.input->getAxis("Horizontal"), 0.0f); // inside the dead zone
    // The dead zone belongs to the named axis; gamepadAxis still returns the raw 0.1.
    EXPECT_FLOAT_EQ(s.input->gamepadAxis(1, GamepadAxis::LeftX), 0.1f);
    s.h.step();
    // A stick is not ramped as the keys are: full deflection reads -1 in the same frame.
    EXPECT_FLOAT_EQ(s.input->getAxis("Horizontal"), -1.0f);
    EXPECT_FLOAT_EQ(s.input->getAxis("LeftStickX"), -1.0f);
    s.input->rumble(-1, 0.5f, 2.0f, 0.2f);
    ASSERT_EQ(s.input->rumbleRequests().size(), 1u);
    EXPECT_FLOAT_EQ(s.input->rumbleRequests()[0].high, 1.0f); // clamped
}

TEST(InputState, UnknownNamesReadNothingWithOneWarning) {
    test::Harness h;
    // This Input belongs to no engine; the harness is here for its log, where the warnings arrive.
    Input input;
    input.newFrame(0.02f, {});
    EXPECT_FALSE(input.getKey("Spacebar"));
    EXPECT_FALSE(input.getKey("Spacebar"));
    EXPECT_FLOAT_EQ(input.getAxis("Horizontal2"), 0.0f);
    int warnings = 0;
    for (auto& line : h.log().lines())
        if (line.level == LogLevel::Warning) ++warnings;
    // One for "Spacebar", although it is asked for twice, and one for "Horizontal2".
    EXPECT_EQ(warnings, 2);
    EXPECT_TRUE(h.log().contains("\"Spacebar\""));
}

TEST(InputState, LockedCursorSitsAtTheCentreAndStillReportsMotion) {
    Scripted s(R"({"frame": 2, "type": "mouseMove", "delta": [6, -2]})", R"("screen": [800, 600], )");
    ASSERT_TRUE(s.ok);
    s.input->setCursorLockState(CursorLockMode::Locked);
    s.input->setCursorVisible(false);
    s.h.step(2);
    EXPECT_EQ(s.input->screenSize(), Vec2(800, 600));
    // The centre is half of the scripted 800 by 600 screen. The delta of 6 pixels still reaches
    // the axis as 0.6 without moving the position.
    EXPECT_EQ(s.input->mousePosition(), Vec2(400, 300));
    EXPECT_FLOAT_EQ(s.input->getAxis("Mouse X"), 0.6f);
    EXPECT_EQ(s.input->cursor().lockState, CursorLockMode::Locked);
}

} // namespace
} // namespace peel
