#pragma once
#include "engine/core/component.h"
#include "engine/reflect/event_list.h"

namespace peel {

// At the root of a layout: turns the hubs' device changes into three events,
// so the layout can show the controls and prompts that fit the device in
// use. It starts on the touchscreen: OnTouchscreenInput runs once at the
// first frame, on a desktop too. Every hub reports for itself.
class LayoutSwitchUI : public Component {
public:
    EventList<> OnKeyboardMouseInput;
    EventList<> OnGamepadInput;
    EventList<> OnTouchscreenInput;

    void start() override;
};

} // namespace peel
