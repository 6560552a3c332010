// Registry entries of the physics components, under the names designers know.
#include "engine/core/log.h"
#include "engine/physics/box_collider.h"
#include "engine/physics/capsule_collider.h"
#include "engine/physics/constant_force.h"
#include "engine/physics/joint.h"
#include "engine/physics/mesh_collider.h"
#include "engine/physics/rigidbody.h"
#include "engine/physics/sphere_collider.h"
#include "engine/reflect/type_builder.h"
#include "engine/reflect/valid_range.h"
#include "engine/render/mesh.h"
#include "engine/scene/asset_loader.h"
#include "engine/scene/asset_paths.h"
#include "engine/scene/record_reader.h"

namespace peel {

namespace {
// Sizes, radii and masses of nothing or less make shapes and bodies that cannot behave.
const ValidRange positive(NumberRange::above(0));
// Unlike the range above, this one accepts zero: a surface without friction and a body without
// drag are valid setups.
const ValidRange notNegative(NumberRange::atLeast(0));
} // namespace

// The strings are the public names of the values and the enumerators are the C++ side, so a C++
// rename can keep its string and leave stored data readable.
PEEL_REFLECT(PhysicMaterialCombine, "PhysicMaterialCombine") {
    type.enumerator("Average", PhysicMaterialCombine::Average)
        .enumerator("Minimum", PhysicMaterialCombine::Minimum)
        .enumerator("Multiply", PhysicMaterialCombine::Multiply)
        .enumerator("Maximum", PhysicMaterialCombine::Maximum);
}

// These entries serve two readers: the registry, and loadPhysicMaterial below, which fills a
// material from the same list. Renaming a string here therefore changes the keys that material
// files must use. The name is registered as a property with a getter alone, so it is not among
// those fields and the loader reads it by hand.
PEEL_REFLECT(PhysicMaterial, "PhysicMaterial") {
    type.field("dynamicFriction", &PhysicMaterial::dynamicFriction, notNegative)
        .field("staticFriction", &PhysicMaterial::staticFriction, notNegative)
        .field("bounciness", &PhysicMaterial::bounciness, ValidRange(NumberRange::between(0, 1)))
        .field("frictionCombine", &PhysicMaterial::frictionCombine)
        .field("bounceCombine", &PhysicMaterial::bounceCombine)
        .property("name", [](const PhysicMaterial& m) { return m.name; });
}

namespace {
// A surface material file: {"name": "Ice", "dynamicFriction": 0.05, ...}; every
// registered field of PhysicMaterial is a key.
std::shared_ptr<Asset> loadPhysicMaterial(const std::string& relative, std::string& error) {
    // Without a reader there is nothing to fill, so the load ends with a null asset; the caller's
    // error text was already handed to readAssetJson.
    auto reader = readAssetJson(relative, error);
    if (!reader) return nullptr;
    auto m = std::make_shared<PhysicMaterial>();
    // The fallback name comes from the file name with two extensions taken off:
    // "surfaces/Ice.material.json" gives "Ice.material", then "Ice". A file with one extension
    // works too, since the second stem() finds nothing to remove. A "name" key in the file
    // replaces this below.
    m->name = std::filesystem::path(relative).stem().stem().string();
    JsonAt top = reader->top();
    // When the top value is not an object no field is read, yet control still reaches result(),
    // which is given both the material and the error text and decides what the caller gets.
    if (reader->isObject(top, "an object of the material's fields")) {
        if (auto name = reader->getString(reader->member(top, "name"))) m->name = *name;
        // Fields are matched through the type's registry entry, so a newly registered field is
        // loaded without a change here. "name" is passed separately because it is not a registered
        // field and was handled just above.
        readRecordFields(*reader, top, TypeRegistry::of<PhysicMaterial>(), m.get(), {"name"});
    }
    return reader->result(m, error);
}
// Constructing this namespace-scope object during static initialisation is what registers the
// loader; no function has to be called for it.
const AssetLoaderRegistration physicMaterialLoader("PhysicMaterial", loadPhysicMaterial);
} // namespace

// The designers' name "material" maps to the member sharedMaterial, so the two must not be
// confused when searching the code. attachedRigidbody has no setter: it is worked out from the
// collider and wrapped in a Ref on each read. The concrete colliders below name this entry as
// their base.
PEEL_REFLECT(Collider, "Collider") {
    type.base<Component>()
        .field("isTrigger", &Collider::isTrigger)
        .field("material", &Collider::sharedMaterial)
        .property("attachedRigidbody",
                  [](const Collider& c) { return Ref<Rigidbody>(c.attachedRigidbody()); })
        .abstract();
}

// The range covers the registered size alone. A zero scale on the object can still flatten a box
// of valid size, which is why boxShape has a lower bound of its own.
PEEL_REFLECT(BoxCollider, "BoxCollider") {
    type.base<Collider>().field("center", &BoxCollider::center).field("size", &BoxCollider::size, positive);
}

PEEL_REFLECT(SphereCollider, "SphereCollider") {
    type.base<Collider>()
        .field("center", &SphereCollider::center)
        .field("radius", &SphereCollider::radius, positive);
}

// The direction is a number from 0 to 2, one for each axis. capsuleShape branches on axis(),
// taking 0 as X, 2 as Z and anything else as Y.
PEEL_REFLECT(CapsuleCollider, "CapsuleCollider") {
    type.base<Collider>()
        .field("center", &CapsuleCollider::center)
        .field("radius", &CapsuleCollider::radius, positive)
        .field("height", &CapsuleCollider::height, positive)
        .field("direction", &CapsuleCollider::direction, ValidRange(NumberRange::between(0, 2)));
}

// convex is a request and not the last word: buildMeshShape also makes a hull when the flag is off
// but the collider is solid and attached to a body.
PEEL_REFLECT(MeshCollider, "MeshCollider") {
    type.base<Collider>()
        .field("sharedMesh", &MeshCollider::sharedMesh)
        .field("convex", &MeshCollider::convex);
}

// Needed by the AddForce operation of Rigidbody below, which takes one of these values as its
// second argument.
PEEL_REFLECT(ForceMode, "ForceMode") {
    type.enumerator("Force", ForceMode::Force)
        .enumerator("Acceleration", ForceMode::Acceleration)
        .enumerator("Impulse", ForceMode::Impulse)
        .enumerator("VelocityChange", ForceMode::VelocityChange);
}

// Stored settings are fields, while simulation state goes through properties that call the body's
// own methods. Writing "position" or "rotation" therefore runs movePosition or moveRotation and
// does not assign a member. "speed" is derived and read-only: a velocity of (3, 0, 4) reads as 5.
// The cast on addForce selects one overload by its signature, as a bare member pointer would be
// ambiguous.
PEEL_REFLECT(Rigidbody, "Rigidbody") {
    type.base<Component>()
        .field("mass", &Rigidbody::mass, positive)
        .field("drag", &Rigidbody::drag, notNegative)
        .field("angularDrag", &Rigidbody::angularDrag, notNegative)
        .field("useGravity", &Rigidbody::useGravity)
        .field("isKinematic", &Rigidbody::isKinematic)
        .field("detectCollisions", &Rigidbody::detectCollisions)
        .field("freezeRotation", &Rigidbody::freezeRotation)
        .property("velocity", &Rigidbody::velocity, &Rigidbody::setVelocity)
        .property("speed", [](const Rigidbody& b) { return glm::length(b.velocity()); })
        .property("angularVelocity", &Rigidbody::angularVelocity, &Rigidbody::setAngularVelocity)
        .property("position", &Rigidbody::position, &Rigidbody::movePosition)
        .property("rotation", &Rigidbody::rotation, &Rigidbody::moveRotation)
        .property("isSleeping", &Rigidbody::isSleeping)
        .operation("AddForce", static_cast<void (Rigidbody::*)(const Vec3&, ForceMode)>(&Rigidbody::addForce))
        .operation("Sleep", &Rigidbody::sleep)
        .operation("WakeUp", &Rigidbody::wakeUp);
}

// No ranges are given, because a negative component is a valid push or twist in the opposite
// direction.
PEEL_REFLECT(ConstantForce, "ConstantForce") {
    type.base<Component>()
        .field("force", &ConstantForce::force)
        .field("relativeForce", &ConstantForce::relativeForce)
        .field("torque", &ConstantForce::torque)
        .field("relativeTorque", &ConstantForce::relativeTorque);
}

// Like the limit and motor types that follow, this names no component base: it is a plain group of
// values, not something attached to an object by itself.
PEEL_REFLECT(JointDrive, "JointDrive") {
    type.field("positionSpring", &JointDrive::positionSpring)
        .field("positionDamper", &JointDrive::positionDamper)
        .field("maximumForce", &JointDrive::maximumForce);
}

PEEL_REFLECT(SoftJointLimit, "SoftJointLimit") {
    type.field("limit", &SoftJointLimit::limit).field("bounciness", &SoftJointLimit::bounciness);
}

PEEL_REFLECT(JointLimits, "JointLimits") {
    type.field("min", &JointLimits::min).field("max", &JointLimits::max);
}

PEEL_REFLECT(JointMotor, "JointMotor") {
    type.field("targetVelocity", &JointMotor::targetVelocity).field("force", &JointMotor::force);
}

// Holds what the joint types below share, so a field added here belongs to them as well.
// currentForce and currentTorque have getters only, being results of the joint and not settings.
PEEL_REFLECT(Joint, "Joint") {
    type.base<Component>()
        .field("connectedBody", &Joint::connectedBody)
        .field("anchor", &Joint::anchor)
        .field("axis", &Joint::axis)
        .field("autoConfigureConnectedAnchor", &Joint::autoConfigureConnectedAnchor)
        .field("connectedAnchor", &Joint::connectedAnchor)
        .field("breakForce", &Joint::breakForce)
        .field("breakTorque", &Joint::breakTorque)
        .field("enableCollision", &Joint::enableCollision)
        .property("currentForce", &Joint::currentForce)
        .property("currentTorque", &Joint::currentTorque);
}

// Adds no fields of its own, but still needs an entry so that the type can be found by name and is
// linked to Joint.
PEEL_REFLECT(FixedJoint, "FixedJoint") {
    type.base<Joint>();
}

// Limits and motor each come as a switch plus a group of values, so turning one off keeps its
// numbers. The angle can be read but not set.
PEEL_REFLECT(HingeJoint, "HingeJoint") {
    type.base<Joint>()
        .field("useLimits", &HingeJoint::useLimits)
        .field("limits", &HingeJoint::limits)
        .field("useMotor", &HingeJoint::useMotor)
        .field("motor", &HingeJoint::motor)
        .property("angle", &HingeJoint::angle);
}

// Twist has separate low and high limits, while each of the two swings has a single one.
PEEL_REFLECT(CharacterJoint, "CharacterJoint") {
    type.base<Joint>()
        .field("swingAxis", &CharacterJoint::swingAxis)
        .field("lowTwistLimit", &CharacterJoint::lowTwistLimit)
        .field("highTwistLimit", &CharacterJoint::highTwistLimit)
        .field("swing1Limit", &CharacterJoint::swing1Limit)
        .field("swing2Limit", &CharacterJoint::swing2Limit);
}

// The type behind the six motion settings of ConfigurableJoint, three linear and three angular.
PEEL_REFLECT(ConfigurableJointMotion, "ConfigurableJointMotion") {
    type.enumerator("Locked", ConfigurableJointMotion::Locked)
        .enumerator("Limited", ConfigurableJointMotion::Limited)
        .enumerator("Free", ConfigurableJointMotion::Free);
}

PEEL_REFLECT(RotationDriveMode, "RotationDriveMode") {
    type.enumerator("XYAndZ", RotationDriveMode::XYAndZ).enumerator("Slerp", RotationDriveMode::Slerp);
}

// The limits are not symmetrical: one linearLimit stands beside three linear motions, the X angle
// has a low and a high limit, and the Y and Z angles have one each.
PEEL_REFLECT(ConfigurableJoint, "ConfigurableJoint") {
    type.base<Joint>()
        .field("secondaryAxis", &ConfigurableJoint::secondaryAxis)
        .field("xMotion", &ConfigurableJoint::xMotion)
        .field("yMotion", &ConfigurableJoint::yMotion)
        .field("zMotion", &ConfigurableJoint::zMotion)
        .field("angularXMotion", &ConfigurableJoint::angularXMotion)
        .field("angularYMotion", &ConfigurableJoint::angularYMotion)
        .field("angularZMotion", &ConfigurableJoint::angularZMotion)
        .field("linearLimit", &ConfigurableJoint::linearLimit)
        .field("lowAngularXLimit", &ConfigurableJoint::lowAngularXLimit)
        .field("highAngularXLimit", &ConfigurableJoint::highAngularXLimit)
        .field("angularYLimit", &ConfigurableJoint::angularYLimit)
        .field("angularZLimit", &ConfigurableJoint::angularZLimit)
        .field("targetRotation", &ConfigurableJoint::targetRotation)
        .field("rotationDriveMode", &ConfigurableJoint::rotationDriveMode)
        .field("angularXDrive", &ConfigurableJoint::angularXDrive)
        .field("angularYZDrive", &ConfigurableJoint::angularYZDrive)
        .field("slerpDrive", &ConfigurableJoint::slerpDrive)
        .field("configuredInWorldSpace", &ConfigurableJoint::configuredInWorldSpace);
}

} // namespace peel

namespace peel {
// Registered for its names alone; it has no fields and belongs to no component entry above.
PEEL_REFLECT(QueryTriggerInteraction, "QueryTriggerInteraction") {
    type.enumerator("UseGlobal", QueryTriggerInteraction::UseGlobal)
        .enumerator("Ignore", QueryTriggerInteraction::Ignore)
        .enumerator("Collide", QueryTriggerInteraction::Collide);
}
} // namespace peel
