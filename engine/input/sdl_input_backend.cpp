/*
 * Turns the SDL event queue into engine input events. Each poll first checks the window size, then
 * drains the queue: listeners see an event first and may claim it, and what remains is translated
 * into keys, mouse, touch or gamepad events. Positions and stick axes are converted from SDL's
 * downward y to an upward one. Gamepads and fingers get small slot numbers that stay fixed while
 * they are connected or touching. With devices off, only listeners and quit requests are served.
 */
#include "engine/input/sdl_input_backend.h"

#include <algorithm>

#include "engine/core/engine.h"
#include "engine/core/log.h"

namespace peel {
namespace {

struct ListenerEntry {
    int id;
    SdlInputBackend::Listener fn;
};
// A function-local static is built on first use, so listeners can be added during static
// initialisation in other source files. The list is shared by every SdlInputBackend and outlives
// each of them.
std::vector<ListenerEntry>& listeners() {
    static std::vector<ListenerEntry> list;
    return list;
}
// Ids are not reused after removal, so an old id cannot remove a newer listener.
int g_nextListener = 1;

// Fixes the engine's own button numbers, independent of the order of SDL's enum. Scripts and
// JoystickButton names depend on these numbers, so changing one changes what existing bindings
// mean. Buttons not listed give -1 and are dropped by poll.
int padButton(Uint8 b) {
    switch (b) {
    case SDL_CONTROLLER_BUTTON_A:
        return 0;
    case SDL_CONTROLLER_BUTTON_B:
        return 1;
    case SDL_CONTROLLER_BUTTON_X:
        return 2;
    case SDL_CONTROLLER_BUTTON_Y:
        return 3;
    case SDL_CONTROLLER_BUTTON_LEFTSHOULDER:
        return 4;
    case SDL_CONTROLLER_BUTTON_RIGHTSHOULDER:
        return 5;
    case SDL_CONTROLLER_BUTTON_BACK:
        return 6;
    case SDL_CONTROLLER_BUTTON_START:
        return 7;
    case SDL_CONTROLLER_BUTTON_LEFTSTICK:
        return 8;
    case SDL_CONTROLLER_BUTTON_RIGHTSTICK:
        return 9;
    case SDL_CONTROLLER_BUTTON_GUIDE:
        return 10;
    case SDL_CONTROLLER_BUTTON_DPAD_UP:
        return 11;
    case SDL_CONTROLLER_BUTTON_DPAD_DOWN:
        return 12;
    case SDL_CONTROLLER_BUTTON_DPAD_LEFT:
        return 13;
    case SDL_CONTROLLER_BUTTON_DPAD_RIGHT:
        return 14;
    default:
        return -1;
    }
}

// Gives -1 for an unknown axis, which poll then ignores.
int padAxis(Uint8 a) {
    switch (a) {
    case SDL_CONTROLLER_AXIS_LEFTX:
        return int(GamepadAxis::LeftX);
    case SDL_CONTROLLER_AXIS_LEFTY:
        return int(GamepadAxis::LeftY);
    case SDL_CONTROLLER_AXIS_RIGHTX:
        return int(GamepadAxis::RightX);
    case SDL_CONTROLLER_AXIS_RIGHTY:
        return int(GamepadAxis::RightY);
    case SDL_CONTROLLER_AXIS_TRIGGERLEFT:
        return int(GamepadAxis::LeftTrigger);
    case SDL_CONTROLLER_AXIS_TRIGGERRIGHT:
        return int(GamepadAxis::RightTrigger);
    default:
        return -1;
    }
}

} // namespace

// Translates a layout-dependent SDL key code, not a physical scancode. Runs that are consecutive
// on both sides are mapped by offset, the rest one by one, and anything unknown becomes None,
// which poll does not report.
KeyCode SdlInputBackend::keyFromSdl(SDL_Keycode k) {
    // Printable keys and the few control characters share their codes.
    if (k > 0 && k < 128) {
        // Letter keys are lower case in KeyCode, so 'A' (65) becomes 'a' (97).
        if (k >= 'A' && k <= 'Z') return KeyCode(k - 'A' + 'a');
        // A character without an entry in the name table is no key here, so it must not leak out
        // as an unnamed code.
        return keyCodeName(KeyCode(k)).empty() ? KeyCode::None : KeyCode(k);
    }
    // SDL numbers F13 and up in a separate block from F1 to F12, so each block needs its own
    // offset.
    if (k >= SDLK_F1 && k <= SDLK_F12) return KeyCode(int(KeyCode::F1) + (k - SDLK_F1));
    if (k >= SDLK_F13 && k <= SDLK_F15) return KeyCode(int(KeyCode::F13) + (k - SDLK_F13));
    // SDL places keypad 0 after 9, not before 1, so it is handled in the switch instead.
    if (k >= SDLK_KP_1 && k <= SDLK_KP_9) return KeyCode(int(KeyCode::Keypad1) + (k - SDLK_KP_1));
    switch (k) {
    case SDLK_KP_0:
        return KeyCode::Keypad0;
    case SDLK_KP_PERIOD:
        return KeyCode::KeypadPeriod;
    case SDLK_KP_DIVIDE:
        return KeyCode::KeypadDivide;
    case SDLK_KP_MULTIPLY:
        return KeyCode::KeypadMultiply;
    case SDLK_KP_MINUS:
        return KeyCode::KeypadMinus;
    case SDLK_KP_PLUS:
        return KeyCode::KeypadPlus;
    case SDLK_KP_ENTER:
        return KeyCode::KeypadEnter;
    case SDLK_KP_EQUALS:
        return KeyCode::KeypadEquals;
    case SDLK_UP:
        return KeyCode::UpArrow;
    case SDLK_DOWN:
        return KeyCode::DownArrow;
    case SDLK_RIGHT:
        return KeyCode::RightArrow;
    case SDLK_LEFT:
        return KeyCode::LeftArrow;
    case SDLK_INSERT:
        return KeyCode::Insert;
    case SDLK_HOME:
        return KeyCode::Home;
    case SDLK_END:
        return KeyCode::End;
    case SDLK_PAGEUP:
        return KeyCode::PageUp;
    case SDLK_PAGEDOWN:
        return KeyCode::PageDown;
    case SDLK_NUMLOCKCLEAR:
        return KeyCode::Numlock;
    case SDLK_CAPSLOCK:
        return KeyCode::CapsLock;
    case SDLK_SCROLLLOCK:
        return KeyCode::ScrollLock;
    case SDLK_RSHIFT:
        return KeyCode::RightShift;
    case SDLK_LSHIFT:
        return KeyCode::LeftShift;
    case SDLK_RCTRL:
        return KeyCode::RightControl;
    case SDLK_LCTRL:
        return KeyCode::LeftControl;
    case SDLK_RALT:
        return KeyCode::RightAlt;
    case SDLK_LALT:
        return KeyCode::LeftAlt;
    case SDLK_RGUI:
        return KeyCode::RightCommand;
    case SDLK_LGUI:
        return KeyCode::LeftCommand;
    case SDLK_MODE:
        return KeyCode::AltGr;
    case SDLK_HELP:
        return KeyCode::Help;
    case SDLK_PRINTSCREEN:
        return KeyCode::Print;
    case SDLK_SYSREQ:
        return KeyCode::SysReq;
    case SDLK_PAUSE:
        return KeyCode::Pause;
    case SDLK_APPLICATION:
    case SDLK_MENU:
        return KeyCode::Menu;
    case SDLK_CLEAR:
        return KeyCode::Clear;
    case SDLK_AC_BACK:
        // Android's back key: what Escape does on a desktop.
        return KeyCode::Escape;
    default:
        return KeyCode::None;
    }
}

// The hints are set before the subsystems start. If the start fails, ok_ keeps its value, and
// poll, applyCursor and the destructor return early on it.
SdlInputBackend::SdlInputBackend(bool devices) : devices_(devices) {
    // Touches must not arrive twice: the input state simulates the mouse itself.
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
    if (SDL_InitSubSystem(SDL_INIT_EVENTS | SDL_INIT_GAMECONTROLLER | SDL_INIT_JOYSTICK) != 0) {
        logError(cat("Input: SDL could not start its event and controller subsystems: ", SDL_GetError()));
        return;
    }
    ok_ = true;
}

// Controllers are closed before their subsystem shuts down. SDL counts subsystem starts, so this
// must quit exactly the flags the constructor started, and nothing at all if that start failed.
SdlInputBackend::~SdlInputBackend() {
    if (!ok_) return;
    for (Pad& p : pads_)
        if (p.controller) SDL_GameControllerClose(p.controller);
    SDL_QuitSubSystem(SDL_INIT_EVENTS | SDL_INIT_GAMECONTROLLER | SDL_INIT_JOYSTICK);
}

// The returned id is the only handle for removal. A listener that returns true claims the event,
// which keeps it from the game's input.
int SdlInputBackend::addListener(Listener listener) {
    int id = g_nextListener++;
    listeners().push_back({id, std::move(listener)});
    return id;
}

// An unknown id removes nothing. Do not call this from inside a listener, since poll is walking
// the same list then.
void SdlInputBackend::removeListener(int id) {
    std::erase_if(listeners(), [&](const ListenerEntry& e) { return e.id == id; });
}

// Finds the window without being told about it: the cached one if SDL still knows it, then the one
// with the current GL context, then the focused one. The result may be null before a window
// exists, so callers check it.
SDL_Window* SdlInputBackend::window() {
    if (window_ && SDL_GetWindowID(window_) != 0) return window_;
    window_ = SDL_GL_GetCurrentWindow();
    if (!window_) window_ = SDL_GetKeyboardFocus();
    if (!window_) window_ = SDL_GetMouseFocus();
    // SDL hands out window ids counting up from 1, so trying the first few finds a window that has
    // neither context nor focus.
    for (Uint32 id = 1; !window_ && id <= 8; ++id)
        window_ = SDL_GetWindowFromID(id);
    return window_;
}

// Takes a device index, which SDL may shift as devices come and go, and stores the instance id,
// which stays fixed for the connection. Later button, axis and removal events carry that instance
// id.
void SdlInputBackend::openController(int deviceIndex, std::vector<InputEvent>& out) {
    if (!SDL_IsGameController(deviceIndex)) return;
    SDL_JoystickID id = SDL_JoystickGetDeviceInstanceID(deviceIndex);
    // The same controller can be announced more than once, and a second slot would double its
    // events.
    for (Pad& p : pads_)
        if (p.controller && p.id == id) return;
    // The lowest free slot wins, so a pad plugged in after pad 0 left becomes pad 0. With all
    // slots taken the controller is ignored.
    for (int i = 0; i < GamepadCount; ++i) {
        if (pads_[i].controller) continue;
        pads_[i].controller = SDL_GameControllerOpen(deviceIndex);
        if (!pads_[i].controller) return;
        pads_[i].id = id;
        out.push_back(InputEvent::gamepadConnected(i, true));
        return;
    }
}

// Here the id is an instance id, unlike the device index in openController. A controller that
// never got a slot matches nothing and sends no event.
void SdlInputBackend::closeController(SDL_JoystickID id, std::vector<InputEvent>& out) {
    for (int i = 0; i < GamepadCount; ++i)
        if (pads_[i].controller && pads_[i].id == id) {
            SDL_GameControllerClose(pads_[i].controller);
            // Resetting the slot makes it free again for openController.
            pads_[i] = Pad{};
            out.push_back(InputEvent::gamepadConnected(i, false));
        }
}

// Maps SDL's arbitrary finger ids to small touch numbers. Only a finger going down may create a
// slot; otherwise an unknown finger gives -1.
int SdlInputBackend::fingerSlot(SDL_FingerID finger, bool create) {
    if (auto it = fingers_.find(finger); it != fingers_.end()) return it->second;
    if (!create) return -1;
    // Searches for the lowest number not in use: with slots 0 and 2 taken, the next finger gets 1.
    int slot = 0;
    for (;;) {
        bool taken = false;
        for (auto& [f, s] : fingers_)
            if (s == slot) taken = true;
        if (!taken) break;
        ++slot;
    }
    fingers_[finger] = slot;
    return slot;
}

void SdlInputBackend::poll(Engine& engine, std::vector<InputEvent>& out) {
    if (!ok_) return;
    // Behind a script the queue must still be drained, or the window would stop responding and
    // quit would go unseen. Whether a listener claims an event makes no difference here, since
    // nothing is translated.
    if (!devices_) {
        SDL_Event ev;
        while (SDL_PollEvent(&ev)) {
            for (auto& l : listeners())
                l.fn(ev);
            if (ev.type == SDL_QUIT) engine.quit();
        }
        return;
    }
    // Asking for the size on each poll also covers the first frame, before any resize event has
    // come. The size is kept in screen_, which finger positions are scaled by, and is sent only
    // when it changes.
    if (SDL_Window* w = window()) {
        int width = 0, height = 0;
        SDL_GetWindowSize(w, &width, &height);
        Vec2 size{float(width), float(height)};
        if (width > 0 && height > 0 && size != screen_) {
            screen_ = size;
            out.push_back(InputEvent::screenSize(size));
        }
    }
    SDL_Event ev;
    while (SDL_PollEvent(&ev)) {
        bool taken = false;
        // The call stands left of the || so that every listener sees the event even after one has
        // claimed it.
        for (auto& l : listeners())
            taken = l.fn(ev) || taken;
        // A listener cannot swallow a quit request.
        if (taken && ev.type != SDL_QUIT) continue;
        switch (ev.type) {
        case SDL_QUIT:
            engine.quit();
            break;
        case SDL_KEYDOWN:
        case SDL_KEYUP:
            // The system repeats key-down events while a key is held; dropping them leaves one
            // press per hold.
            if (ev.key.repeat) break;
            if (KeyCode k = keyFromSdl(ev.key.keysym.sym); k != KeyCode::None)
                out.push_back(InputEvent::key(k, ev.type == SDL_KEYDOWN));
            break;
        case SDL_MOUSEMOTION: {
            if (ev.motion.which == SDL_TOUCH_MOUSEID) break;
            InputEvent e = InputEvent::mouseMoveTo(flip(float(ev.motion.x), float(ev.motion.y)));
            // SDL's relative y grows downwards: moving the mouse up by 3 gives yrel -3 and a delta
            // of +3. The delta is passed on explicitly because under a locked cursor the position
            // stands still while the motion goes on.
            e.delta = {float(ev.motion.xrel), -float(ev.motion.yrel)};
            e.hasDelta = true;
            out.push_back(e);
            break;
        }
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: {
            if (ev.button.which == SDL_TOUCH_MOUSEID) break;
            int b = -1;
            // SDL counts left, middle, right as 1, 2, 3, while the engine uses 0 for left, 1 for
            // right and 2 for middle, so subtracting one would swap the last two.
            switch (ev.button.button) {
            case SDL_BUTTON_LEFT:
                b = 0;
                break;
            case SDL_BUTTON_RIGHT:
                b = 1;
                break;
            case SDL_BUTTON_MIDDLE:
                b = 2;
                break;
            case SDL_BUTTON_X1:
                b = 3;
                break;
            case SDL_BUTTON_X2:
                b = 4;
                break;
            default:
                b = ev.button.button - 1 < MouseButtonCount ? ev.button.button - 1 : -1;
            }
            if (b >= 0) {
                // The move goes first so that the button event takes place at the clicked
                // position.
                out.push_back(InputEvent::mouseMoveTo(flip(float(ev.button.x), float(ev.button.y))));
                out.push_back(InputEvent::mouseButton(b, ev.type == SDL_MOUSEBUTTONDOWN));
            }
            break;
        }
        case SDL_MOUSEWHEEL: {
            if (ev.wheel.which == SDL_TOUCH_MOUSEID) break;
            float y = float(ev.wheel.y);
            // With flipped (natural) scrolling SDL reports the opposite sign, and this turns it
            // back so that a positive value has one meaning.
            if (ev.wheel.direction == SDL_MOUSEWHEEL_FLIPPED) y = -y;
            out.push_back(InputEvent::wheel(y));
            break;
        }
        case SDL_FINGERDOWN:
        case SDL_FINGERMOTION:
        case SDL_FINGERUP: {
            // Finger positions run from 0 to 1 with y downwards. On an 800 by 600 screen, (0.25,
            // 0.25) becomes (200, 450).
            Vec2 p(ev.tfinger.x * screen_.x, (1 - ev.tfinger.y) * screen_.y);
            bool down = ev.type == SDL_FINGERDOWN;
            int slot = fingerSlot(ev.tfinger.fingerId, down);
            // The finger went down unseen, for instance while a listener claimed the event, so its
            // later motion has no touch to belong to.
            if (slot < 0) break;
            TouchPhase phase = down                      ? TouchPhase::Began
                               : ev.type == SDL_FINGERUP ? TouchPhase::Ended
                                                         : TouchPhase::Moved;
            out.push_back(InputEvent::touch(slot, phase, p));
            // Erased only after the event was built, as the slot number was still needed. The next
            // finger may then reuse it.
            if (phase == TouchPhase::Ended) fingers_.erase(ev.tfinger.fingerId);
            break;
        }
        case SDL_CONTROLLERDEVICEADDED:
            openController(ev.cdevice.which, out);
            break;
        case SDL_CONTROLLERDEVICEREMOVED:
            closeController(ev.cdevice.which, out);
            break;
        case SDL_CONTROLLERBUTTONDOWN:
        case SDL_CONTROLLERBUTTONUP:
            for (int i = 0; i < GamepadCount; ++i)
                if (pads_[i].controller && pads_[i].id == ev.cbutton.which)
                    if (int b = padButton(ev.cbutton.button); b >= 0)
                        out.push_back(InputEvent::gamepadButton(i, b, ev.type == SDL_CONTROLLERBUTTONDOWN));
            break;
        case SDL_CONTROLLERAXISMOTION:
            for (int i = 0; i < GamepadCount; ++i)
                if (pads_[i].controller && pads_[i].id == ev.caxis.which)
                    if (int a = padAxis(ev.caxis.axis); a >= 0) {
                        // The raw range is lopsided: 32767 gives exactly 1, but -32768 would give
                        // slightly less than -1 and is clamped.
                        float v = std::max(-1.0f, float(ev.caxis.value) / 32767.0f);
                        // Stick y grows downwards in SDL; ours grows upwards.
                        if (a == int(GamepadAxis::LeftY) || a == int(GamepadAxis::RightY)) v = -v;
                        out.push_back(InputEvent::gamepadAxis(i, GamepadAxis(a), v));
                    }
            break;
        case SDL_WINDOWEVENT:
            if (ev.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
                // Remembers the window that was resized, so later size checks and cursor grabs use
                // it.
                window_ = SDL_GetWindowFromID(ev.window.windowID);
                Vec2 size{float(ev.window.data1), float(ev.window.data2)};
                if (size.x > 0 && size.y > 0 && size != screen_) {
                    screen_ = size;
                    out.push_back(InputEvent::screenSize(size));
                }
            }
            break;
        default:
            break;
        }
    }
}

// Locked hides movement behind relative mode, Confined keeps the pointer inside the window, and
// any other state switches both off. With devices off the cursor is left alone.
void SdlInputBackend::applyCursor(const CursorState& cursor) {
    if (!ok_ || !devices_) return;
    SDL_SetRelativeMouseMode(cursor.lockState == CursorLockMode::Locked ? SDL_TRUE : SDL_FALSE);
    if (SDL_Window* w = window())
        SDL_SetWindowGrab(w, cursor.lockState == CursorLockMode::Confined ? SDL_TRUE : SDL_FALSE);
    SDL_ShowCursor(cursor.visible ? SDL_ENABLE : SDL_DISABLE);
}

// Strengths go from 0 to 1 and are scaled to SDL's 16 bits, so 0.5 becomes 32767. An invalid or
// empty slot is ignored.
void SdlInputBackend::rumble(int pad, float low, float high, float seconds) {
    if (pad < 0 || pad >= GamepadCount || !pads_[pad].controller) return;
    // A negative duration counts as 0, since it could not be converted to an unsigned number; 1.5
    // seconds become 1500 ms.
    Uint32 ms = Uint32(std::max(0.0f, seconds) * 1000.0f);
    SDL_GameControllerRumble(pads_[pad].controller, Uint16(low * 0xFFFF), Uint16(high * 0xFFFF), ms);
}

// Lets installInput get a device backend without including any SDL header itself.
std::unique_ptr<InputBackend> makeDeviceInputBackend(bool devices) {
    return std::make_unique<SdlInputBackend>(devices);
}

} // namespace peel
