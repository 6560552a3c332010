#pragma once
#include <array>
#include <cstdint>
#include <map>
#include <span>
#include <string_view>
#include <vector>

#include "engine/input/input_event.h"

namespace peel {

// The browser's device events in the engine's terms. The page reports them
// as the DOM has them: positions in CSS pixels from the canvas's top-left
// corner, DOM mouse button numbers, keys by their `code` (the key's place on
// the keyboard), gamepads in the standard layout. Out come input events in
// canvas buffer pixels from the bottom-left corner, y up, as every backend
// delivers them. What is held is remembered, so that a page that loses the
// focus (its key-up events then go elsewhere) releases everything.
class BrowserInput {
public:
    // The canvas's size on the page and of its drawing buffer, which differ
    // by the device's pixel ratio. A new buffer size is reported as a
    // screen-size event.
    void setCanvas(Vec2 cssSize, Vec2 bufferSize);
    Vec2 bufferSize() const { return buffer_; }

    // DOM buttons: 0 main, 1 middle (wheel), 2 secondary, 3 back, 4 forward.
    void mouseButton(int domButton, bool down, Vec2 css);
    void mouseMove(Vec2 css, Vec2 movementCss);
    // A DOM wheel event: deltaY positive scrolls down, in pixels (mode 0),
    // lines (1) or pages (2).
    void wheel(double deltaY, int deltaMode);
    // One changed touch point; `id` is the DOM identifier, any number. Ended
    // and Canceled free the finger's slot.
    void touch(long id, TouchPhase phase, Vec2 css);
    // False when the key is not one the engine knows (the page then leaves
    // it to the browser). Repeats are swallowed: a held key is one press.
    bool key(std::string_view code, bool down, bool repeat);

    // A gamepad as the Gamepad API samples it, once per frame.
    struct GamepadSample {
        bool connected = false;
        std::span<const double> buttons; // analog values 0..1, standard layout
        std::span<const bool> pressed;   // same indices
        std::span<const double> axes;    // -1..1, y down
    };
    void gamepad(int index, const GamepadSample& sample);

    // Releases held keys and mouse buttons and cancels fingers on the screen.
    void focusLost();

    // Appends what happened since the last call.
    void take(std::vector<InputEvent>& out);
    size_t queued() const { return events_.size(); }

    // Our key for a DOM `code` ("KeyA", "Digit1", "ArrowUp", "ShiftLeft");
    // KeyCode::None when there is none.
    static KeyCode keyFromCode(std::string_view code);
    // Our mouse button for a DOM button number; -1 when there is none.
    static int mouseButtonFromDom(int domButton);
    // Our gamepad button for a button of the standard layout; -1 for the
    // triggers (axes here) and buttons past the layout.
    static int gamepadButtonFromStandard(int index);

private:
    Vec2 pixelRatio() const; // buffer pixels per CSS pixel
    Vec2 toBuffer(Vec2 css) const;
    int fingerSlot(long id, bool create);

    Vec2 css_{0};
    Vec2 buffer_{0};
    Vec2 mouse_{0};
    std::vector<InputEvent> events_;
    std::vector<KeyCode> keysDown_;
    std::array<bool, MouseButtonCount> buttonsDown_{};
    std::map<long, int> fingers_; // DOM identifier -> finger slot
    std::map<int, Vec2> fingerAt_;
    struct Pad {
        bool connected = false;
        std::array<bool, GamepadButtonCount> buttons{};
        std::array<float, size_t(GamepadAxis::Count)> axes{};
    };
    std::array<Pad, GamepadCount> pads_{};
};

} // namespace peel
