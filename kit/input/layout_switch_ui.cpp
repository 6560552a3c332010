/*
 * Relays input mode changes from the hubs found in this object's children to three events on the
 * layout. The hubs are searched for once, in start, so a hub added later is not heard.
 */
#include "kit/input/layout_switch_ui.h"

#include "engine/core/game_object.h"
#include "engine/reflect/type_builder.h"
#include "kit/input/input_hub_controller.h"

namespace peel {

void LayoutSwitchUI::start() {
    // Runs before the hubs are subscribed below; a listener attached after this point misses the
    // opening call.
    OnTouchscreenInput.invoke();
    Ref<LayoutSwitchUI> self(this);
    for (InputHubController* hub : gameObject().getComponentsInChildren<InputHubController>()) {
        Ref<InputHubController> from(hub);
        // The listener holds references instead of raw pointers and tests both when called, so a
        // change arriving after the layout or the hub is gone does nothing.
        hub->OnInputModeChanged.addListener([self, from] {
            LayoutSwitchUI* layout = self.get();
            InputHubController* h = from.get();
            if (!layout || !h) return;
            switch (h->inputMode()) {
            case InputHubController::Mode::Gamepad:
                layout->OnGamepadInput.invoke();
                break;
            case InputHubController::Mode::Touchscreen:
                layout->OnTouchscreenInput.invoke();
                break;
            // None shares this branch, so a hub that reports no device shows the keyboard and
            // mouse controls.
            case InputHubController::Mode::Keyboard:
            case InputHubController::Mode::Mouse:
            case InputHubController::Mode::None:
                layout->OnKeyboardMouseInput.invoke();
                break;
            }
        });
    }
}

PEEL_REFLECT(LayoutSwitchUI, "LayoutSwitchUI") {
    type.doc("At the root of a layout: turns the hubs' device changes into three events, so the layout can "
             "show the controls and prompts that fit the device in use.");
    using L = LayoutSwitchUI;
    type.base<Component>()
        .field("OnKeyboardMouseInput", &L::OnKeyboardMouseInput)
        .doc("A hub switched to keyboard or mouse.")
        .field("OnGamepadInput", &L::OnGamepadInput)
        .doc("A hub switched to gamepad.")
        .field("OnTouchscreenInput", &L::OnTouchscreenInput)
        .doc("A hub switched to touchscreen; also invoked once at the first frame.");
}

} // namespace peel
