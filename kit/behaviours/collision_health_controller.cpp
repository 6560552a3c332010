/*
 * Turns touch records into health changes on the touched object. A single hit goes through
 * SetHealth, which remembers the last collider and its controller to spare repeated lookups. A
 * lasting touch is entered in a list by AddCollision, applied by fixedUpdate and taken out by
 * RemoveCollision. Colliders are matched by id throughout, so a touch can be ended even when its
 * collider is gone.
 */
#include "kit/behaviours/collision_health_controller.h"

#include <algorithm>

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/reflect/type_builder.h"
#include "kit/behaviours/object_health_controller.h"

namespace peel {

namespace {
// The search covers the parents too, so a collider on a child part affects the health controller
// of the whole object.
ObjectHealthController* healthOf(const Collider* c) {
    return c ? c->gameObject().getComponentInParent<ObjectHealthController>() : nullptr;
}
} // namespace

void CollisionHealthController::SetHealth(CollisionRecord record) {
    ObjectId other = ObjectCollisionPhysics::otherIdOf(record);
    ObjectHealthController* target = nullptr;
    // A repeated hit on the same collider skips the parent search. The cached reference is still
    // resolved each time, so a controller destroyed in the meantime gives null and the hit does
    // nothing.
    if (other == cachedCollider.id()) {
        target = cachedController.get();
    } else {
        Collider* c = ObjectCollisionPhysics::otherColliderOf(record);
        target = healthOf(c);
        // Returning here leaves the cache on the last collider that did have a controller, so a
        // touch with plain scenery does not evict it.
        if (!target) return;
        cachedController = Ref<ObjectHealthController>(target);
        cachedCollider = Ref<Collider>(c);
    }
    if (target) target->setHealth(target->Health() + HealthDelta);
}

void CollisionHealthController::AddCollision(CollisionRecord record) {
    ObjectId other = ObjectCollisionPhysics::otherIdOf(record);
    // One entry per collider: a repeated begin must not double the rate. Two colliders under the
    // same controller are two entries, though, so with HealthDelta -2 that object loses 4 per step
    // at normal time scale.
    for (auto& [c, h] : healthControllers)
        if (c.id() == other) return;
    Collider* c = ObjectCollisionPhysics::otherColliderOf(record);
    ObjectHealthController* target = healthOf(c);
    if (!target) return;
    healthControllers.emplace_back(Ref<Collider>(c), Ref<ObjectHealthController>(target));
}

void CollisionHealthController::RemoveCollision(CollisionRecord record) {
    ObjectId other = ObjectCollisionPhysics::otherIdOf(record);
    auto it = std::find_if(healthControllers.begin(), healthControllers.end(),
                           [&](auto& p) { return p.first.id() == other; });
    // A touch that was never listed, for example with an object without health, ends here without
    // effect.
    if (it != healthControllers.end()) healthControllers.erase(it);
}

void CollisionHealthController::fixedUpdate() {
    float scale = engine().time().timeScale;
    // Iterates over a copy, because a health change may run listeners that add or remove touches,
    // which would invalidate iterators into the list itself.
    auto snapshot = healthControllers;
    for (auto& [c, h] : snapshot)
        if (ObjectHealthController* target = h.get())
            target->setHealth(target->Health() + HealthDelta * scale);
}

PEEL_REFLECT(CollisionHealthController, "CollisionHealthController") {
    type.doc("Changes the health of what it touches: once per begin event (SetHealth), or every fixed step "
             "while a touch lasts (AddCollision to RemoveCollision).");
    type.base<Component>()
        .field("HealthDelta", &CollisionHealthController::HealthDelta)
        .doc("Health added to the touched object's health controller per call or per fixed step (negative "
             "damages); 0 does nothing.")
        .needsValue()
        .operation("SetHealth", &CollisionHealthController::SetHealth)
        .doc("Adds HealthDelta once to the health of the object the contact record names.")
        .operation("AddCollision", &CollisionHealthController::AddCollision)
        .doc("Starts adding HealthDelta every fixed step to the touched object, until RemoveCollision.")
        .operation("RemoveCollision", &CollisionHealthController::RemoveCollision)
        .doc("Stops the per-step change started by AddCollision for that touch.");
}

} // namespace peel
