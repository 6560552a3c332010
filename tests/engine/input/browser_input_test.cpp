/*
 * Checks how raw browser events turn into the engine's input events. The tests feed mouse, wheel,
 * touch, key and gamepad data into a BrowserInput, then drain its queue and compare what comes
 * out. The object remembers what is currently held, and much of what is tested depends on that
 * memory: repeated presses, late releases, finger slots and the releases made up when focus or a
 * gamepad is lost. Tests that need positions set the canvas size first, because page coordinates
 * are scaled and flipped with it.
 */
#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "engine/input/browser_input.h"

namespace peel {
namespace {

using Type = InputEvent::Type;

// Drains the queue into a fresh vector. Tests also call it just to throw away setup events, such
// as the ScreenSize that setCanvas queues, so that later counts start from zero.
std::vector<InputEvent> take(BrowserInput& in) {
    std::vector<InputEvent> out;
    in.take(out);
    return out;
}

// A phone-like canvas: 270 x 480 CSS pixels drawn at a pixel ratio of 2.
BrowserInput phoneCanvas() {
    BrowserInput in;
    in.setCanvas({270, 480}, {540, 960});
    return in;
}

TEST(BrowserInput, PositionsBecomeBufferPixelsFromTheBottomLeft) {
    BrowserInput in;
    in.setCanvas({270, 480}, {540, 960});
    in.setCanvas({270, 480}, {540, 960}); // the same size again is no news
    auto sized = take(in);
    ASSERT_EQ(sized.size(), 1u);
    EXPECT_EQ(sized[0].type, Type::ScreenSize);
    EXPECT_EQ(sized[0].position, Vec2(540, 960));

    // A button event is preceded by a move to its position, so these three calls give four events.
    // Page point (10, 20) scales to (20, 40), and measuring from the bottom makes it (20, 960 -
    // 40) = (20, 920).
    in.mouseButton(0, true, {10, 20});
    in.mouseMove({15, 10}, {5, -10});
    in.touch(7, TouchPhase::Began, {0, 480});
    auto e = take(in);
    ASSERT_EQ(e.size(), 4u);
    EXPECT_EQ(e[0].type, Type::MouseMove);
    EXPECT_EQ(e[0].position, Vec2(20, 920));
    EXPECT_EQ(e[1].type, Type::MouseButton);
    EXPECT_TRUE(e[1].down);
    EXPECT_EQ(e[2].position, Vec2(30, 940));
    EXPECT_TRUE(e[2].hasDelta);
    EXPECT_EQ(e[2].delta, Vec2(10, 20)); // up the page is up the screen
    EXPECT_EQ(e[3].type, Type::Touch);
    EXPECT_EQ(e[3].position, Vec2(0, 0));
    EXPECT_EQ(in.queued(), 0u);
}

TEST(BrowserInput, MouseButtonsAndReleasesHeardTwice) {
    // The DOM numbers the middle button 1 and the right button 2, while the engine has them the
    // other way round. Numbers outside 0 to 4 give -1.
    const std::pair<int, int> buttons[] = {{0, 0}, {1, 2}, {2, 1}, {3, 3}, {4, 4}, {5, -1}, {-1, -1}};
    for (auto [dom, ours] : buttons)
        EXPECT_EQ(BrowserInput::mouseButtonFromDom(dom), ours) << "DOM button " << dom;

    BrowserInput in = phoneCanvas();
    take(in);
    in.mouseButton(2, true, {1, 1});
    in.mouseButton(2, false, {1, 1});
    in.mouseButton(2, false, {1, 1}); // a press let go outside the page reports its release again
    in.mouseButton(7, true, {1, 1});  // a button we have no number for
    int presses = 0, releases = 0;
    // Only button events are counted, since a button call can also queue a mouse move. DOM button
    // 2 arrives as code 1.
    for (const InputEvent& e : take(in))
        if (e.type == Type::MouseButton) {
            EXPECT_EQ(e.code, 1);
            (e.down ? presses : releases)++;
        }
    EXPECT_EQ(presses, 1);
    EXPECT_EQ(releases, 1);
}

TEST(BrowserInput, WheelNotchesPointAwayFromTheUser) {
    BrowserInput in;
    // The expected values fix the scale and the sign: 100 pixels or 3 lines make one notch, and
    // the page's positive direction becomes negative. A zero wheel movement queues nothing.
    in.wheel(100, 0); // one notch towards the user, in pixels
    in.wheel(-3, 1);  // one notch away, in lines
    in.wheel(0, 0);
    auto e = take(in);
    ASSERT_EQ(e.size(), 2u);
    EXPECT_FLOAT_EQ(e[0].delta.y, -1);
    EXPECT_FLOAT_EQ(e[1].delta.y, 1);
}

TEST(BrowserInput, FingersTakeTheLowestFreeSlot) {
    BrowserInput in = phoneCanvas();
    take(in);
    in.touch(1017, TouchPhase::Began, {10, 10});
    in.touch(42, TouchPhase::Began, {20, 20});
    in.touch(1017, TouchPhase::Ended, {10, 10});
    in.touch(99, TouchPhase::Began, {30, 30});   // takes slot 0 again
    in.touch(42, TouchPhase::Began, {25, 25});   // a start seen twice moves the finger
    in.touch(5, TouchPhase::Moved, {1, 1});      // never began here: ignored
    in.touch(1017, TouchPhase::Ended, {10, 10}); // already gone: ignored
    // Browser touch identifiers can be any number, so events carry a small slot instead. Finger
    // 1017 gets slot 0 and finger 42 slot 1; once 1017 lifts, 99 reuses slot 0 while 42 keeps its
    // own. The two ignored calls leave five events out of seven.
    auto e = take(in);
    struct Want {
        int slot;
        TouchPhase phase;
    };
    const Want want[] = {{0, TouchPhase::Began},
                         {1, TouchPhase::Began},
                         {0, TouchPhase::Ended},
                         {0, TouchPhase::Began},
                         {1, TouchPhase::Moved}};
    ASSERT_EQ(e.size(), std::size(want));
    for (size_t i = 0; i < e.size(); ++i) {
        EXPECT_EQ(e[i].code, want[i].slot) << "event " << i;
        EXPECT_EQ(e[i].phase, want[i].phase) << "event " << i;
    }
}

TEST(BrowserInput, KeysByTheirPlaceOnTheKeyboard) {
    // Besides the ordinary names, the table probes the edges of the name patterns: F15 is the last
    // function key, a prefix with nothing after it is no key, and letters must be single and upper
    // case.
    const std::pair<const char*, KeyCode> codes[] = {
        {"KeyA", KeyCode::A},
        {"KeyZ", KeyCode::Z},
        {"Digit0", KeyCode::Alpha0},
        {"Digit9", KeyCode::Alpha9},
        {"Numpad5", KeyCode::Keypad5},
        {"NumpadEnter", KeyCode::KeypadEnter},
        {"F1", KeyCode::F1},
        {"F12", KeyCode::F12},
        {"F15", KeyCode::F15},
        {"Space", KeyCode::Space},
        {"Enter", KeyCode::Return},
        {"ArrowUp", KeyCode::UpArrow},
        {"ShiftLeft", KeyCode::LeftShift},
        {"MetaRight", KeyCode::RightCommand},
        {"Backquote", KeyCode::BackQuote},
        {"F16", KeyCode::None},
        {"F0", KeyCode::None},
        {"F", KeyCode::None},
        {"Key", KeyCode::None},
        {"KeyAA", KeyCode::None},
        {"Keya", KeyCode::None},
        {"Digit", KeyCode::None},
        {"IntlBackslash", KeyCode::None},
        {"", KeyCode::None},
    };
    for (auto [code, key] : codes)
        EXPECT_EQ(BrowserInput::keyFromCode(code), key) << '"' << code << '"';
}

TEST(BrowserInput, AHeldKeyIsOnePressAndUnknownKeysStayTheBrowsers) {
    BrowserInput in;
    // The return value tells whether the engine knows the key, not whether an event was queued.
    // Repeats and stray releases therefore still return true, although only the first press and
    // its release reach the queue.
    EXPECT_TRUE(in.key("Space", true, false));
    EXPECT_TRUE(in.key("Space", true, true));  // auto-repeat
    EXPECT_TRUE(in.key("Space", true, false)); // a second down without an up
    EXPECT_TRUE(in.key("Space", false, false));
    EXPECT_TRUE(in.key("KeyW", false, false)); // an up whose down went elsewhere
    EXPECT_FALSE(in.key("AudioVolumeUp", true, false));
    auto e = take(in);
    ASSERT_EQ(e.size(), 2u);
    EXPECT_EQ(e[0].code, int(KeyCode::Space));
    EXPECT_TRUE(e[0].down);
    EXPECT_FALSE(e[1].down);
}

TEST(BrowserInput, LosingTheFocusLetsGoOfEverything) {
    BrowserInput in = phoneCanvas();
    in.key("KeyD", true, false);
    in.mouseButton(0, true, {5, 5});
    in.touch(3, TouchPhase::Began, {50, 100});
    take(in);
    // Nothing will report these releases reliably once the focus is gone, so the held state is
    // turned into events here: keys first, then mouse buttons, then touches. The state is cleared
    // too, which is why the late events below are silent.
    in.focusLost();
    auto e = take(in);
    ASSERT_EQ(e.size(), 3u);
    EXPECT_EQ(e[0].type, Type::Key);
    EXPECT_FALSE(e[0].down);
    EXPECT_EQ(e[1].type, Type::MouseButton);
    EXPECT_FALSE(e[1].down);
    EXPECT_EQ(e[2].type, Type::Touch);
    EXPECT_EQ(e[2].phase, TouchPhase::Canceled);
    // The cancel carries the last known position: (50, 100) scales to (100, 200), and 960 - 200
    // gives 760.
    EXPECT_EQ(e[2].position, Vec2(100, 760)); // where the finger was
    // The browser's late events for them change nothing.
    in.key("KeyD", false, false);
    in.touch(3, TouchPhase::Ended, {50, 100});
    in.focusLost();
    EXPECT_EQ(in.queued(), 0u);
}

TEST(BrowserInput, GamepadsInTheStandardLayout) {
    EXPECT_EQ(BrowserInput::gamepadButtonFromStandard(0), 0);   // A
    EXPECT_EQ(BrowserInput::gamepadButtonFromStandard(6), -1);  // left trigger: an axis
    EXPECT_EQ(BrowserInput::gamepadButtonFromStandard(8), 6);   // back
    EXPECT_EQ(BrowserInput::gamepadButtonFromStandard(12), 11); // d-pad up
    EXPECT_EQ(BrowserInput::gamepadButtonFromStandard(16), 10); // guide
    EXPECT_EQ(BrowserInput::gamepadButtonFromStandard(17), -1);

    BrowserInput in;
    std::array<double, 17> analog{};
    std::array<bool, 17> pressed{};
    std::array<double, 4> axes{};
    // The arrays are captured by reference, so each call builds its sample from their values at
    // that moment.
    auto sample = [&] {
        BrowserInput::GamepadSample s;
        s.connected = true;
        s.buttons = analog;
        s.pressed = pressed;
        s.axes = axes;
        return s;
    };
    pressed[0] = true;
    pressed[13] = true;
    // Standard button 7 is the right trigger. Its analog value is reported as an axis, and its
    // pressed flag stays false here, so no button event is expected.
    analog[7] = 0.5;
    axes[1] = 1; // the left stick pulled down
    in.gamepad(1, sample());
    auto e = take(in);
    // Searches the current batch for pad 1. It holds e by reference, so it sees the new events
    // after e is assigned again. For an axis the down argument is ignored and the value compared;
    // for other types it is the reverse. Exact comparison works because 0.5, 1 and 0 have exact
    // float forms.
    auto has = [&](Type type, int code, bool down, float value = 0) {
        for (const InputEvent& x : e)
            if (x.type == type && x.pad == 1 && x.code == code &&
                (type == Type::GamepadAxis ? x.value == value : x.down == down))
                return true;
        return false;
    };
    EXPECT_TRUE(has(Type::GamepadConnected, 0, true));
    EXPECT_TRUE(has(Type::GamepadButton, 0, true));
    EXPECT_TRUE(has(Type::GamepadButton, 12, true)); // d-pad down
    EXPECT_TRUE(has(Type::GamepadAxis, int(GamepadAxis::RightTrigger), false, 0.5f));
    EXPECT_TRUE(has(Type::GamepadAxis, int(GamepadAxis::LeftY), false, -1.0f));
    // One connection, two buttons and two axes: controls that rest at zero or unpressed are not
    // announced.
    EXPECT_EQ(e.size(), 5u);

    in.gamepad(1, sample()); // nothing moved
    EXPECT_EQ(in.queued(), 0u);

    // The held controls are released before the disconnect is announced, so a listener sees the
    // buttons go up and the axes return to zero while the pad still counts as connected.
    in.gamepad(1, BrowserInput::GamepadSample{}); // unplugged with buttons held
    e = take(in);
    EXPECT_TRUE(has(Type::GamepadButton, 0, false));
    EXPECT_TRUE(has(Type::GamepadButton, 12, false));
    EXPECT_TRUE(has(Type::GamepadAxis, int(GamepadAxis::RightTrigger), false, 0.0f));
    EXPECT_TRUE(has(Type::GamepadAxis, int(GamepadAxis::LeftY), false, 0.0f));
    ASSERT_FALSE(e.empty());
    EXPECT_EQ(e.back().type, Type::GamepadConnected);
    EXPECT_FALSE(e.back().down);

    // Pad numbers start at 0, so GamepadCount is the first one out of range.
    in.gamepad(GamepadCount, sample()); // more pads than the engine has
    EXPECT_EQ(in.queued(), 0u);
}

} // namespace
} // namespace peel
