// Health and the responders wired to the collision sensors.
#include <algorithm>

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigidbody.h"
#include "engine/reflect/type_builder.h"
#include "kit/behaviours/collision_health_controller.h"
#include "kit/behaviours/collision_material_controller.h"
#include "kit/behaviours/object_health_controller.h"
#include "kit/behaviours/object_impulse_physics.h"
#include "kit/behaviours/object_snap_physics.h"
#include "kit/foundations/inspector_attributes.h"

namespace peel {

// Clamps the request, announces the change and then stores it. With health 30, a request for -20
// becomes 0 and fires OnHealthChanged(30, 0), OnDeath and OnHealthDecreased in that order.
void ObjectHealthController::setHealth(float value) {
    float v = std::clamp(value, 0.0f, maxHealth);
    // Compares the clamped value, so healing at full health or damage at zero fires nothing.
    if (v == health) return;
    float previous = health;
    OnHealthChanged.Invoke(previous, v);
    if (v > previous) {
        // Leaving zero is what counts as a resurrection, and it is announced ahead of the general
        // increase event.
        if (previous == 0) OnResurrect.Invoke();
        OnHealthIncreased.Invoke();
    } else {
        if (v == 0) OnDeath.Invoke();
        OnHealthDecreased.Invoke();
    }
    health = v;
}

// Negative maximums become 0. Lowering the maximum from 100 to 40 with health 70 fires
// OnMaxHealthChanged(100, 40) and then pulls health down to 40 through setHealth, with its usual
// events. Raising it leaves health where it was.
void ObjectHealthController::setMaxHealth(float value) {
    float v = std::max(value, 0.0f);
    if (v == maxHealth) return;
    OnMaxHealthChanged.Invoke(maxHealth, v);
    // Stored before setHealth runs, so listeners to the health events that follow already read the
    // new maximum.
    maxHealth = v;
    setHealth(std::clamp(health, 0.0f, v));
}

namespace {
ObjectHealthController* healthOf(const Collider* c) {
    return c ? c->gameObject().getComponentInParent<ObjectHealthController>() : nullptr;
}
// A missing record gives a default id, which lets callers compare ids without a null check of
// their own.
ObjectId otherOf(const ObjectCollisionPhysics::CollisionRecord& r) {
    return r ? r->OtherCollider.id() : ObjectId{};
}
} // namespace

// Applies the delta once. A collider matching the cached id reuses the cached controller; another
// one is looked up through its parents and becomes the new cache entry when a controller is found.
void CollisionHealthController::SetHealth(CollisionRecord record) {
    ObjectId other = otherOf(record);
    ObjectHealthController* target = nullptr;
    if (other == cachedCollider.id()) {
        // The cached controller may have been destroyed since, in which case this is null and the
        // check before setHealth skips the change.
        target = cachedController.get();
    } else {
        Collider* c = record ? record->OtherCollider.get() : nullptr;
        target = healthOf(c);
        if (!target) return;
        cachedController = Ref<ObjectHealthController>(target);
        cachedCollider = Ref<Collider>(c);
    }
    if (target) target->setHealth(target->Health() + HealthDelta);
}

// Starts continuous change for a collider. A repeated report of a listed collider is ignored, so
// its delta isn't applied twice per step.
void CollisionHealthController::AddCollision(CollisionRecord record) {
    ObjectId other = otherOf(record);
    for (auto& [c, h] : healthControllers)
        if (c.id() == other) return;
    Collider* c = record ? record->OtherCollider.get() : nullptr;
    ObjectHealthController* target = healthOf(c);
    // Colliders without a health controller stay off the list, and a later RemoveCollision for
    // them finds nothing to erase.
    if (!target) return;
    healthControllers.emplace_back(Ref<Collider>(c), Ref<ObjectHealthController>(target));
}

// Matches by id rather than by pointer, so an entry can be dropped even after its collider is
// gone.
void CollisionHealthController::RemoveCollision(CollisionRecord record) {
    ObjectId other = otherOf(record);
    auto it = std::find_if(healthControllers.begin(), healthControllers.end(),
                           [&](auto& p) { return p.first.id() == other; });
    if (it != healthControllers.end()) healthControllers.erase(it);
}

void CollisionHealthController::fixedUpdate() {
    float scale = engine().time().timeScale;
    // setHealth can reach listeners that change healthControllers, so the loop walks a copy. A
    // touch removed by a listener during this step can still receive its delta once.
    auto snapshot = healthControllers;
    for (auto& [c, h] : snapshot)
        if (ObjectHealthController* target = h.get())
            target->setHealth(target->Health() + HealthDelta * scale);
}

// Rebuilds the index from scratch, so running it again picks up renamed or reordered events. For
// duplicate names the lowest index wins.
void CollisionMaterialController::awake() {
    eventMap.clear();
    for (size_t i = 0; i < MaterialEvents.size(); ++i)
        eventMap.emplace(MaterialEvents[i].name, i);
}

void CollisionMaterialController::UpdateMaterial(CollisionRecord record) {
    Collider* c = record ? record->OtherCollider.get() : nullptr;
    if (!c) return;
    std::string name = c->material()->name;
    // Material instances carry a suffix that the designer's names lack. Cutting it lets "Wood
    // (Instance)" and "Wood" find the same event.
    if (name.size() >= instanceSuffix.size() &&
        name.compare(name.size() - instanceSuffix.size(), instanceSuffix.size(), instanceSuffix) == 0)
        name.resize(name.size() - instanceSuffix.size());
    setMaterial(name);
}

void CollisionMaterialController::setMaterial(const std::string& name) {
    // Without InvokeEveryCollision, consecutive reports of one material count as a single change.
    if (!InvokeEveryCollision && name == material) return;
    auto it = eventMap.find(name);
    // The index was built in awake, and the public MaterialEvents list may have shrunk since,
    // hence the bounds check.
    if (it != eventMap.end() && it->second < MaterialEvents.size())
        MaterialEvents[it->second].OnCollide.Invoke();
    // Assigned after the event, so a listener reading Material() still gets the previous name.
    material = name;
}

// Replaces the velocity of the entering body instead of adding to it. Direction is local to this
// object and is normalized, so Power alone sets the speed: with no rotation, Direction (0, 0, 5)
// and Power 3 give (0, 0, 3).
void ObjectImpulsePhysics::onTriggerEnter(Collider& other) {
    Rigidbody* body = other.attachedRigidbody();
    if (!body) return;
    // Normalizing a vector of zero length would divide by zero. A near-zero Direction yields a
    // zero vector instead, which stops the body.
    Vec3 d = glm::length(Direction) <= 1e-5f ? Vec3(0) : glm::normalize(Direction);
    body->setVelocity(transform().rotation() * d * Power);
}

// Makes the touched body a child of this object so that it follows along. Entries are kept per
// collider, and a collider without a Rigidbody among the searched objects is ignored.
void ObjectSnapPhysics::Attach(CollisionRecord record) {
    Collider* c = record ? record->OtherCollider.get() : nullptr;
    if (!c) return;
    for (auto& [k, t] : children)
        if (k.id() == c->id()) return;
    auto bodies = c->gameObject().getComponentsInParent<Rigidbody>();
    if (bodies.empty()) return;
    // Takes the last body of the parent search, so when bodies are nested the parent holding the
    // others is moved and not just the touched part.
    Transform& outer = bodies.back()->transform();
    children.emplace_back(Ref<Collider>(c), Ref<Transform>(outer));
    outer.setParent(&transform(), true);
}

// Undoes Attach for one collider. The body moves to this object's own parent, not to the parent it
// had before attaching.
void ObjectSnapPhysics::Detach(CollisionRecord record) {
    ObjectId other = otherOf(record);
    auto it = std::find_if(children.begin(), children.end(), [&](auto& p) { return p.first.id() == other; });
    if (it == children.end()) return;
    Transform* t = it->second.get();
    // Reparents only a body that still hangs directly under this object, leaving alone one that
    // was moved elsewhere meanwhile. With two colliders of one body attached, the first Detach
    // releases it and the second just drops its entry.
    if (t && t->parent() == &transform()) t->setParent(transform().parent(), true);
    children.erase(it);
}

PEEL_REFLECT(ObjectHealthController, "ObjectHealthController") {
    using H = ObjectHealthController;
    // The stored entries bind the raw members, while the Health and MaxHealth properties go
    // through the setters, so writes by property are clamped and announced.
    type.base<Component>()
        .stored("health", &H::health, ReadOnlyField(true), HeaderAttribute("General"))
        .stored("maxHealth", &H::maxHealth, ReadOnlyField(true))
        .field("OnHealthChanged", &H::OnHealthChanged, HeaderAttribute("Events"))
        .field("OnHealthIncreased", &H::OnHealthIncreased)
        .field("OnHealthDecreased", &H::OnHealthDecreased)
        .field("OnDeath", &H::OnDeath)
        .field("OnResurrect", &H::OnResurrect)
        .field("OnMaxHealthChanged", &H::OnMaxHealthChanged)
        .property("Health", &H::Health, &H::setHealth)
        .property("MaxHealth", &H::MaxHealth, &H::setMaxHealth)
        .property("NormalizedHealth", &H::NormalizedHealth)
        .operation("SetFullHealth", &H::SetFullHealth);
}

PEEL_REFLECT(CollisionHealthController, "CollisionHealthController") {
    type.base<Component>()
        .field("HealthDelta", &CollisionHealthController::HealthDelta)
        .operation("SetHealth", &CollisionHealthController::SetHealth)
        .operation("AddCollision", &CollisionHealthController::AddCollision)
        .operation("RemoveCollision", &CollisionHealthController::RemoveCollision);
}

PEEL_REFLECT(CollisionMaterialController::MaterialEvent, "CollisionMaterialController.MaterialEvent") {
    type.field("name", &CollisionMaterialController::MaterialEvent::name)
        .field("OnCollide", &CollisionMaterialController::MaterialEvent::OnCollide);
}

PEEL_REFLECT(CollisionMaterialController, "CollisionMaterialController") {
    using C = CollisionMaterialController;
    // Material is exposed without a setter; the name changes through UpdateMaterial.
    type.base<Component>()
        .stored("material", &C::material, ReadOnlyField(false))
        .field("InvokeEveryCollision", &C::InvokeEveryCollision)
        .field("MaterialEvents", &C::MaterialEvents)
        .property("Material", &C::Material)
        .operation("UpdateMaterial", &C::UpdateMaterial);
}

PEEL_REFLECT(ObjectImpulsePhysics, "ObjectImpulsePhysics") {
    type.base<Component>()
        .field("Direction", &ObjectImpulsePhysics::Direction)
        .field("Power", &ObjectImpulsePhysics::Power);
}

PEEL_REFLECT(ObjectSnapPhysics, "ObjectSnapPhysics") {
    type.base<Component>()
        .operation("Attach", &ObjectSnapPhysics::Attach)
        .operation("Detach", &ObjectSnapPhysics::Detach);
}

} // namespace peel
