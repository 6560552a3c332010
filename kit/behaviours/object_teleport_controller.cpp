/*
 * Registers the marker component for reflection; it adds no fields or operations.
 */
#include "kit/behaviours/object_teleport_controller.h"

#include "engine/reflect/type_builder.h"

namespace peel {

PEEL_REFLECT(ObjectTeleportController, "ObjectTeleportController") {
    type.base<Component>();
}

} // namespace peel
