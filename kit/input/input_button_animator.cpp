/*
 * Finds the animator on its own object once at start, then copies the pressed state of the hub's
 * current record into it every frame, unless hub, animator or record is absent.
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
    if (!h || !a || !h->Input) return;
    a->setBool("IsPressed", h->Input->isPressed());
}

PEEL_REFLECT(InputButtonAnimator, "InputButtonAnimator") {
    type.base<Component>().field("hub", &InputButtonAnimator::hub);
}

} // namespace peel
