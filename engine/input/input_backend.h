#pragma once
#include <memory>
#include <string>
#include <vector>

#include "engine/input/cursor.h"
#include "engine/input/input_event.h"

namespace peel {

class Engine;

// Where device events come from: the platform's devices, or a scripted timeline.
class InputBackend {
public:
    virtual ~InputBackend() = default;
    virtual const char* name() const = 0;
    // Appends what happened since the last call (called once per frame, at its start).
    virtual void poll(Engine& engine, std::vector<InputEvent>& out) = 0;
    // The cursor the game asks for; called when it changes.
    virtual void applyCursor(const CursorState&) {}
    // Vibrates gamepad `pad` (low- and high-frequency motors 0..1) for `seconds`.
    virtual void rumble(int pad, float low, float high, float seconds) {}
    // A scripted timeline that has nothing more to deliver.
    virtual bool finished() const { return false; }
};

// Delivers nothing: a headless run without a script.
class IdleInputBackend final : public InputBackend {
public:
    const char* name() const override { return "idle"; }
    void poll(Engine&, std::vector<InputEvent>&) override {}
};

// The platform's devices: SDL's event queue on the desktop, the page's
// pointer, touch, key and gamepad events in the browser. Without devices it
// only keeps the platform's own events flowing (window, quit) and delivers
// no input: the companion of a script played in a window.
std::unique_ptr<InputBackend> makeDeviceInputBackend(bool devices = true);

} // namespace peel
