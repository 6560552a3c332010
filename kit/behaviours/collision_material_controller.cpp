/*
 * Maps the surface material of a touched collider to a designer's event. Awake indexes the event
 * list by name; UpdateMaterial then gets the plain material name from a touch record and passes it
 * to setMaterial, which decides whether to fire and remembers the name. That remembered name is
 * what makes a run of touches on the same surface fire once, unless every report is to fire.
 */
#include "kit/behaviours/collision_material_controller.h"

#include "engine/reflect/type_builder.h"
#include "kit/foundations/inspector_attributes.h"

namespace peel {

void CollisionMaterialController::awake() {
    eventMap.clear();
    // The map stores positions, not pointers, so it survives a reallocation of the list. With
    // duplicate names the first entry wins, since emplace does not overwrite. Entries added or
    // renamed later are not found until the map is built again.
    for (size_t i = 0; i < MaterialEvents.size(); ++i)
        eventMap.emplace(MaterialEvents[i].name, i);
}

void CollisionMaterialController::UpdateMaterial(CollisionRecord record) {
    Collider* c = ObjectCollisionPhysics::otherColliderOf(record);
    // No record, or a collider that is gone, leaves the remembered material as it was.
    if (!c) return;
    std::string name = c->material()->name;
    // An instanced material carries a suffix that designers do not type: "Ice (Instance)" has 14
    // characters, the suffix 11, so the name is cut to "Ice". The size check comes first because
    // the subtraction would wrap around for shorter names.
    if (name.size() >= instanceSuffix.size() &&
        name.compare(name.size() - instanceSuffix.size(), instanceSuffix.size(), instanceSuffix) == 0)
        name.resize(name.size() - instanceSuffix.size());
    setMaterial(name);
}

void CollisionMaterialController::setMaterial(const std::string& name) {
    if (!InvokeEveryCollision && name == material) return;
    auto it = eventMap.find(name);
    // The bounds check covers a list that was shortened after awake.
    if (it != eventMap.end() && it->second < MaterialEvents.size())
        MaterialEvents[it->second].OnCollide.Invoke();
    // Names without an event are remembered too: Ice, then an unlisted Wood, then Ice again fires
    // the Ice event twice. The assignment follows the event, so a listener reading Material during
    // it still sees the previous surface.
    material = name;
}

PEEL_REFLECT(CollisionMaterialController::MaterialEvent, "CollisionMaterialController.MaterialEvent") {
    type.doc("The reaction to one surface material.");
    type.field("name", &CollisionMaterialController::MaterialEvent::name)
        .doc("The physic material name this entry reacts to.")
        .field("OnCollide", &CollisionMaterialController::MaterialEvent::OnCollide)
        .doc("Invoked when a touch with that material is reported.");
}

PEEL_REFLECT(CollisionMaterialController, "CollisionMaterialController") {
    type.doc("Fires a designer-defined event when the touched collider's surface material changes (or on "
             "every report, with InvokeEveryCollision).");
    using C = CollisionMaterialController;
    type.base<Component>()
        .stored("material", &C::material, ReadOnlyField(false))
        .doc("Name of the surface material last reported; read through the property Material (public get, "
             "private set).")
        .field("InvokeEveryCollision", &C::InvokeEveryCollision)
        .doc("When true, the material's event fires on every report, not only when the name changes.")
        .field("MaterialEvents", &C::MaterialEvents)
        .doc("Designer-defined events by material name.")
        .property("Material", &C::Material)
        .doc("Name of the surface material last reported (read only from outside).")
        .operation("UpdateMaterial", &C::UpdateMaterial)
        .doc("Reads the touched collider's surface material from the contact record and fires its event when "
             "it changed (or always, with InvokeEveryCollision).");
}

} // namespace peel
