/*
 * Turns pointer events on this object into the pressed state of an input record. start() adds the
 * event receiver; pointer-down sets the record at once, while pointer-up starts a routine that
 * clears it later.
 */
#include "kit/input/touchscreen_button_controller.h"

#include "engine/core/game_object.h"
#include "engine/reflect/type_builder.h"
#include "engine/ui/pointer_event_receiver.h"

namespace peel {

void TouchscreenButtonController::start() {
    button = Ref<Button>(gameObject().getComponent<Button>());
    auto& receiver = gameObject().addComponent<PointerEventReceiver>();
    Ref<TouchscreenButtonController> self(this); // the receiver may outlive this component
    receiver.addEntry(PointerEventType::PointerDown, [self] {
        if (self) self->record().setIsPressed(true);
    });
    receiver.addEntry(PointerEventType::PointerUp, [self] {
        if (self) self->startRoutine(self->ReleaseButton());
    });
}

// Runs as a routine because the release has to wait: clearing the record directly on pointer-up
// would erase a press made in the same frame before a reader could see it.
Routine TouchscreenButtonController::ReleaseButton() {
    co_await NextFrame{};
    record().setIsPressed(false);
}

PEEL_REFLECT(TouchscreenButtonController, "TouchscreenButtonController") {
    type.doc("An on-screen button: pressed from the pointer-down on its UI button until the frame after the "
             "pointer-up, so a tap within one frame still reads as one frame pressed.");
    type.base<InputComponentController>();
}

} // namespace peel
