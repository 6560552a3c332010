/*
 * Shared behaviour of the colliders: material instances, world-space queries and registration with
 * the physics world. Queries go through a frame that has the object's position and rotation but no
 * scale, and the derived shape receives the scale separately. onEnable finds the world that
 * raycast and the later notifications use.
 */
#include "engine/physics/collider.h"

#include <algorithm>

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigidbody.h"
#include "engine/reflect/type_builder.h"

namespace peel {

std::shared_ptr<PhysicMaterial> Collider::material() {
    // The instance is remade when sharedMaterial points to another material than the one it was
    // made from.
    if (!instance_ || instanceSource_ != sharedMaterial.get()) {
        if (sharedMaterial)
            instance_ = PhysicMaterial::instanceOf(*sharedMaterial);
        else
            instance_ = PhysicMaterial::instanceOf(PhysicMaterial("Default"));
        instanceSource_ = sharedMaterial.get();
    }
    return instance_;
}

void Collider::setMaterial(std::shared_ptr<PhysicMaterial> m) {
    instance_ = std::move(m);
    // Recording the current shared material makes material() keep the instance set here until
    // sharedMaterial is changed.
    instanceSource_ = sharedMaterial.get();
}

Rigidbody* Collider::attachedRigidbody() const {
    // The walk starts at the collider's own object, so a body there wins over one further up.
    for (const Transform* t = &transform(); t; t = t->parent())
        if (Rigidbody* b = t->gameObject().getComponent<Rigidbody>()) return b;
    return nullptr;
}

Vec3 Collider::worldCenter() const {
    return transform().transformPoint(center);
}

Vec3 Collider::closestPoint(const Vec3& position) const {
    const Transform& t = transform();
    // Scale goes to the shape and not to the point: dividing the point by an uneven scale would
    // distort distances and pick a wrong nearest point.
    Vec3 scale = glm::abs(t.lossyScale());
    Quat rot = t.rotation();
    // The collider's frame without scale: origin at the object, axes its rotation.
    Vec3 local = glm::inverse(rot) * (position - t.position());
    return t.position() + rot * closestPointLocal(local, scale);
}

Bounds Collider::bounds() const {
    const Transform& t = transform();
    Bounds local = localBounds(glm::abs(t.lossyScale()));
    // Unit scale, because localBounds has already applied it.
    Mat4 m = math::trs(t.position(), t.rotation(), Vec3(1));
    return local.transformed(m);
}

bool Collider::raycast(const Vec3& origin, const Vec3& direction, RaycastHit& hit, float maxDistance) const {
    // Cleared first, so a miss leaves no earlier result in hit.
    hit = RaycastHit{};
    if (!world_) return false;
    return world_->raycastCollider(*this, origin, direction, hit, maxDistance);
}

void Collider::onEnable() {
    world_ = physicsWorldOf(engine());
    if (world_) world_->addCollider(*this);
}

void Collider::onDisable() {
    if (world_) world_->removeCollider(*this);
}

void Collider::onTransformParentChanged() {
    // A new parent can change which body attachedRigidbody finds, and with it the compound shape
    // this collider belongs to.
    if (world_) world_->structureChanged();
}

PEEL_REFLECT(Collider, "Collider") {
    type.doc("Base of the colliders. A collider without a rigid body in its parent chain is static; the "
             "colliders under one body form that body's compound shape.");
    type.base<Component>()
        .field("isTrigger", &Collider::isTrigger)
        .doc("Report overlaps instead of colliding.")
        .field("material", &Collider::sharedMaterial)
        .doc("The collider's physic material: its friction and bounciness.")
        .property("attachedRigidbody",
                  [](const Collider& c) { return Ref<Rigidbody>(c.attachedRigidbody()); })
        .doc("The rigid body this collider moves with: the nearest in its parent chain.")
        .abstract();
}

} // namespace peel
