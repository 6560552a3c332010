#include <emscripten/emscripten.h>
#include <emscripten/html5.h>

#include <algorithm>
#include <array>

#include "engine/audio/web_audio_unlock.h"
#include "engine/core/app_presence.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/input/browser_input.h"
#include "engine/input/input_backend.h"

// The page's devices through emscripten's html5 interface: the mouse and
// touches on the canvas, keys anywhere on the page, gamepads sampled once a
// frame. Touches and presses on the canvas are kept from the browser
// (returning true calls preventDefault), so that it neither scrolls, zooms
// nor makes mouse events of its own from a touch.
namespace peel {
namespace {

// A CSS selector, as emscripten's html5 calls take it; the scripts below look the same element up
// by its bare id.
constexpr const char* Canvas = "#canvas";

// clang-format off
EM_JS(void, peel_web_set_cursor, (int visible), {
    var canvas = document.getElementById("canvas");
    if (canvas) canvas.style.cursor = visible ? "" : "none";
});

// Returns 0 when the slot is empty or the pad has no actuator. playEffect answers with a promise,
// and the empty catch keeps a refused effect from surfacing as an unhandled rejection.
EM_JS(int, peel_web_rumble_pad, (int index, double strong, double weak, double ms), {
    var pads = navigator.getGamepads ? navigator.getGamepads() : [];
    var pad = pads[index];
    var actuator = pad && pad.vibrationActuator;
    if (!actuator || !actuator.playEffect) return 0;
    actuator.playEffect("dual-rumble", {duration: ms, strongMagnitude: strong, weakMagnitude: weak})
        .catch(function() {});
    return 1;
});
// clang-format on

class WebInputBackend final : public InputBackend {
public:
    explicit WebInputBackend(bool devices) : devices_(devices) {
        if (!devices_) return;
        listen(true);
        // The Gamepad API only reports pads once this is asked for.
        gamepads_ = emscripten_sample_gamepad_data() == EMSCRIPTEN_RESULT_SUCCESS;
        // Without a context menu a long press stays a press.
        EM_ASM({
            var canvas = document.getElementById("canvas");
            if (canvas)
                canvas.addEventListener(
                    "contextmenu", function(e) { e.preventDefault(); });
        });
    }

    // The page holds a raw pointer to this object for its callbacks, so a late event would reach
    // freed memory if they stayed registered.
    ~WebInputBackend() override {
        if (devices_) listen(false);
    }

    const char* name() const override { return "browser"; }

    void poll(Engine& engine, std::vector<InputEvent>& out) override {
        if (!devices_) return;
        // The frames stop while the page is hidden: a departure is told on
        // the first frame back.
        AppPresence& presence = AppPresence::of(engine);
        if (left_) presence.setAway(true);
        left_ = false;
        presence.setAway(hidden_);
        readCanvas();
        pollGamepads();
        input_.take(out);
    }

    void applyCursor(const CursorState& cursor) override {
        if (!devices_) return;
        // Pointer lock needs a gesture in most browsers: asked for now, it
        // comes with the next press on the canvas.
        if (cursor.lockState == CursorLockMode::Locked)
            emscripten_request_pointerlock(Canvas, EM_TRUE);
        else
            emscripten_exit_pointerlock();
        peel_web_set_cursor(cursor.visible ? 1 : 0);
    }

    // Pads outside the engine's slots are ignored. Seconds become the milliseconds of the Web API,
    // 0.25 giving 250, and a negative time counts as 0.
    void rumble(int pad, float low, float high, float seconds) override {
        if (pad < 0 || pad >= GamepadCount) return;
        peel_web_rumble_pad(pad, high, low, double(std::max(0.0f, seconds)) * 1000.0);
    }

private:
    // Registers the callbacks, or removes them.
    void listen(bool on) {
        // A null callback makes emscripten drop the handler of that target and event, so one list
        // serves both ways and the two cannot drift apart.
        void* self = on ? this : nullptr;
        const char* window = EMSCRIPTEN_EVENT_TARGET_WINDOW;
        auto mouse = on ? onMouse : nullptr;
        auto touch = on ? onTouch : nullptr;
        auto key = on ? onKey : nullptr;
        emscripten_set_mousedown_callback(Canvas, self, true, mouse);
        emscripten_set_mousemove_callback(Canvas, self, true, mouse);
        // A press that ends outside the canvas still ends.
        emscripten_set_mouseup_callback(window, self, true, mouse);
        emscripten_set_wheel_callback(Canvas, self, true, on ? onWheel : nullptr);
        emscripten_set_touchstart_callback(Canvas, self, true, touch);
        emscripten_set_touchmove_callback(Canvas, self, true, touch);
        emscripten_set_touchend_callback(Canvas, self, true, touch);
        emscripten_set_touchcancel_callback(Canvas, self, true, touch);
        emscripten_set_keydown_callback(window, self, true, key);
        emscripten_set_keyup_callback(window, self, true, key);
        emscripten_set_blur_callback(window, self, true, on ? onBlur : nullptr);
        emscripten_set_visibilitychange_callback(self, true, on ? onVisibility : nullptr);
    }

    // Mouse and touch positions come in CSS pixels while the canvas is drawn in its own, so
    // BrowserInput gets both sizes: a canvas 400 wide on the page may hold 800 pixels. Read at
    // each poll, since the page can be resized at any time.
    void readCanvas() {
        double cssW = 0, cssH = 0;
        int w = 0, h = 0;
        emscripten_get_element_css_size(Canvas, &cssW, &cssH);
        emscripten_get_canvas_element_size(Canvas, &w, &h);
        input_.setCanvas(Vec2(float(cssW), float(cssH)), Vec2(float(w), float(h)));
    }

    void pollGamepads() {
        if (!gamepads_ || emscripten_sample_gamepad_data() != EMSCRIPTEN_RESULT_SUCCESS) return;
        int count = std::min(emscripten_get_num_gamepads(), GamepadCount);
        // Runs over every slot, not just the pads found: a missing pad sends a sample with nothing
        // filled in, so BrowserInput can notice that it went away.
        for (int i = 0; i < GamepadCount; ++i) {
            EmscriptenGamepadEvent pad{};
            BrowserInput::GamepadSample sample;
            std::array<bool, 64> pressed{};
            if (i < count && emscripten_get_gamepad_status(i, &pad) == EMSCRIPTEN_RESULT_SUCCESS &&
                pad.connected) {
                // emscripten's arrays hold 64 entries, hence the bound. The spans below point into
                // this pass's locals and are good only until gamepad() returns.
                int buttons = std::clamp(pad.numButtons, 0, 64);
                for (int b = 0; b < buttons; ++b)
                    pressed[size_t(b)] = pad.digitalButton[b] != 0;
                sample.connected = true;
                sample.buttons = std::span<const double>(pad.analogButton, size_t(buttons));
                sample.pressed = std::span<const bool>(pressed.data(), size_t(buttons));
                sample.axes = std::span<const double>(pad.axis, size_t(std::clamp(pad.numAxes, 0, 64)));
            }
            input_.gamepad(i, sample);
        }
    }

    static EM_BOOL onMouse(int type, const EmscriptenMouseEvent* e, void* user) {
        auto* self = static_cast<WebInputBackend*>(user);
        Vec2 at(float(e->targetX), float(e->targetY));
        switch (type) {
        case EMSCRIPTEN_EVENT_MOUSEMOVE:
            self->input_.mouseMove(at, Vec2(float(e->movementX), float(e->movementY)));
            // Kept for the release: pressed at (100, 50) and dragged off the canvas after a last
            // move at (390, 50), the button goes up at (390, 50).
            self->lastMouse_ = at;
            return EM_FALSE;
        case EMSCRIPTEN_EVENT_MOUSEDOWN:
            self->lastMouse_ = at;
            self->input_.mouseButton(e->button, true, at);
            resumeBrowserAudio();
            return EM_TRUE;
        case EMSCRIPTEN_EVENT_MOUSEUP:
            // Heard on the window: its position is not the canvas's.
            self->input_.mouseButton(e->button, false, self->lastMouse_);
            resumeBrowserAudio();
            return EM_FALSE;
        default:
            return EM_FALSE;
        }
    }

    static EM_BOOL onWheel(int, const EmscriptenWheelEvent* e, void* user) {
        static_cast<WebInputBackend*>(user)->input_.wheel(e->deltaY, int(e->deltaMode));
        return EM_TRUE;
    }

    static EM_BOOL onTouch(int type, const EmscriptenTouchEvent* e, void* user) {
        auto* self = static_cast<WebInputBackend*>(user);
        TouchPhase phase = type == EMSCRIPTEN_EVENT_TOUCHSTART  ? TouchPhase::Began
                           : type == EMSCRIPTEN_EVENT_TOUCHMOVE ? TouchPhase::Moved
                           : type == EMSCRIPTEN_EVENT_TOUCHEND  ? TouchPhase::Ended
                                                                : TouchPhase::Canceled;
        // An event has one phase but also lists fingers that did not change. With two resting and
        // a third landing, only the third is marked changed; without the test below the resting
        // two would begin again.
        for (int i = 0; i < e->numTouches; ++i) {
            const EmscriptenTouchPoint& t = e->touches[i];
            if (!t.isChanged) continue;
            self->input_.touch(t.identifier, phase, Vec2(float(t.targetX), float(t.targetY)));
        }
        // Browsers start sound only from a gesture that ends (touchend), not a touchstart.
        if (phase == TouchPhase::Ended) resumeBrowserAudio();
        return EM_TRUE;
    }

    static EM_BOOL onKey(int type, const EmscriptenKeyboardEvent* e, void* user) {
        auto* self = static_cast<WebInputBackend*>(user);
        bool down = type == EMSCRIPTEN_EVENT_KEYDOWN;
        if (down) resumeBrowserAudio();
        // The key is reported even with a modifier held; the modifiers only decide whether the
        // browser acts on it as well.
        bool known = self->input_.key(e->code, down, e->repeat != 0);
        // Shortcuts stay the browser's (reload, tabs, developer tools).
        return known && !e->ctrlKey && !e->metaKey && !e->altKey;
    }

    // A page without focus hears no keyup, so the release of a held key may never arrive;
    // BrowserInput is told at this moment instead.
    static EM_BOOL onBlur(int, const EmscriptenFocusEvent*, void* user) {
        static_cast<WebInputBackend*>(user)->input_.focusLost();
        return EM_FALSE;
    }

    static EM_BOOL onVisibility(int, const EmscriptenVisibilityChangeEvent* e, void* user) {
        auto* self = static_cast<WebInputBackend*>(user);
        self->hidden_ = e->hidden != 0;
        if (e->hidden) {
            self->input_.focusLost(); // every press is let go
            self->left_ = true;
        }
        pageAudioHidden(e->hidden != 0);
        return EM_FALSE;
    }

    bool devices_;
    bool hidden_ = false, left_ = false;
    bool gamepads_ = false;
    BrowserInput input_;
    Vec2 lastMouse_{0};
};

} // namespace

std::unique_ptr<InputBackend> makeDeviceInputBackend(bool devices) {
    return std::make_unique<WebInputBackend>(devices);
}

} // namespace peel
