/*
 * Carries touching bodies along by making them children of its own transform. Attach records which
 * transform it moved for which collider, and Detach uses that pair to undo the parenting.
 */
#include "kit/behaviours/object_snap_physics.h"

#include <algorithm>

#include "engine/core/game_object.h"
#include "engine/core/transform.h"
#include "engine/physics/rigidbody.h"
#include "engine/reflect/type_builder.h"

namespace peel {

void ObjectSnapPhysics::Attach(CollisionRecord record) {
    Collider* c = ObjectCollisionPhysics::otherColliderOf(record);
    if (!c) return;
    // A collider already listed is not attached twice.
    for (auto& [k, t] : children)
        if (k.id() == c->id()) return;
    auto bodies = c->gameObject().getComponentsInParent<Rigidbody>();
    if (bodies.empty()) return;
    // The last entry is taken as the outermost body, which relies on the search listing parents
    // from the inside out.
    Transform& outer = bodies.back()->transform();
    children.emplace_back(Ref<Collider>(c), Ref<Transform>(outer));
    outer.setParent(&transform(), true);
}

void ObjectSnapPhysics::Detach(CollisionRecord record) {
    ObjectId other = ObjectCollisionPhysics::otherIdOf(record);
    // Matching by id needs no live collider pointer.
    auto it = std::find_if(children.begin(), children.end(), [&](auto& p) { return p.first.id() == other; });
    if (it == children.end()) return;
    Transform* t = it->second.get();
    // A body that something else has reparented since stays where it is; only its entry is
    // removed.
    if (t && t->parent() == &transform()) t->setParent(transform().parent(), true);
    children.erase(it);
}

PEEL_REFLECT(ObjectSnapPhysics, "ObjectSnapPhysics") {
    type.doc("Parents touching bodies to itself (Attach) and lets them go (Detach).");
    type.base<Component>()
        .operation("Attach", &ObjectSnapPhysics::Attach)
        .doc("Parents the outermost body of the touched collider (from the contact record) to this object, "
             "keeping its world pose.")
        .operation("Detach", &ObjectSnapPhysics::Detach)
        .doc("Lets a body attached for that collider go: it moves up to this object's parent, keeping its "
             "world pose.");
}

} // namespace peel
