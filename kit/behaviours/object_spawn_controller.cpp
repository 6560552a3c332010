/*
 * Passes the template and this object's transform to the scene, which makes the clone; a reference
 * that yields null does nothing, so an event may call this with no template set.
 */
#include "kit/behaviours/object_spawn_controller.h"

#include "engine/core/game_object.h"
#include "engine/core/scene.h"
#include "engine/reflect/type_builder.h"

namespace peel {

void ObjectSpawnController::Instantiate(Ref<GameObject> original) {
    if (GameObject* o = original.get()) scene().instantiate(*o, &transform());
}

PEEL_REFLECT(ObjectSpawnController, "ObjectSpawnController") {
    type.doc("Clones a template object as a child of its own object.");
    type.base<Component>()
        .operation("Instantiate", &ObjectSpawnController::Instantiate)
        .doc("Clones the template under this object, keeping the template's local placement.");
}

} // namespace peel
