/*
 * Registers a component without data; ObjectTeleportableController only looks for its presence on
 * the object of a trigger it enters.
 */
#include "kit/behaviours/object_teleport_controller.h"

#include "engine/reflect/type_builder.h"

namespace peel {

PEEL_REFLECT(ObjectTeleportController, "ObjectTeleportController") {
    type.doc("Marks a trigger volume as a teleport point: an ObjectTeleportableController that enters it "
             "remembers this object as its destination (ActiveTeleport mode).");
    type.base<Component>();
}

} // namespace peel
