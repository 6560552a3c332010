/*
 * Passes destruction requests on to the scene after working out what a reflected Value holds. An
 * asset is tried first, then an object pointer is narrowed by dynamic_cast; a null or unmatched
 * value has no effect.
 */
#include "kit/behaviours/object_destroy_controller.h"

#include <vector>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/scene.h"
#include "engine/core/transform.h"
#include "engine/reflect/type_builder.h"

namespace peel {

void ObjectDestroyController::Destroy(Value object) {
    // An asset comes as a shared_ptr inside the Value, not as an Object pointer, so it needs its
    // own test. An empty shared_ptr also ends here.
    if (auto* asset = object.as<std::shared_ptr<Asset>>()) {
        if (*asset) scene().destroy(*asset);
        return;
    }
    Object* target = object.object();
    if (!target) return;
    if (dynamic_cast<Transform*>(target)) {
        logWarning(cat("ObjectDestroyController on '", gameObject().name(),
                       "': a Transform is not destroyed on its own; pass its object"));
    } else if (auto* go = dynamic_cast<GameObject*>(target)) {
        scene().destroy(*go);
    } else if (auto* component = dynamic_cast<Component*>(target)) {
        scene().destroy(*component);
    }
}

void ObjectDestroyController::DestroyChildren() {
    // The children are gathered first, so no destroy call runs while the transform's own child
    // list is being walked.
    std::vector<GameObject*> children;
    for (Transform* child : transform().children())
        children.push_back(&child->gameObject());
    for (GameObject* child : children)
        scene().destroy(*child);
}

PEEL_REFLECT(ObjectDestroyController, "ObjectDestroyController") {
    type.doc("Destruction as operations an event list can call. Both take effect at the end of the frame.");
    type.base<Component>()
        .operation("Destroy", &ObjectDestroyController::Destroy)
        .doc("Destroys the object, component or asset given, at the end of the frame.")
        .operation("DestroyChildren", &ObjectDestroyController::DestroyChildren)
        .doc("Destroys every direct child of this object, at the end of the frame.");
}

} // namespace peel
