/*
 * Copies the pressed state of a hub's current input into an animator parameter on every update.
 * The animator is looked up once in start() on the same object.
 */
#include "kit/input/input_button_animator.h"

#include "engine/core/game_object.h"
#include "engine/reflect/type_builder.h"

namespace peel {

void InputButtonAnimator::start() {
    animator = Ref<Animator>(gameObject().getComponent<Animator>());
}

void InputButtonAnimator::update() {
    InputHubController* h = hub.get();
    Animator* a = animator.get();
    // A hub without a current input leaves the bool at its last value; it is not reset to false.
    if (!h || !a || !h->Input) return;
    a->setBool("IsPressed", h->Input->isPressed());
}

PEEL_REFLECT(InputButtonAnimator, "InputButtonAnimator") {
    type.doc("Drives the animator's bool \"IsPressed\" from a hub's active input, so a drawn button follows "
             "whichever device presses it.");
    type.base<Component>()
        .field("hub", &InputButtonAnimator::hub)
        .doc("The hub whose active device's pressed state drives the animator's \"IsPressed\".");
}

} // namespace peel
