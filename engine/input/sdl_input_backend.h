#pragma once
#include <SDL2/SDL.h>

#include <cstdint>
#include <functional>
#include <map>
#include <vector>

#include "engine/input/input_backend.h"

namespace peel {

// Reads the SDL event queue: keyboard, mouse, touches, game controllers,
// window size and quit. It is the one place that drains the queue; other
// parts that want SDL events (the window, the inspector) add a listener,
// which sees every event before it is turned into input.
class SdlInputBackend final : public InputBackend {
public:
    // Without devices it only keeps the queue drained: listeners still see
    // every event and a quit still ends the run, but no input comes out (the
    // companion of a script played in a window).
    explicit SdlInputBackend(bool devices = true);
    ~SdlInputBackend() override;

    const char* name() const override { return "sdl"; }
    void poll(Engine& engine, std::vector<InputEvent>& out) override;
    void applyCursor(const CursorState& cursor) override;
    void rumble(int pad, float low, float high, float seconds) override;

    // True: the listener took the event (the inspector under the pointer),
    // and it does not become input. A quit always ends the run.
    using Listener = std::function<bool(const SDL_Event&)>;
    static int addListener(Listener listener);
    static void removeListener(int id);

    // The window whose size is the screen (found on its own when not set).
    void setWindow(SDL_Window* window) { window_ = window; }

    // Our code for an SDL key (KeyCode::None when there is none).
    static KeyCode keyFromSdl(SDL_Keycode key);

private:
    SDL_Window* window();
    void openController(int deviceIndex, std::vector<InputEvent>& out);
    void closeController(SDL_JoystickID id, std::vector<InputEvent>& out);
    int fingerSlot(SDL_FingerID finger, bool create);
    Vec2 flip(float x, float y) const { return {x, screen_.y - y}; }

    bool ok_ = false;
    bool devices_ = true;
    SDL_Window* window_ = nullptr;
    Vec2 screen_{0};
    struct Pad {
        SDL_GameController* controller = nullptr;
        SDL_JoystickID id = -1;
    };
    Pad pads_[GamepadCount];
    std::map<SDL_FingerID, int> fingers_;
};

} // namespace peel
