/*
 * Pins the numbers behind KeyCode and the text forms that parseKeyCode and keyCodeName convert
 * between, along with the helpers that compute joystick and mouse codes. The functions are called
 * directly with no engine, and a bare Input shows that codes without a key read as not held.
 */
#include <gtest/gtest.h>

#include "engine/input/input.h"
#include "engine/input/key_code.h"

namespace peel {
namespace {

TEST(KeyCode, NamesAndNumbersAgree) {
    struct Case {
        const char* name;
        int code;
    };
    // Pads take blocks of 20 codes from 350, so pad 2's button 5 is 350 + 20 + 5 = 375. Each entry
    // must use the name keyCodeName gives back, since the loop checks both directions.
    const Case cases[] = {
        {"Backspace", 8},
        {"Return", 13},
        {"Escape", 27},
        {"Space", 32},
        {"Alpha0", 48},
        {"Alpha9", 57},
        {"A", 97},
        {"Z", 122},
        {"Delete", 127},
        {"Keypad0", 256},
        {"KeypadEnter", 271},
        {"UpArrow", 273},
        {"DownArrow", 274},
        {"RightArrow", 275},
        {"LeftArrow", 276},
        {"F1", 282},
        {"F15", 296},
        {"RightShift", 303},
        {"LeftShift", 304},
        {"LeftControl", 306},
        {"LeftAlt", 308},
        {"Mouse0", 323},
        {"Mouse6", 329},
        {"JoystickButton0", 330},
        {"JoystickButton19", 349},
        {"Joystick1Button0", 350},
        {"Joystick2Button5", 375},
        {"Joystick8Button19", 509},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto parsed = parseKeyCode(c.name);
        ASSERT_TRUE(parsed.has_value());
        EXPECT_EQ(int(*parsed), c.code);
        EXPECT_EQ(keyCodeName(KeyCode(c.code)), c.name);
        // A decimal number selects the same code.
        EXPECT_EQ(parseKeyCode(std::to_string(c.code)), parsed);
    }
}

TEST(KeyCode, LookupIsExactAndNumbersNeedNoName) {
    EXPECT_FALSE(parseKeyCode("space")); // case-sensitive
    EXPECT_FALSE(parseKeyCode("a"));
    EXPECT_FALSE(parseKeyCode(" Space"));
    EXPECT_FALSE(parseKeyCode(""));
    EXPECT_FALSE(parseKeyCode("32x"));
    EXPECT_FALSE(parseKeyCode("-"));
    EXPECT_EQ(parseKeyCode("LeftApple"), KeyCode::LeftCommand); // an alias
    // A number that names no key still parses, and reads as never held.
    ASSERT_EQ(parseKeyCode("999"), KeyCode(999));
    EXPECT_EQ(keyCodeName(KeyCode(999)), "");
    EXPECT_EQ(parseKeyCode("-5"), KeyCode(-5));
    Input input;
    input.newFrame(0.02f, {});
    // Codes beyond either end of the table must read as up, because parsing lets such numbers
    // through.
    EXPECT_FALSE(input.getKey(KeyCode(999)));
    EXPECT_FALSE(input.getKey(KeyCode(-5)));
}

TEST(KeyCode, JoystickCodesFollowPadAndButton) {
    // With one argument it is the button, on no particular pad; with two, the pad comes first and
    // counts from 0.
    EXPECT_EQ(joystickKey(0), KeyCode::JoystickButton0);
    EXPECT_EQ(joystickKey(0, 0), KeyCode::Joystick1Button0);
    EXPECT_EQ(int(joystickKey(1, 5)), 375);
    EXPECT_EQ(joystickKey(7, 19), KeyCode::Joystick8Button19);
    EXPECT_EQ(mouseKey(2), KeyCode::Mouse2);
}

} // namespace
} // namespace peel
