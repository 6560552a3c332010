#pragma once
#include <vector>

#include "engine/core/math.h"
#include "engine/core/object.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigidbody.h"

namespace peel {

class Collider;
class Rigidbody;
class GameObject;
class Transform;

// One point of a contact, seen from the receiving side: `normal` points from
// the other collider towards this one.
struct ContactPoint {
    Vec3 point{0};
    Vec3 normal{0};
    float separation = 0;
    Ref<Collider> thisCollider;
    Ref<Collider> otherCollider;
};

// The contact record handed to the contact hooks, seen from the receiving side.
struct Collision {
    Ref<Collider> collider;     // the other collider
    Ref<Rigidbody> rigidbody;   // the other collider's body, if any
    Ref<Collider> thisCollider; // the receiving side's collider
    Vec3 relativeVelocity{0};   // velocity of the other side relative to this one at the contact
    Vec3 impulse{0};            // total impulse the solver applied to resolve the contact this step
    std::vector<ContactPoint> contacts;

    int contactCount() const { return int(contacts.size()); }
    const ContactPoint& getContact(int index) const { return contacts.at(size_t(index)); }
    GameObject* gameObject() const;
    Transform* transform() const;
};

} // namespace peel
