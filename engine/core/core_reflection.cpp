// Registry entries of the engine's own object and value types, so that scene
// files, event wiring and the parameter linker reach them by name.
#include <glm/gtx/norm.hpp>

#include "engine/core/game_object.h"
#include "engine/core/scene.h"
#include "engine/reflect/type_builder.h"

namespace peel {

// Registers no members of its own; it is the base that Component and GameObject name below.
PEEL_REFLECT(Object, "Object") {}

PEEL_REFLECT(Component, "Component") {
    // Writes to enabled go through setEnabled rather than to the member, so a change made by name
    // also reaches the scene when the object is active. SetEnabled offers the same setter as an
    // operation.
    type.abstract()
        .base<Object>()
        .property("enabled", &Component::enabled, &Component::setEnabled)
        .property("gameObject", [](const Component& c) { return Ref<GameObject>(c.gameObject()); })
        .property("transform", [](const Component& c) { return Ref<Transform>(c.transform()); })
        .property("isActiveAndEnabled", &Component::isActiveAndEnabled)
        .operation("SetEnabled", &Component::setEnabled);
}

PEEL_REFLECT(Transform, "Transform") {
    // Local and world values are both offered, each written through its own setter. lossyScale,
    // childCount and parent have getters only; re-parenting by name goes through the GameObject's
    // parent property instead.
    type.base<Component>()
        .property("localPosition", &Transform::localPosition, &Transform::setLocalPosition)
        .property("localRotation", &Transform::localRotation, &Transform::setLocalRotation)
        .property("localScale", &Transform::localScale, &Transform::setLocalScale)
        .property("localEulerAngles", &Transform::localEulerAngles, &Transform::setLocalEulerAngles)
        .property("position", &Transform::position, &Transform::setPosition)
        .property("rotation", &Transform::rotation, &Transform::setRotation)
        .property("eulerAngles", &Transform::eulerAngles, &Transform::setEulerAngles)
        .property("lossyScale", &Transform::lossyScale)
        .property("forward", &Transform::forward, &Transform::setForward)
        .property("right", &Transform::right, &Transform::setRight)
        .property("up", &Transform::up, &Transform::setUp)
        .property("childCount", &Transform::childCount)
        .property("parent", [](const Transform& t) { return Ref<Transform>(t.parent()); });
}

PEEL_REFLECT(GameObject, "GameObject") {
    // activeSelf and the SetActive operation share one setter, while activeInHierarchy has a
    // getter only.
    type.base<Object>()
        .property(
            "name", [](const GameObject& g) { return g.name(); },
            [](GameObject& g, std::string n) { g.setName(std::move(n)); })
        .property(
            "tag", [](const GameObject& g) { return g.tag(); },
            [](GameObject& g, std::string t) { g.setTag(std::move(t)); })
        .property("layer", &GameObject::layer, &GameObject::setLayer, InspectorRange(0, 31))
        .property("activeSelf", &GameObject::activeSelf, &GameObject::setActive)
        .property("activeInHierarchy", &GameObject::activeInHierarchy)
        .property("transform", [](const GameObject& g) { return Ref<Transform>(g.transform()); })
        // Setting it re-parents under that object keeping the world pose, so an event can hand an
        // object over.
        .property(
            "parent",
            [](const GameObject& g) {
                // A root object has no parent transform, so the null case is answered with an
                // empty reference before p is followed.
                Transform* p = g.transform().parent();
                return Ref<GameObject>(p ? &p->gameObject() : nullptr);
            },
            [](GameObject& g, Ref<GameObject> parent) {
                // An empty reference is passed on as null, which leaves the object without a
                // parent. Keeping the world pose changes the local one: under an unrotated,
                // unscaled parent at x = 5, a child at local x = 2 sits at world x = 7, and once
                // detached its local x becomes 7.
                g.transform().setParent(parent ? &parent->transform() : nullptr, true);
            })
        .operation("SetActive", &GameObject::setActive);
}

PEEL_REFLECT(Vec2, "Vector2") {
    // Only x and y are stored; the magnitudes are worked out at each read. The squared one needs
    // no square root: (3, 4) gives 25, and magnitude gives 5.
    type.field("x", &Vec2::x)
        .field("y", &Vec2::y)
        .property("magnitude", [](const Vec2& v) { return glm::length(v); })
        .property("sqrMagnitude", [](const Vec2& v) { return glm::dot(v, v); });
}

PEEL_REFLECT(Vec3, "Vector3") {
    // The squared length is the same sum of squares that Vector2 takes with a dot product. A zero
    // vector has no direction, and dividing it by its length would give NaN, hence the safe
    // variant for normalized; (0, 3, 4) gives (0, 0.6, 0.8).
    type.field("x", &Vec3::x)
        .field("y", &Vec3::y)
        .field("z", &Vec3::z)
        .property("magnitude", [](const Vec3& v) { return glm::length(v); })
        .property("sqrMagnitude", [](const Vec3& v) { return glm::length2(v); })
        .property("normalized", [](const Vec3& v) { return math::normalizeSafe(v); });
}

PEEL_REFLECT(Vec4, "Vector4") {
    // The magnitude counts w like the other three: (1, 1, 1, 1) gives 2.
    type.field("x", &Vec4::x)
        .field("y", &Vec4::y)
        .field("z", &Vec4::z)
        .field("w", &Vec4::w)
        .property("magnitude", [](const Vec4& v) { return glm::length(v); });
}

PEEL_REFLECT(Quat, "Quaternion") {
    // The four parts are written one at a time, so a writer has to set all of them to a unit
    // quaternion to describe a rotation. Unlike the Transform's property of the same name,
    // eulerAngles has no setter here.
    type.field("x", &Quat::x)
        .field("y", &Quat::y)
        .field("z", &Quat::z)
        .field("w", &Quat::w)
        .property("eulerAngles", [](const Quat& q) { return math::eulerAngles(q); });
}

PEEL_REFLECT(Color, "Color") {
    // Only the four channels are reachable by name; the named colours are not registered.
    type.field("r", &Color::r).field("g", &Color::g).field("b", &Color::b).field("a", &Color::a);
}

} // namespace peel
