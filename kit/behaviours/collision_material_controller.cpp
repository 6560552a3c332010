/*
 * Turns a touched collider's material name into an event. awake indexes MaterialEvents by name,
 * UpdateMaterial strips the instance suffix from the reported name, and setMaterial looks up the
 * result, fires the match and remembers the name for the next comparison.
 */
#include "kit/behaviours/collision_material_controller.h"

#include "engine/reflect/type_builder.h"
#include "kit/foundations/inspector_attributes.h"

namespace peel {

void CollisionMaterialController::awake() {
    eventMap.clear();
    // emplace keeps the first entry when two events share a name. Names edited after awake aren't
    // indexed until it runs again.
    for (size_t i = 0; i < MaterialEvents.size(); ++i)
        eventMap.emplace(MaterialEvents[i].name, i);
}

void CollisionMaterialController::UpdateMaterial(CollisionRecord record) {
    Collider* c = ObjectCollisionPhysics::otherColliderOf(record);
    if (!c) return;
    std::string name = c->material()->name;
    // The size test keeps the subtraction from wrapping on short names. "Ice (Instance)" has 14
    // characters, loses 11 and becomes "Ice".
    if (name.size() >= instanceSuffix.size() &&
        name.compare(name.size() - instanceSuffix.size(), instanceSuffix.size(), instanceSuffix) == 0)
        name.resize(name.size() - instanceSuffix.size());
    setMaterial(name);
}

void CollisionMaterialController::setMaterial(const std::string& name) {
    if (!InvokeEveryCollision && name == material) return;
    auto it = eventMap.find(name);
    if (it != eventMap.end() && it->second < MaterialEvents.size())
        MaterialEvents[it->second].OnCollide.Invoke();
    // Stored even when no event matches, so passing over an unlisted material and back fires the
    // first one's event again.
    material = name;
}

PEEL_REFLECT(CollisionMaterialController::MaterialEvent, "CollisionMaterialController.MaterialEvent") {
    type.field("name", &CollisionMaterialController::MaterialEvent::name)
        .field("OnCollide", &CollisionMaterialController::MaterialEvent::OnCollide);
}

PEEL_REFLECT(CollisionMaterialController, "CollisionMaterialController") {
    using C = CollisionMaterialController;
    type.base<Component>()
        .stored("material", &C::material, ReadOnlyField(false))
        .field("InvokeEveryCollision", &C::InvokeEveryCollision)
        .field("MaterialEvents", &C::MaterialEvents)
        .property("Material", &C::Material)
        .operation("UpdateMaterial", &C::UpdateMaterial);
}

} // namespace peel
