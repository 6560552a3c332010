/*
 * Exposes the object's own active flag as a readable and writable property, passing a write on
 * only when it changes the flag.
 */
#include "kit/behaviours/object_active_controller.h"

#include "engine/core/game_object.h"
#include "engine/reflect/type_builder.h"

namespace peel {

bool ObjectActiveController::Active() const {
    return gameObject().activeSelf();
}

void ObjectActiveController::setActive(bool value) {
    // The comparison uses the object's own flag, as Active() does. Setting true on an object that
    // is hidden only by an inactive parent therefore does nothing, and the object stays hidden
    // until the parent is active.
    if (value != gameObject().activeSelf()) gameObject().setActive(value);
}

PEEL_REFLECT(ObjectActiveController, "ObjectActiveController") {
    type.doc("The object's own active flag as a property an event list can set.");
    type.base<Component>()
        .property("Active", &ObjectActiveController::Active, &ObjectActiveController::setActive)
        .doc("The object's own active flag (not whether it is active in the hierarchy).");
}

} // namespace peel
