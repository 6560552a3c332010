#pragma once
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "kit/camera/camera_view_configuration.h"

namespace peel {

class Camera;
class PhysicsWorld;
class Collider;
class ConstantForce;
class CameraCollisionController;
class PlayerCameraController;
class AvatarOverallInput;

// Computes a player's view every frame from the active camera mode: a pivot
// rotation whose axes come from configurable sources, a view rotation turned
// by the avatar's view input (limited or free, drifting back after a
// timeout), the look rotation and look point published to the avatar, then
// the camera placed behind the pivot, pulled in by a sphere cast against
// obstacles, and the cameras' field of view eased.
class CameraViewController : public Component {
public:
    using CameraConfiguration = CameraViewConfiguration::CameraConfiguration;

    std::string ViewDeltaDirection = "ViewDelta";
    CameraViewConfiguration::Mode Mode;
    Ref<CameraCollisionController> Collision; // set by the binding
    Ref<ConstantForce> constantForce;         // set by the binding

    static constexpr float camRadius = 0.1f;
    static constexpr float sqrDeadzone = 0.010000001f;
    static constexpr float OffsetLerp = 0.3f;

    // Transient kicks other components may add; they fade every late frame.
    Vec3 PositionOffset{0};
    Quat RotationOffset{1, 0, 0, 0};
    float FOVOffset = 0;

    void start() override;
    void update() override;
    void lateUpdate() override;

    // State shown for tests and tools.
    float cameraDistance() const { return camDistance; }
    Quat viewRotation() const { return viewAngles; }
    Quat originRotationNow() const { return originRotation; }

    // The distance along `direction` that is free of everything but the
    // ignored colliders (and triggers and layer 2), less `radius`.
    static float GetRaycastDistance(PhysicsWorld* world, const Vec3& origin, const Vec3& direction,
                                    float maxDistance, float radius,
                                    const std::vector<Ref<Collider>>& ignoreColliders);

private:
    PEEL_REFLECT_PRIVATE(CameraViewController);
    static void UpdateOriginRotation(Quat& rotation, Vec3 forward, const Vec3& up, float slerp);
    static void UpdateViewAngles(Quat& viewAngles, const Vec2& input, bool isLimited, const Vec2& XLimit,
                                 const Vec2& YLimit);
    static Vec3 GetRaycastPoint(PhysicsWorld* world, const Vec3& origin, const Vec3& direction,
                                float maxDistance, float radius,
                                const std::vector<Ref<Collider>>& ignoreColliders);
    static void UpdateFOV(const std::vector<Ref<Camera>>& cameras, float fov, float lerp);

    AvatarOverallInput* avatar() const;
    Vec2 viewDeltaDirection() const;
    Transform* avatarRoot() const;
    bool hasAxisUp() const;
    Quat parentRotation() const;
    Vec3 originUp() const;
    Vec3 originForward() const;
    bool ready() const;
    const std::vector<Ref<Collider>>& ignored() const;

    float viewResetTimer = 0;
    float camDistance = 0;
    Quat originRotation{1, 0, 0, 0};
    Ref<Transform> lastParent;
    Quat viewAngles{1, 0, 0, 0};
    Quat oldParentRotation{1, 0, 0, 0};
    Vec3 lastAvatarLocalPosition{0};
    Vec3 avatarVelocity{0, 0, 1};
    Ref<PlayerCameraController> playerCamera;
    std::vector<Ref<Camera>> cameras;
};

} // namespace peel
