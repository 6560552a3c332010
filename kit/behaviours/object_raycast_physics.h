#pragma once
#include "engine/physics/raycast_hit.h"
#include "kit/behaviours/object_collision_physics.h"

namespace peel {

class Transform;

// A ray (or sphere) cast every fixed step, along the forward axis or along
// the path travelled since the previous step; the collider under the ray is
// the one touch, and an optional marker shows the hit point.
class ObjectRaycastPhysics : public ObjectCollisionPhysics {
public:
    enum class CastMode { Default = 0, TrackDeltaPosition = 1 };
    enum class HitDirectionMode { SameAsTransform = 0, AlongsideNormal = 1, Reflect = 2 };

    int Mask = -1; // all layers
    QueryTriggerInteraction TriggerOption = QueryTriggerInteraction::UseGlobal;
    float Thickness = 0;
    float MaxDistance = 50;
    CastMode Mode = CastMode::Default;
    Ref<Transform> HitShot;
    HitDirectionMode DirectionMode = HitDirectionMode::SameAsTransform;

    // The latest hit's distance, or MaxDistance when the latest cast missed.
    float Distance() const { return hit ? hit.distance : MaxDistance; }

    void fixedUpdate() override;
    void onEnable() override;
    void onDisable() override;

private:
    Vec3 LastPosition{0};
    RaycastHit hit;
};

} // namespace peel
