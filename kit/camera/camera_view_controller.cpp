/*
 * Turns the active camera mode and the avatar's view input into a look rotation, a look point and
 * a camera pose. update first turns originRotation, the pivot's frame, then viewAngles, the view
 * within that frame, and publishes their product to the avatar along with a ray-cast look point.
 * lateUpdate combines the same two rotations, shortens the camera's distance where something
 * blocks it, and moves this object and its cameras' field of view. Both return early until ready
 * finds a mode with an Origin, the avatar root and the bound avatar.
 */
#include "kit/camera/camera_view_controller.h"

#include <algorithm>
#include <cmath>

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/transform.h"
#include "engine/physics/collider.h"
#include "engine/physics/constant_force.h"
#include "engine/physics/physics_world.h"
#include "engine/reflect/type_builder.h"
#include "engine/render/camera.h"
#include "kit/camera/camera_collision_controller.h"
#include "kit/camera/player_camera_controller.h"
#include "kit/foundations/inspector_attributes.h"
#include "kit/input/avatar_overall_input.h"
#include "kit/input/virtual_input_name.h"

namespace peel {

namespace {

using Up = CameraViewConfiguration::CameraConfiguration::UpAxisSource;
using Forward = CameraViewConfiguration::CameraConfiguration::ForwardAxisSource;
using Follow = CameraViewConfiguration::CameraConfiguration::AutofollowMode;

// Vectors closer than 1e-5 count as equal.
constexpr float SqrEpsilon = 9.99999944e-11f;
bool nearlyZero(const Vec3& v) {
    return glm::dot(v, v) < SqrEpsilon;
}
// Very short vectors give zero, because dividing by their length would turn numerical noise into a
// direction.
Vec3 normalizedOrZero(const Vec3& v) {
    float length = glm::length(v);
    return length > 1e-5f ? v / length : Vec3(0);
}
// One narrowed side is enough: -180 to 90 is a limit, while the full -180 to 180 means free
// turning.
bool isLimit(const Vec2& limit) {
    return limit.x > -180 || limit.y < 180;
}

} // namespace

AvatarOverallInput* CameraViewController::avatar() const {
    PlayerCameraController* binding = playerCamera.get();
    if (!binding) binding = gameObject().getComponent<PlayerCameraController>();
    return binding ? binding->ControllableAvatar.get() : nullptr;
}

// A missing input record reads as zero, which counts as rest, so the autofollow wait keeps running
// down.
Vec2 CameraViewController::viewDeltaDirection() const {
    AvatarOverallInput* a = avatar();
    auto* record = a ? a->input(ViewDeltaDirection) : nullptr;
    return record ? record->Direction : Vec2(0);
}

Transform* CameraViewController::avatarRoot() const {
    CameraCollisionController* c = Collision.get();
    return c ? &c->transform() : nullptr;
}

// False when the up axis comes from a force or gravity that is absent or nearly zero. The pivot
// then keeps its rotation, and UpdateViewAngles is told to ignore the limits.
bool CameraViewController::hasAxisUp() const {
    if (!Mode) return false;
    switch (Mode->OriginUpSource) {
    case Up::NegativePhysicsGravity: {
        PhysicsWorld* world = engine().find<PhysicsWorld>();
        return world && !nearlyZero(world->gravity());
    }
    case Up::NegativeConstantForce: {
        ConstantForce* force = constantForce.get();
        return force && !nearlyZero(force->force);
    }
    case Up::GlobalUp:
    case Up::AvatarUp:
    case Up::OriginUp:
        return true;
    }
    return true;
}

Quat CameraViewController::parentRotation() const {
    Transform* root = avatarRoot();
    Transform* parent = root ? root->parent() : nullptr;
    return parent ? parent->rotation() : math::Identity;
}

// Needs Mode to be set. A zero result means there is no up axis. hasAxisUp is asked first because
// it also confirms that the force or the physics world exists before it is dereferenced.
Vec3 CameraViewController::originUp() const {
    Transform* root = avatarRoot();
    switch (Mode->OriginUpSource) {
    case Up::GlobalUp:
        return math::Up;
    case Up::AvatarUp:
        return root ? root->up() : math::Up;
    case Up::OriginUp:
        return Mode->Origin ? Mode->Origin->up() : math::Up;
    case Up::NegativeConstantForce:
        return hasAxisUp() ? -normalizedOrZero(constantForce->force) : Vec3(0);
    case Up::NegativePhysicsGravity:
        return hasAxisUp() ? -normalizedOrZero(engine().find<PhysicsWorld>()->gravity()) : Vec3(0);
    }
    return math::Up;
}

Vec3 CameraViewController::originForward() const {
    Transform* root = avatarRoot();
    switch (Mode->OriginForwardSource) {
    case Forward::GlobalForward:
        return math::Forward;
    case Forward::AvatarForward:
        return root ? root->forward() : math::Forward;
    case Forward::OriginForward:
        return Mode->Origin ? Mode->Origin->forward() : math::Forward;
    case Forward::AvatarParentForward: {
        Transform* parent = root ? root->parent() : nullptr;
        return parent ? parent->forward() : math::Forward;
    }
    case Forward::TrackParentDelta:
        // Applies the parent's turn since the last update to the pivot's present forward: a parent
        // that went from 30 to 40 degrees of yaw turns it by 10.
        return parentRotation() * glm::inverse(oldParentRotation) * originRotation * math::Forward;
    }
    return math::Forward;
}

// Checked at the top of update and lateUpdate; the code after it dereferences Mode, Origin, the
// root and the avatar without testing them again.
bool CameraViewController::ready() const {
    return Mode && Mode->Origin && avatarRoot() && avatar();
}

// Call only after ready, which through avatarRoot establishes that Collision is set.
const std::vector<Ref<Collider>>& CameraViewController::ignored() const {
    return Collision->avatarColliders();
}

// Turns rotation towards a frame built from up and the part of forward that lies across it. Both
// vectors are expected at unit length, since the test for parallel axes compares their difference
// and sum with zero. A slerp of 1 snaps to the target, 0 keeps the rotation, and so does a zero up
// axis.
void CameraViewController::UpdateOriginRotation(Quat& rotation, Vec3 forward, const Vec3& up, float slerp) {
    if (nearlyZero(up)) return;
    if (nearlyZero(forward - up) || nearlyZero(forward + up)) {
        // Any direction across the up axis will do; take the one nearest world forward, else world right.
        Vec3 across = math::projectOnPlane(math::Forward, up);
        forward = nearlyZero(across) ? math::projectOnPlane(math::Right, up) : across;
    }
    Vec3 projected = math::projectOnPlane(forward, up);
    Quat target = math::lookRotation(projected, up);
    rotation = math::slerp(rotation, target, math::clamp01(slerp));
}

// Applies view input in degrees, x as yaw and y as pitch. Free input is composed onto the current
// rotation, so the view can pass over the top and gather roll. Limited input is added to angles
// read back from the view direction, and rebuilding from those leaves roll out. A limit's x must
// not exceed its y, as std::clamp requires.
void CameraViewController::UpdateViewAngles(Quat& viewAngles, const Vec2& input, bool isLimited,
                                            const Vec2& XLimit, const Vec2& YLimit) {
    const bool xLimited = isLimit(XLimit);
    const bool yLimited = isLimit(YLimit);
    if (!isLimited || (!xLimited && !yLimited)) {
        viewAngles = viewAngles * math::euler(input.y, input.x, 0);
        return;
    }
    Vec3 d = viewAngles * math::Forward;
    // The angle from up is 90 for a level view, so looking 30 degrees below level gives 120 - 90 =
    // 30, positive downwards as in YLimit.
    float pitch = (glm::length(d) < 1e-15f ? 0.0f : math::angle(d, math::Up)) - 90.0f;
    float yaw = std::atan2(d.x, d.z) * math::Rad2Deg;
    pitch += input.y;
    pitch = yLimited ? std::clamp(pitch, YLimit.x, YLimit.y) : std::fmod(pitch, 360.0f);
    yaw += input.x;
    yaw = xLimited ? std::clamp(yaw, XLimit.x, XLimit.y) : std::fmod(yaw, 360.0f);
    viewAngles = math::euler(pitch, yaw, 0);
}

// A sphere hit at 2.5 with radius 0.1 gives 2.4, and a clear sweep gives the full maxDistance.
// Without a physics world nothing counts as an obstacle.
float CameraViewController::GetRaycastDistance(PhysicsWorld* world, const Vec3& origin, const Vec3& direction,
                                               float maxDistance, float radius,
                                               const std::vector<Ref<Collider>>& ignoreColliders) {
    if (maxDistance == 0) return 0;
    if (!world) return maxDistance;
    auto isIgnored = [&](const Collider* c) {
        return std::any_of(ignoreColliders.begin(), ignoreColliders.end(),
                           [c](const Ref<Collider>& i) { return i.get() == c; });
    };
    if (radius > 0) {
        // A sweep does not see what the sphere already overlaps where it starts (a pivot brushing a
        // wall): then the thin ray decides, and a pivot with no room keeps the camera on itself.
        for (Collider* c : world->overlapSphere(origin, radius, layers::DefaultRaycastLayers,
                                                QueryTriggerInteraction::Ignore)) {
            if (isIgnored(c)) continue;
            // Radius 0 skips the overlap test, so the recursion goes one level deep. The radius
            // comes off even when the ray is clear: a maxDistance of 4 gives 3.9 at radius 0.1.
            return std::max(
                0.0f, GetRaycastDistance(world, origin, direction, maxDistance, 0, ignoreColliders) - radius);
        }
    }
    std::vector<RaycastHit> hits =
        radius > 0 ? world->sphereCastAll(origin, radius, direction, maxDistance,
                                          layers::DefaultRaycastLayers, QueryTriggerInteraction::Ignore)
                   : world->raycastAll(origin, direction, maxDistance, layers::DefaultRaycastLayers,
                                       QueryTriggerInteraction::Ignore);
    // The loop below stops at the first hit that is not ignored, so the hits must be ordered
    // nearest first.
    std::stable_sort(hits.begin(), hits.end(),
                     [](const RaycastHit& a, const RaycastHit& b) { return a.distance < b.distance; });
    for (const RaycastHit& hit : hits) {
        Collider* c = hit.collider.get();
        if (!c) continue;
        // Never in front of the pivot, even when the hit is closer than the radius.
        if (!isIgnored(c)) return std::max(0.0f, hit.distance - radius);
    }
    return maxDistance;
}

Vec3 CameraViewController::GetRaycastPoint(PhysicsWorld* world, const Vec3& origin, const Vec3& direction,
                                           float maxDistance, float radius,
                                           const std::vector<Ref<Collider>>& ignoreColliders) {
    return origin +
           direction * GetRaycastDistance(world, origin, direction, maxDistance, radius, ignoreColliders);
}

// Moves each camera by a fraction of its own gap: from 60 towards 80 with lerp 0.25 gives 65.
// Empty references are skipped.
void CameraViewController::UpdateFOV(const std::vector<Ref<Camera>>& cameras, float fov, float lerp) {
    lerp = math::clamp01(lerp);
    for (const Ref<Camera>& ref : cameras)
        if (Camera* c = ref.get()) c->fieldOfView = c->fieldOfView + (fov - c->fieldOfView) * lerp;
}

// Cameras are gathered once, so one added under this object later is not eased. The root's present
// state is stored to give the first update something to measure from.
void CameraViewController::start() {
    cameras.clear();
    for (Camera* c : gameObject().getComponentsInChildren<Camera>())
        cameras.emplace_back(c);
    playerCamera = Ref<PlayerCameraController>(gameObject().getComponent<PlayerCameraController>());
    if (Transform* root = avatarRoot()) {
        originRotation = root->rotation();
        oldParentRotation = parentRotation();
        lastAvatarLocalPosition = root->localPosition();
        avatarVelocity = root->forward();
    }
}

void CameraViewController::update() {
    if (!ready()) return;
    Transform* root = avatarRoot();
    AvatarOverallInput* bound = avatar();
    const CameraConfiguration& mode = *Mode;
    const float dt = engine().time().deltaTime;

    // A new parent must not turn the pivot.
    if (root->parent() != lastParent.get()) oldParentRotation = parentRotation();
    UpdateOriginRotation(originRotation, originForward(), originUp(), mode.OriginSlerp);
    // The timer is negative while autofollow turns the view, and input is then held off. Input
    // beyond the dead zone refills the timer further down and so turns the view from the next
    // frame on. This needs an AutofollowTimeout of zero or more.
    if (viewResetTimer >= 0)
        UpdateViewAngles(viewAngles, viewDeltaDirection(), hasAxisUp(), mode.XLimit, mode.YLimit);

    // An autofollow mode turns the view once the view input has rested for
    // the mode's timeout; any view input starts the wait again.
    auto waiting = [&] {
        Vec2 view = viewDeltaDirection();
        // Squared lengths are compared, so the dead zone is about 0.1: (0.3, 0.4) gives 0.25 and
        // restarts the wait, while (0.05, 0.05) gives 0.005 and counts as rest.
        if (glm::dot(view, view) >= sqrDeadzone) {
            viewResetTimer = mode.AutofollowTimeout;
            return true;
        }
        if (viewResetTimer >= 0) {
            // The frame that takes the timer below zero still waits; following begins on the one
            // after.
            viewResetTimer -= dt;
            return true;
        }
        return false;
    };
    switch (mode.Autofollow) {
    case Follow::None:
        // Refilled each frame, so that input stays applied and a later change to a following mode
        // begins with a wait.
        viewResetTimer = mode.AutofollowTimeout;
        break;
    case Follow::ZeroRotation:
        // A fixed fraction per frame: at 0.1, a view 40 degrees off is 36 off after one frame and
        // 32.4 after two.
        if (!waiting()) viewAngles = math::slerp(viewAngles, math::Identity, mode.AutofollowLerp);
        break;
    case Follow::AvatarVelocity: {
        if (waiting()) break;
        // Measured in the parent's space, so being carried by a moving parent is not travel. A
        // step of 0.1 units or less in a frame keeps the last direction, which lets the view
        // finish its turn after the avatar stops.
        Vec3 moved = root->localPosition() - lastAvatarLocalPosition;
        if (glm::dot(moved, moved) > sqrDeadzone) avatarVelocity = moved;
        Vec3 world = root->parent() ? root->parent()->rotation() * avatarVelocity : avatarVelocity;
        Vec3 up = originUp();
        Vec3 flat = math::projectOnPlane(world, up);
        // Travel straight along the up axis, or having no up axis, gives no heading, so the view
        // stays as it is.
        if (!nearlyZero(flat) && !nearlyZero(up)) {
            Quat target = math::lookRotation(flat, up) * glm::inverse(originRotation);
            viewAngles = math::slerp(viewAngles, target, mode.AutofollowLerp);
        }
        break;
    }
    }

    // viewAngles acts inside the pivot's frame, which is why the yaw and pitch limits turn along
    // with the pivot.
    Quat look = originRotation * viewAngles;
    PhysicsWorld* world = engine().find<PhysicsWorld>();
    // Radius 0 puts the point on the surface that is hit; with a clear view it lies FocusDistance
    // along the look direction.
    bound->LookPosition = GetRaycastPoint(world, mode.Origin->position(), look * math::Forward,
                                          mode.FocusDistance, 0, ignored());
    bound->LookRotation = look;

    // Stored last, because originForward and the travel measurement above need the values of the
    // previous update.
    oldParentRotation = parentRotation();
    lastAvatarLocalPosition = root->localPosition();
    lastParent = Ref<Transform>(root->parent());
}

// Reads the pivot's position afresh, so the camera follows movement made since update, while both
// rotations are as update left them.
void CameraViewController::lateUpdate() {
    if (!ready()) return;
    AvatarOverallInput* bound = avatar();
    const CameraConfiguration& mode = *Mode;
    Quat look = originRotation * viewAngles;
    Vec3 back = look * -math::Forward;
    Vec3 pivot = mode.Origin->position();
    float d =
        GetRaycastDistance(engine().find<PhysicsWorld>(), pivot, back, mode.Distance, camRadius, ignored());
    // Pulls in at once, since easing would leave the camera behind the obstacle for some frames,
    // and eases only outwards. At distance 4, an obstacle that allows 1.5 sets 1.5; once the way
    // is clear, DistanceLerp 0.1 gives 1.5 + 2.5 * 0.1 = 1.75.
    if (d < camDistance)
        camDistance = d;
    else
        camDistance += (d - camDistance) * math::clamp01(mode.DistanceLerp);
    bound->CameraPosition = pivot + back * camDistance;
    // The offsets affect this object's transform only; the CameraPosition given to the avatar
    // stays without them.
    transform().setPositionAndRotation(bound->CameraPosition + bound->LookRotation * PositionOffset,
                                       bound->LookRotation * RotationOffset);
    // FOVOffset reaches the cameras through the same easing, so with FOVLerp 0 it has no effect.
    UpdateFOV(cameras, mode.FOV + FOVOffset, mode.FOVLerp);
    // Faded after use, so a new kick counts in full on its first frame: an FOVOffset of 10 is 7 on
    // the next and 4.9 after that.
    PositionOffset = math::lerp(PositionOffset, Vec3(0), OffsetLerp);
    RotationOffset = math::slerp(RotationOffset, math::Identity, OffsetLerp);
    FOVOffset = math::lerp(FOVOffset, 0.0f, OffsetLerp);
}

PEEL_REFLECT(CameraViewController, "CameraViewController") {
    type.doc("Computes a player's view every frame from the active camera mode: a pivot rotation whose axes "
             "come from configurable sources, a view rotation turned by the avatar's view input (limited or "
             "free, drifting back after a timeout), the look rotation and look point published to the "
             "avatar, then the camera placed behind the pivot, pulled in by a sphere cast against obstacles, "
             "and the cameras' field of view eased.");
    using C = CameraViewController;
    // Running state such as viewAngles and the autofollow timer is not registered, and
    // cameraDistance is given a getter only.
    type.base<Component>()
        .field("ViewDeltaDirection", &C::ViewDeltaDirection, HeaderAttribute("Input"))
        .doc("Name of the avatar's direction input that turns the view.")
        .mark(VirtualInputName())
        .field("Mode", &C::Mode, HeaderAttribute("General"))
        .doc("The active camera mode's record, shared with the configuration's entry.")
        .field("Collision", &C::Collision, ReadOnlyField(false))
        .doc("The avatar's collision controller; its transform is the avatar root; set by the binding.")
        .field("constantForce", &C::constantForce, ReadOnlyField(false))
        .doc("The constant force on the avatar root, if any; set by the binding.")
        .field("PositionOffset", &C::PositionOffset, HideInInspector())
        .doc("Extra camera displacement in view space; decays every late frame update.")
        .field("RotationOffset", &C::RotationOffset, HideInInspector(), QuaternionField())
        .doc("Extra camera rotation after the look rotation; decays every late frame update.")
        .field("FOVOffset", &C::FOVOffset, HideInInspector())
        .doc("Extra field of view in degrees; decays every late frame update.")
        .property("cameraDistance", &C::cameraDistance)
        .doc("The camera's current distance behind the pivot, world units.");
}

} // namespace peel
