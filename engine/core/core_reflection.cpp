// Registry entries of the engine's own object and value types, so that scene
// files, event wiring and the parameter linker reach them by name.
#include <glm/gtx/norm.hpp>

#include "engine/core/game_object.h"
#include "engine/core/scene.h"
#include "engine/reflect/type_builder.h"

namespace peel {

// The root of the base chains below: Component and GameObject name it through base<Object>(), and
// Transform reaches it by way of Component. It registers no members of its own.
PEEL_REFLECT(Object, "Object") {
    type.doc("Base of everything a reference can name: scene objects, components and assets.");
}

// The gameObject property needs an attached component: Component::gameObject() dereferences a
// pointer that is null until the component has an object. It has a getter alone, like transform,
// so an attachment can be read by name but not changed.
PEEL_REFLECT(Component, "Component") {
    type.doc("Base of everything attached to a scene object.");
    // Each .doc in the chain describes the entry just before it, so a new entry goes after its
    // predecessor's .doc; put between the two, it would take the wrong text. "enabled" and
    // "SetEnabled" both end in Component::setEnabled, one as a value to assign, the other as a
    // call.
    type.abstract()
        .base<Object>()
        .property("enabled", &Component::enabled, &Component::setEnabled)
        .doc("Whether the component runs its hooks; off, it is skipped.")
        .property("gameObject", [](const Component& c) { return Ref<GameObject>(c.gameObject()); })
        .doc("The scene object it is attached to.")
        .property("transform", [](const Component& c) { return Ref<Transform>(c.transform()); })
        .doc("The Transform of its scene object.")
        .property("isActiveAndEnabled", &Component::isActiveAndEnabled)
        .doc("Enabled and on an active object.")
        .operation("SetEnabled", &Component::setEnabled)
        .doc("Enables or disables the component.");
}

// Scene::instantiate does not copy a Transform through this entry: copyTree skips it among the
// components and sets the local position, rotation and scale by hand.
PEEL_REFLECT(Transform, "Transform") {
    type.doc("Position, rotation and scale of a scene object, and its place in the hierarchy.");
    // Several names are views of one state: localRotation and localEulerAngles are the same
    // rotation, so writing one changes what the other reads. lossyScale has no setter because a
    // rotated child under an unevenly scaled parent can be sheared, which three factors cannot
    // express. parent is also read-only here; re-parenting by name goes through GameObject's
    // "parent".
    type.base<Component>()
        .property("localPosition", &Transform::localPosition, &Transform::setLocalPosition)
        .doc("Position relative to the parent.")
        .property("localRotation", &Transform::localRotation, &Transform::setLocalRotation)
        .doc("Rotation relative to the parent.")
        .property("localScale", &Transform::localScale, &Transform::setLocalScale)
        .doc("Scale relative to the parent.")
        .property("localEulerAngles", &Transform::localEulerAngles, &Transform::setLocalEulerAngles)
        .doc("localRotation as angles about z, x, y, degrees.")
        .property("position", &Transform::position, &Transform::setPosition)
        .doc("World position.")
        .property("rotation", &Transform::rotation, &Transform::setRotation)
        .doc("World rotation.")
        .property("eulerAngles", &Transform::eulerAngles, &Transform::setEulerAngles)
        .doc("World rotation as angles about z, x, y, degrees.")
        .property("lossyScale", &Transform::lossyScale)
        .doc("The world scale (approximate under rotated parents).")
        .property("forward", &Transform::forward, &Transform::setForward)
        .doc("The object's forward axis (+z) in world space.")
        .property("right", &Transform::right, &Transform::setRight)
        .doc("The object's right axis (+x) in world space.")
        .property("up", &Transform::up, &Transform::setUp)
        .doc("The object's up axis (+y) in world space.")
        .property("childCount", &Transform::childCount)
        .doc("Number of children.")
        .property("parent", [](const Transform& t) { return Ref<Transform>(t.parent()); })
        .doc("The parent transform; none at the top.");
}

PEEL_REFLECT(GameObject, "GameObject") {
    type.doc("A scene object: a name, a tag, a layer, an active flag, a Transform and components.");
    // The name and tag lambdas return by value, so a reader holds its own string and a later
    // rename does not alter it. activeSelf can be true while activeInHierarchy is false, when a
    // parent is inactive; only the first can be set.
    type.base<Object>()
        .property(
            "name", [](const GameObject& g) { return g.name(); },
            [](GameObject& g, std::string n) { g.setName(std::move(n)); })
        .doc("The object's name, as paths and lookups name it.")
        .property(
            "tag", [](const GameObject& g) { return g.tag(); },
            [](GameObject& g, std::string t) { g.setTag(std::move(t)); })
        .doc("The object's tag (\"Untagged\" for none).")
        .property("layer", &GameObject::layer, &GameObject::setLayer, InspectorRange(0, 31))
        .doc("The physics and culling layer, 0 to 31.")
        .property("activeSelf", &GameObject::activeSelf, &GameObject::setActive)
        .doc("The object's own active flag.")
        .property("activeInHierarchy", &GameObject::activeInHierarchy)
        .doc("Active itself and under active parents.")
        .property("transform", [](const GameObject& g) { return Ref<Transform>(g.transform()); })
        .doc("The object's Transform.")
        // Setting it re-parents under that object keeping the world pose, so an event can hand an
        // object over.
        .property(
            "parent",
            [](const GameObject& g) {
                // Null for an object at the top of the hierarchy, hence the test before its object
                // is taken.
                Transform* p = g.transform().parent();
                return Ref<GameObject>(p ? &p->gameObject() : nullptr);
            },
            [](GameObject& g, Ref<GameObject> parent) {
                // An empty reference moves the object to the top. The true keeps the world pose,
                // so the local one is recomputed: an object at world x = 5 put under an unrotated,
                // unscaled parent at x = 2 ends with local x = 3.
                g.transform().setParent(parent ? &parent->transform() : nullptr, true);
            })
        .doc("The parent object, or none at the top.")
        .operation("SetActive", &GameObject::setActive)
        .doc("Sets the object's own active flag.");
}

PEEL_REFLECT(Vec2, "Vector2") {
    type.doc("A 2D vector.");
    // The components are stored fields; the two lengths are computed at each read and cannot be
    // set. For (3, 4), magnitude is 5 and sqrMagnitude 25, which orders lengths the same way
    // without a square root.
    type.field("x", &Vec2::x)
        .doc("The x component.")
        .field("y", &Vec2::y)
        .doc("The y component.")
        .property("magnitude", [](const Vec2& v) { return glm::length(v); })
        .doc("Length.")
        .property("sqrMagnitude", [](const Vec2& v) { return glm::dot(v, v); })
        .doc("Length squared.");
}

PEEL_REFLECT(Vec3, "Vector3") {
    type.doc("A 3D vector.");
    // normalized goes through normalizeSafe because a plain division by the length would give NaN
    // for the zero vector. (0, 3, 4) has length 5 and reads as (0, 0.6, 0.8); the stored vector is
    // not changed.
    type.field("x", &Vec3::x)
        .doc("The x component.")
        .field("y", &Vec3::y)
        .doc("The y component.")
        .field("z", &Vec3::z)
        .doc("The z component.")
        .property("magnitude", [](const Vec3& v) { return glm::length(v); })
        .doc("Length.")
        .property("sqrMagnitude", [](const Vec3& v) { return glm::length2(v); })
        .doc("Length squared.")
        .property("normalized", [](const Vec3& v) { return math::normalizeSafe(v); })
        .doc("The vector scaled to length 1 (zero stays zero).");
}

PEEL_REFLECT(Vec4, "Vector4") {
    type.doc("A 4D vector.");
    // Length counts all four components, w included: (1, 1, 1, 1) gives 2, not the 1.73 of its
    // first three.
    type.field("x", &Vec4::x)
        .doc("The x component.")
        .field("y", &Vec4::y)
        .doc("The y component.")
        .field("z", &Vec4::z)
        .doc("The z component.")
        .field("w", &Vec4::w)
        .doc("The w component.")
        .property("magnitude", [](const Vec4& v) { return glm::length(v); })
        .doc("Length.");
}

PEEL_REFLECT(Quat, "Quaternion") {
    type.doc("A rotation as x, y, z, w (scene files give it so, or as Euler angles in degrees).");
    // Each name is bound to its member by pointer, so the x, y, z, w order here does not depend on
    // how the type lays them out. eulerAngles is derived and read-only, and a turn of -90 degrees
    // about y reads as 270.
    type.field("x", &Quat::x)
        .doc("The x part.")
        .field("y", &Quat::y)
        .doc("The y part.")
        .field("z", &Quat::z)
        .doc("The z part.")
        .field("w", &Quat::w)
        .doc("The w part.")
        .property("eulerAngles", [](const Quat& q) { return math::eulerAngles(q); })
        .doc("The rotation as angles about z, x, y, degrees 0 to 360.");
}

PEEL_REFLECT(Color, "Color") {
    type.doc("A colour, red, green, blue and alpha from 0 to 1.");
    // The 0 to 1 limits stand in the descriptions only: no range is attached to these fields,
    // unlike GameObject's layer.
    type.field("r", &Color::r)
        .doc("Red, 0 to 1.")
        .field("g", &Color::g)
        .doc("Green, 0 to 1.")
        .field("b", &Color::b)
        .doc("Blue, 0 to 1.")
        .field("a", &Color::a)
        .doc("Alpha (opacity), 0 to 1.");
}

} // namespace peel
