#pragma once
#include <optional>
#include <string>
#include <string_view>

namespace peel {

// Key codes with the numbering designers know: letters are their lower-case
// character codes, the top-row digits "Alpha0".."Alpha9" are 48..57, the
// mouse buttons "Mouse0".."Mouse6" are 323..329, "JoystickButton0".. (any
// gamepad) start at 330 and "Joystick<K>Button<N>" (gamepad K, 1 to 8) is
// 350 + 20 * (K - 1) + N.
enum class KeyCode : int {
    None = 0,
    Backspace = 8,
    Tab = 9,
    Clear = 12,
    Return = 13,
    Pause = 19,
    Escape = 27,
    Space = 32,
    Exclaim = 33,
    DoubleQuote = 34,
    Hash = 35,
    Dollar = 36,
    Percent = 37,
    Ampersand = 38,
    Quote = 39,
    LeftParen = 40,
    RightParen = 41,
    Asterisk = 42,
    Plus = 43,
    Comma = 44,
    Minus = 45,
    Period = 46,
    Slash = 47,
    Alpha0 = 48,
    Alpha1,
    Alpha2,
    Alpha3,
    Alpha4,
    Alpha5,
    Alpha6,
    Alpha7,
    Alpha8,
    Alpha9,
    Colon = 58,
    Semicolon = 59,
    Less = 60,
    Equals = 61,
    Greater = 62,
    Question = 63,
    At = 64,
    LeftBracket = 91,
    Backslash = 92,
    RightBracket = 93,
    Caret = 94,
    Underscore = 95,
    BackQuote = 96,
    A = 97,
    B,
    C,
    D,
    E,
    F,
    G,
    H,
    I,
    J,
    K,
    L,
    M,
    N,
    O,
    P,
    Q,
    R,
    S,
    T,
    U,
    V,
    W,
    X,
    Y,
    Z,
    LeftCurlyBracket = 123,
    Pipe = 124,
    RightCurlyBracket = 125,
    Tilde = 126,
    Delete = 127,
    Keypad0 = 256,
    Keypad1,
    Keypad2,
    Keypad3,
    Keypad4,
    Keypad5,
    Keypad6,
    Keypad7,
    Keypad8,
    Keypad9,
    KeypadPeriod = 266,
    KeypadDivide = 267,
    KeypadMultiply = 268,
    KeypadMinus = 269,
    KeypadPlus = 270,
    KeypadEnter = 271,
    KeypadEquals = 272,
    UpArrow = 273,
    DownArrow = 274,
    RightArrow = 275,
    LeftArrow = 276,
    Insert = 277,
    Home = 278,
    End = 279,
    PageUp = 280,
    PageDown = 281,
    F1 = 282,
    F2,
    F3,
    F4,
    F5,
    F6,
    F7,
    F8,
    F9,
    F10,
    F11,
    F12,
    F13,
    F14,
    F15,
    Numlock = 300,
    CapsLock = 301,
    ScrollLock = 302,
    RightShift = 303,
    LeftShift = 304,
    RightControl = 305,
    LeftControl = 306,
    RightAlt = 307,
    LeftAlt = 308,
    RightCommand = 309,
    LeftCommand = 310,
    LeftWindows = 311,
    RightWindows = 312,
    AltGr = 313,
    Help = 315,
    Print = 316,
    SysReq = 317,
    Break = 318,
    Menu = 319,
    Mouse0 = 323,
    Mouse1,
    Mouse2,
    Mouse3,
    Mouse4,
    Mouse5,
    Mouse6,
    JoystickButton0 = 330,
    Joystick1Button0 = 350,
    Joystick8Button19 = 509,
};

constexpr int KeyCodeCount = 510; // every code is below this
constexpr int MouseButtonCount = 7;
constexpr int GamepadCount = 8;
constexpr int GamepadButtonCount = 20;

constexpr KeyCode mouseKey(int button) {
    return KeyCode(int(KeyCode::Mouse0) + button);
}
// Button `button` of any gamepad.
constexpr KeyCode joystickKey(int button) {
    return KeyCode(int(KeyCode::JoystickButton0) + button);
}
// Button `button` of gamepad `pad` (0 based: pad 0 is "Joystick1").
constexpr KeyCode joystickKey(int pad, int button) {
    return KeyCode(int(KeyCode::Joystick1Button0) + pad * GamepadButtonCount + button);
}

// The name of a defined code ("Space", "Alpha3", "Joystick2Button5"); empty
// for a number that names no key.
std::string keyCodeName(KeyCode code);
// A defined name, exactly as spelt (case-sensitive), or a decimal number
// (optionally signed), which selects the code of that value whether or not a
// key has it. Nothing for anything else.
std::optional<KeyCode> parseKeyCode(std::string_view text);

} // namespace peel
