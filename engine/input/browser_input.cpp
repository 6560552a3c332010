/*
 * Translates DOM keyboard, mouse, wheel, touch and gamepad reports into engine input events and
 * queues them until take() hands them over. Handlers map DOM numbers and names to the engine's,
 * convert positions with toBuffer(), and compare keys and buttons with remembered state so that a
 * change is queued once. setCanvas() has to come first, because positions are scaled by the sizes
 * it stores. focusLost() uses the same memory to release what is still held.
 */
#include "engine/input/browser_input.h"

#include <algorithm>
#include <utility>

namespace peel {
namespace {

// One row of the lookup table; `code` has to match the DOM string in full, as keyFromCode()
// compares whole strings.
struct NamedKey {
    std::string_view code;
    KeyCode key;
};

// Keys whose DOM code is not a letter, a digit, a keypad digit or F1 to F15.
constexpr NamedKey NamedKeys[] = {
    {"Space", KeyCode::Space},
    {"Enter", KeyCode::Return},
    {"Escape", KeyCode::Escape},
    {"Tab", KeyCode::Tab},
    {"Backspace", KeyCode::Backspace},
    {"Delete", KeyCode::Delete},
    {"Insert", KeyCode::Insert},
    {"Home", KeyCode::Home},
    {"End", KeyCode::End},
    {"PageUp", KeyCode::PageUp},
    {"PageDown", KeyCode::PageDown},
    {"ArrowUp", KeyCode::UpArrow},
    {"ArrowDown", KeyCode::DownArrow},
    {"ArrowLeft", KeyCode::LeftArrow},
    {"ArrowRight", KeyCode::RightArrow},
    {"ShiftLeft", KeyCode::LeftShift},
    {"ShiftRight", KeyCode::RightShift},
    {"ControlLeft", KeyCode::LeftControl},
    {"ControlRight", KeyCode::RightControl},
    {"AltLeft", KeyCode::LeftAlt},
    {"AltRight", KeyCode::RightAlt},
    {"MetaLeft", KeyCode::LeftCommand},
    {"MetaRight", KeyCode::RightCommand},
    {"CapsLock", KeyCode::CapsLock},
    {"NumLock", KeyCode::Numlock},
    {"ScrollLock", KeyCode::ScrollLock},
    {"Pause", KeyCode::Pause},
    {"PrintScreen", KeyCode::Print},
    {"ContextMenu", KeyCode::Menu},
    {"Help", KeyCode::Help},
    {"Minus", KeyCode::Minus},
    {"Equal", KeyCode::Equals},
    {"BracketLeft", KeyCode::LeftBracket},
    {"BracketRight", KeyCode::RightBracket},
    {"Backslash", KeyCode::Backslash},
    {"Semicolon", KeyCode::Semicolon},
    {"Quote", KeyCode::Quote},
    {"Backquote", KeyCode::BackQuote},
    {"Comma", KeyCode::Comma},
    {"Period", KeyCode::Period},
    {"Slash", KeyCode::Slash},
    {"NumpadDecimal", KeyCode::KeypadPeriod},
    {"NumpadDivide", KeyCode::KeypadDivide},
    {"NumpadMultiply", KeyCode::KeypadMultiply},
    {"NumpadSubtract", KeyCode::KeypadMinus},
    {"NumpadAdd", KeyCode::KeypadPlus},
    {"NumpadEnter", KeyCode::KeypadEnter},
    {"NumpadEqual", KeyCode::KeypadEquals},
};

// The text must be strictly longer than the prefix: "F" alone does not count as starting with "F",
// so keyFromCode() has at least one character left to read.
bool startsWith(std::string_view text, std::string_view prefix) {
    return text.size() > prefix.size() && text.substr(0, prefix.size()) == prefix;
}

// A whole number 1..99 written out, or -1.
int smallNumber(std::string_view digits) {
    // Two digits at most, so n stays within 99 and cannot overflow. "0" passes and gives 0, which
    // is why keyFromCode() checks the lower bound too.
    if (digits.empty() || digits.size() > 2) return -1;
    int n = 0;
    for (char c : digits) {
        if (c < '0' || c > '9') return -1;
        n = n * 10 + (c - '0');
    }
    return n;
}

} // namespace

// Letters, digits and F keys are computed, the rest is looked up. This relies on each of those
// families being consecutive in KeyCode: "KeyC" is A + 2, "Digit7" is Alpha0 + 7.
KeyCode BrowserInput::keyFromCode(std::string_view code) {
    if (startsWith(code, "Key") && code.size() == 4 && code[3] >= 'A' && code[3] <= 'Z')
        return KeyCode(int(KeyCode::A) + (code[3] - 'A'));
    if (startsWith(code, "Digit") && code.size() == 6 && code[5] >= '0' && code[5] <= '9')
        return KeyCode(int(KeyCode::Alpha0) + (code[5] - '0'));
    // Length 7 means exactly one character after the prefix; "NumpadAdd" is longer and falls
    // through to the table.
    if (startsWith(code, "Numpad") && code.size() == 7 && code[6] >= '0' && code[6] <= '9')
        return KeyCode(int(KeyCode::Keypad0) + (code[6] - '0'));
    if (startsWith(code, "F")) {
        // "F12" gives 12, hence F1 + 11. "F16" fails the range, is not in the table either, and
        // ends as None.
        int n = smallNumber(code.substr(1));
        if (n >= 1 && n <= 15) return KeyCode(int(KeyCode::F1) + (n - 1));
    }
    for (const NamedKey& k : NamedKeys)
        if (k.code == code) return k.key;
    return KeyCode::None;
}

int BrowserInput::mouseButtonFromDom(int domButton) {
    // Middle and secondary trade places between the two numberings; 3 and 4 are the same in both.
    switch (domButton) {
    case 0:
        return 0;
    case 1:
        return 2; // the wheel is our middle button
    case 2:
        return 1;
    case 3:
    case 4:
        return domButton;
    default:
        return -1;
    }
}

int BrowserInput::gamepadButtonFromStandard(int index) {
    // Standard layout: A B X Y, shoulders, triggers, back, start, stick
    // presses, d-pad up down left right, guide.
    static constexpr int Ours[] = {0, 1, 2, 3, 4, 5, -1, -1, 6, 7, 8, 9, 11, 12, 13, 14, 10};
    // The table is indexed by the standard number, so its length is the upper bound. Index 8
    // (back) gives 6, 12 (d-pad up) gives 11 and 16 (guide) gives 10.
    if (index < 0 || index >= int(std::size(Ours))) return -1;
    return Ours[index];
}

void BrowserInput::setCanvas(Vec2 cssSize, Vec2 bufferSize) {
    css_ = cssSize;
    // The CSS size above is kept even when the buffer size is refused or unchanged, so the pixel
    // ratio follows a canvas that is only laid out differently on the page.
    if (bufferSize.x <= 0 || bufferSize.y <= 0 || bufferSize == buffer_) return;
    buffer_ = bufferSize;
    events_.push_back(InputEvent::screenSize(buffer_));
}

// Without a CSS size the ratio is 1 on that side, which avoids dividing by zero.
Vec2 BrowserInput::pixelRatio() const {
    return {css_.x > 0 ? buffer_.x / css_.x : 1.0f, css_.y > 0 ? buffer_.y / css_.y : 1.0f};
}

// With a 400x300 canvas and an 800x600 buffer the ratio is 2, so CSS (100, 50) becomes (200, 600 -
// 100) = (200, 500).
Vec2 BrowserInput::toBuffer(Vec2 css) const {
    Vec2 ratio = pixelRatio();
    return {css.x * ratio.x, buffer_.y - css.y * ratio.y};
}

void BrowserInput::mouseButton(int domButton, bool down, Vec2 css) {
    int b = mouseButtonFromDom(domButton);
    if (b < 0 || b >= MouseButtonCount) return;
    mouse_ = toBuffer(css);
    // The position goes out before the button, so a reader that applies events in order has the
    // cursor in place when the press arrives. It is sent even if the button itself turns out to be
    // a duplicate.
    events_.push_back(InputEvent::mouseMoveTo(mouse_));
    if (buttonsDown_[size_t(b)] == down) return; // a release outside the page, seen twice
    buttonsDown_[size_t(b)] = down;
    events_.push_back(InputEvent::mouseButton(b, down));
}

void BrowserInput::mouseMove(Vec2 css, Vec2 movementCss) {
    Vec2 to = toBuffer(css);
    Vec2 ratio = pixelRatio();
    InputEvent e = InputEvent::mouseMoveTo(to);
    // The movement is passed on separately because under pointer lock the DOM position stands
    // still while movement keeps coming. Its y is only negated, not taken from the buffer height,
    // since it is a difference and not a place.
    e.delta = {movementCss.x * ratio.x, -movementCss.y * ratio.y};
    e.hasDelta = true;
    mouse_ = to;
    events_.push_back(e);
}

void BrowserInput::wheel(double deltaY, int deltaMode) {
    // One notch of a wheel: 100 pixels in Chrome and Safari, 3 lines in Firefox.
    double perNotch = deltaMode == 0 ? 100.0 : deltaMode == 1 ? 3.0 : 1.0;
    // In pixel mode a deltaY of 100 gives -1 notch; in line mode -3 gives +1. Smooth scrolling
    // yields fractions, such as -0.25 for 25 pixels.
    double notches = -deltaY / perNotch; // ours: positive away from the user
    if (notches != 0) events_.push_back(InputEvent::wheel(float(notches)));
}

int BrowserInput::fingerSlot(long id, bool create) {
    if (auto it = fingers_.find(id); it != fingers_.end()) return it->second;
    if (!create) return -1;
    // The lowest slot free: a finger that lifts leaves its number to the next.
    int slot = 0;
    // With slots 0 and 1 taken, lifting the finger in slot 0 makes the next new finger 0 again,
    // while the other keeps 1.
    while (std::any_of(fingers_.begin(), fingers_.end(), [&](const auto& f) { return f.second == slot; }))
        ++slot;
    fingers_[id] = slot;
    return slot;
}

void BrowserInput::touch(long id, TouchPhase phase, Vec2 css) {
    bool begins = phase == TouchPhase::Began;
    // Must be tested before fingerSlot() adds the identifier, or every new finger would look
    // known.
    if (begins && fingers_.count(id)) phase = TouchPhase::Moved; // a start we saw already
    int slot = fingerSlot(id, begins);
    if (slot < 0) return; // a finger that landed before the page listened
    Vec2 at = toBuffer(css);
    events_.push_back(InputEvent::touch(slot, phase, at));
    if (phase == TouchPhase::Ended || phase == TouchPhase::Canceled) {
        // The slot is freed after its last event is queued, so the lift still carries the finger's
        // number.
        fingers_.erase(id);
        fingerAt_.erase(slot);
    } else {
        // The last position is kept for focusLost(), which has no DOM point to report.
        fingerAt_[slot] = at;
    }
}

bool BrowserInput::key(std::string_view code, bool down, bool repeat) {
    KeyCode k = keyFromCode(code);
    if (k == KeyCode::None) return false;
    auto held = std::find(keysDown_.begin(), keysDown_.end(), k);
    // A swallowed event still returns true, as the key is one the engine knows. The comparison
    // also guarantees that `held` points at an entry when a release reaches the erase below.
    if (repeat || (down == (held != keysDown_.end()))) return true;
    if (down)
        keysDown_.push_back(k);
    else
        keysDown_.erase(held);
    events_.push_back(InputEvent::key(k, down));
    return true;
}

void BrowserInput::gamepad(int index, const GamepadSample& s) {
    if (index < 0 || index >= GamepadCount) return;
    Pad& pad = pads_[size_t(index)];
    // Connection changes come before buttons and axes, so a pad is announced before its first
    // input and releases everything before it is reported gone.
    if (s.connected != pad.connected) {
        if (!s.connected) {
            // Let go of what it held before it goes.
            for (int b = 0; b < GamepadButtonCount; ++b)
                if (pad.buttons[size_t(b)]) events_.push_back(InputEvent::gamepadButton(index, b, false));
            for (size_t a = 0; a < pad.axes.size(); ++a)
                if (pad.axes[a] != 0) events_.push_back(InputEvent::gamepadAxis(index, GamepadAxis(a), 0));
            pad = Pad{};
            events_.push_back(InputEvent::gamepadConnected(index, false));
            return;
        }
        // A new pad carries on into the code below, so buttons already held in its first sample
        // are reported in the same call.
        pad.connected = true;
        events_.push_back(InputEvent::gamepadConnected(index, true));
    }
    if (!s.connected) return;
    for (size_t i = 0; i < s.pressed.size(); ++i) {
        int b = gamepadButtonFromStandard(int(i));
        // The triggers are skipped here and reported as axes further down.
        if (b < 0) continue;
        bool down = s.pressed[i];
        if (pad.buttons[size_t(b)] == down) continue;
        pad.buttons[size_t(b)] = down;
        events_.push_back(InputEvent::gamepadButton(index, b, down));
    }
    auto setAxis = [&](GamepadAxis axis, double value) {
        float v = std::clamp(float(value), -1.0f, 1.0f);
        float& held = pad.axes[size_t(axis)];
        // An unchanged value queues nothing, so a stick at rest is silent. Flipping a y of 0 gives
        // -0, which compares equal to 0 and is no change.
        if (held == v) return;
        held = v;
        events_.push_back(InputEvent::gamepadAxis(index, axis, v));
    };
    // Sticks: y grows downwards in the browser, upwards here.
    static constexpr std::pair<GamepadAxis, double> Sticks[] = {{GamepadAxis::LeftX, 1},
                                                                {GamepadAxis::LeftY, -1},
                                                                {GamepadAxis::RightX, 1},
                                                                {GamepadAxis::RightY, -1}};
    for (size_t i = 0; i < std::min<size_t>(4, s.axes.size()); ++i)
        setAxis(Sticks[i].first, s.axes[i] * Sticks[i].second);
    // The triggers are the layout's analog buttons 6 and 7.
    if (s.buttons.size() > 7) {
        // Triggers run from 0 to 1, unlike the sticks' -1 to 1, so they get a narrower clamp
        // first.
        setAxis(GamepadAxis::LeftTrigger, std::clamp(s.buttons[6], 0.0, 1.0));
        setAxis(GamepadAxis::RightTrigger, std::clamp(s.buttons[7], 0.0, 1.0));
    }
}

void BrowserInput::focusLost() {
    for (KeyCode k : keysDown_)
        events_.push_back(InputEvent::key(k, false));
    keysDown_.clear();
    for (int b = 0; b < MouseButtonCount; ++b)
        if (buttonsDown_[size_t(b)]) {
            buttonsDown_[size_t(b)] = false;
            events_.push_back(InputEvent::mouseButton(b, false));
        }
    // Fingers are canceled where they were last seen, and both maps are cleared afterwards. Later
    // moves of a finger still on the glass are then ignored until it lands anew.
    for (auto& [slot, at] : fingerAt_)
        events_.push_back(InputEvent::touch(slot, TouchPhase::Canceled, at));
    fingers_.clear();
    fingerAt_.clear();
}

// Appends to `out` without clearing it, so events the caller already has stay in front.
void BrowserInput::take(std::vector<InputEvent>& out) {
    out.insert(out.end(), events_.begin(), events_.end());
    events_.clear();
}

} // namespace peel
