/*
 * Keeps an avatar's named camera modes and decides which one drives the camera. setActiveMode
 * resolves a name to an entry, stores its key in ActiveMode and hands the entry's shared record to
 * the CameraViewController found among the children, with the event last. SelectInCycle and
 * ReturnToCycle work on cycleActiveMode, an index that a switch by name leaves alone, and both
 * finish through setActiveMode. The remaining code registers the enums, the mode record, its entry
 * and the component for reflection.
 */
#include "kit/camera/camera_view_configuration.h"

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/transform.h"
#include "engine/reflect/type_builder.h"
#include "kit/camera/camera_view_controller.h"
#include "kit/foundations/inspector_attributes.h"

namespace peel {

// Returns a shared owner of the record, not a copy of its settings. Null comes back for an unknown
// key and also for an entry whose value is empty; a controller given null stays idle until a later
// switch supplies a record.
CameraViewConfiguration::Mode CameraViewConfiguration::Item(std::string_view key) const {
    const Entry* e = findEntry(Configurations, key);
    return e ? e->value : nullptr;
}

// With modes A and B and ActiveMode B, asking for X keeps B; if ActiveMode matches no entry
// either, A is taken. Without a controller among the children ActiveMode stays untouched, so the
// requested name is not remembered.
void CameraViewConfiguration::setActiveMode(const std::string& name) {
    CameraViewController* controller = gameObject().getComponentInChildren<CameraViewController>();
    // Stored even when null, so that a rig that has left the avatar is no longer referenced after
    // the next switch.
    camController = Ref<CameraViewController>(controller);
    // Only an avatar that holds a player's camera rig can apply a mode.
    if (!controller) return;
    if (Configurations.empty()) {
        logError(cat("CameraViewConfiguration on '", gameObject().name(), "' has no modes, so mode '", name,
                     "' cannot be applied"));
        return;
    }
    // Copied before ActiveMode changes, so that the last line can tell a real switch from a
    // repeated one.
    std::string previous = ActiveMode;
    if (findEntry(Configurations, name))
        ActiveMode = name;
    else if (!findEntry(Configurations, ActiveMode))
        ActiveMode = Configurations.front().key;
    // Done even when the name is unchanged, so that a controller that has newly come under this
    // avatar receives the record.
    controller->Mode = Item(ActiveMode);
    // Announced once the mode is in place, and only when it changed.
    if (ActiveMode != previous) OnActiveModeSwitched.invoke(ActiveMode);
}

// Walks the list with wrap-around to the next entry that is marked and has a record. With three
// modes of which 1 is unmarked, forward from 0 gives 2, and forward again gives 0. The walk starts
// from the cycle's own stop, not from the active mode, so after a switch by name it goes on from
// where the cycle was.
void CameraViewConfiguration::SelectInCycle(bool scrollForward) {
    const int count = int(Configurations.size());
    auto inCycle = [&](int i) {
        return i >= 0 && i < count && Configurations[i].value && Configurations[i].value->IsInSelectionCycle;
    };
    // An empty list, an index out of range or an unmarked current stop ends the call here. This
    // keeps count above zero for the modulo below and guarantees that the loop ends, at the latest
    // back at start.
    if (!inCycle(cycleActiveMode)) return;
    const int start = cycleActiveMode;
    do {
        // Adding count keeps the backward step from going negative: with 3 modes, 0 becomes (0 + 3
        // - 1) % 3 = 2, whereas -1 % 3 is -1 in C++.
        cycleActiveMode =
            scrollForward ? (cycleActiveMode + 1) % count : (cycleActiveMode + count - 1) % count;
    } while (!inCycle(cycleActiveMode) && cycleActiveMode != start);
    // The switch goes by key and findEntry takes the first match, so of two entries sharing a key
    // the earlier one is activated.
    setActiveMode(Configurations[cycleActiveMode].key);
}

void CameraViewConfiguration::ReturnToCycle() {
    const int count = int(Configurations.size());
    if (cycleActiveMode < 0 || cycleActiveMode >= count) return;
    const Entry& e = Configurations[cycleActiveMode];
    if (e.value && e.value->IsInSelectionCycle) setActiveMode(e.key);
}

using CameraMode = CameraViewConfiguration::CameraConfiguration;

PEEL_REFLECT(CameraMode::UpAxisSource, "CameraViewConfiguration.CameraConfiguration.UpAxisSource") {
    type.doc("Where a camera mode's pivot takes its up axis from: the world, against the avatar's constant "
             "force, the avatar, against the physics gravity, or the pivot object.");
    using U = CameraMode::UpAxisSource;
    type.enumerator("GlobalUp", U::GlobalUp)
        .enumerator("NegativeConstantForce", U::NegativeConstantForce)
        .enumerator("AvatarUp", U::AvatarUp)
        .enumerator("NegativePhysicsGravity", U::NegativePhysicsGravity)
        .enumerator("OriginUp", U::OriginUp);
}

PEEL_REFLECT(CameraMode::ForwardAxisSource, "CameraViewConfiguration.CameraConfiguration.ForwardAxisSource") {
    type.doc("Where a camera mode's pivot takes its forward axis from: the world, the turning of the "
             "avatar's parent, the avatar, the avatar's parent or the pivot object.");
    using F = CameraMode::ForwardAxisSource;
    type.enumerator("GlobalForward", F::GlobalForward)
        .enumerator("TrackParentDelta", F::TrackParentDelta)
        .enumerator("AvatarForward", F::AvatarForward)
        .enumerator("AvatarParentForward", F::AvatarParentForward)
        .enumerator("OriginForward", F::OriginForward);
}

namespace {
// Each follow mode's name in scene files, by a switch without a default: a
// mode added to the enum and not named here fails the build. The modes are
// numbered from 0 without gaps, so the registration walks them in order.
const char* autofollowName(CameraMode::AutofollowMode mode) {
    using A = CameraMode::AutofollowMode;
    switch (mode) {
    case A::None:
        return "None";
    case A::AvatarVelocity:
        return "AvatarVelocity";
    case A::ZeroRotation:
        return "ZeroRotation";
    }
    // Reached for a number past the last mode. The registration loop relies on this null to stop:
    // 0, 1 and 2 give names, 3 ends it.
    return nullptr;
}
} // namespace

PEEL_REFLECT(CameraMode::AutofollowMode, "CameraViewConfiguration.CameraConfiguration.AutofollowMode") {
    type.doc("What the view drifts back to after the player stops turning it: nothing, the avatar's "
             "direction of travel, or straight ahead of the pivot.");
    using A = CameraMode::AutofollowMode;
    for (int i = 0; const char* name = autofollowName(A(i)); ++i)
        type.enumerator(name, A(i));
}

PEEL_REFLECT(CameraMode, "CameraViewConfiguration.CameraConfiguration") {
    type.doc("One camera mode. The controller holds the active record itself, so a change to it acts on the "
             "running camera at once.");
    using M = CameraMode;
    // The defaults of the fractions matter: FOVLerp 0 leaves the cameras' own field of view as it
    // is, whatever FOV says. The fractions are applied per frame, so the same value settles faster
    // at a higher frame rate.
    type.field("IsInSelectionCycle", &M::IsInSelectionCycle)
        .doc("The mode is a stop of the selection cycle.")
        .field("Origin", &M::Origin, HeaderAttribute("Origin parameters"))
        .doc("The pivot: the view is computed from its position; also a possible source of the pivot's axes.")
        .field("OriginUpSource", &M::OriginUpSource)
        .doc("Where the pivot's up axis comes from.")
        .field("OriginForwardSource", &M::OriginForwardSource)
        .doc("Where the pivot's forward axis comes from.")
        .field("OriginSlerp", &M::OriginSlerp, InspectorRange(0, 1))
        .doc("Fraction by which the pivot rotation turns towards its axes each frame.")
        .field("Distance", &M::Distance, HeaderAttribute("View parameters"))
        .doc("Wanted distance of the camera behind the pivot, in world units.")
        .field("FocusDistance", &M::FocusDistance)
        .doc("How far along the view the look point is searched, world units.")
        .field("DistanceLerp", &M::DistanceLerp, InspectorRange(0, 1))
        .doc("Fraction of the way the camera's distance moves back towards Distance each frame; at 0 the "
             "camera never leaves the pivot.")
        .needsValue()
        .field("Autofollow", &M::Autofollow, HeaderAttribute("Autofollow parameters"))
        .doc("How the view returns when the player stops turning it.")
        .field("AutofollowLerp", &M::AutofollowLerp, InspectorRange(0, 1))
        .doc("Fraction by which autofollow turns the view each frame.")
        .field("AutofollowTimeout", &M::AutofollowTimeout)
        .doc("Seconds without view input before autofollow starts.")
        .field("XLimit", &M::XLimit, HeaderAttribute("Limits properties"), MinMaxField(-180, 180))
        .doc("Allowed yaw of the view relative to the pivot, degrees.")
        .field("YLimit", &M::YLimit, MinMaxField(-180, 180))
        .doc("Allowed pitch of the view relative to the pivot, degrees (positive looks down).")
        .field("FOV", &M::FOV, HeaderAttribute("FOV parameters"), InspectorRange(0, 180))
        .doc("Vertical field of view of the cameras, degrees.")
        .field("FOVLerp", &M::FOVLerp, InspectorRange(0, 1))
        .doc("Fraction by which the cameras' field of view moves towards FOV each frame.");
}

PEEL_REFLECT(CameraViewConfiguration::Entry, "CameraViewConfiguration.Entry") {
    type.doc("One named camera mode of a configuration.");
    using E = CameraViewConfiguration::Entry;
    type.field("key", &E::key)
        .doc("The mode's name, as ActiveMode and mode switches name it.")
        .field("value", &E::value)
        .doc("The mode's camera settings, shared with the camera view controller while the mode is active.");
}

PEEL_REFLECT(CameraViewConfiguration, "CameraViewConfiguration") {
    type.doc("The camera modes an avatar carries. Making a mode active hands its record to the camera view "
             "controller of the player rig inside the avatar; one input can step through the modes marked "
             "for the selection cycle while the others stay reachable by name.");
    using C = CameraViewConfiguration;
    // cycleActiveMode is a position while ActiveMode is a key: reordering Configurations can move
    // the cycle's stop to another mode but does not change the active one.
    type.base<ComponentBaseConfiguration>()
        .stored("Configurations", &C::Configurations, HideInInspector())
        .doc("The modes, in cycle order.")
        .stored("camController", &C::camController, HideInInspector())
        .doc("The camera view controller found at the last mode switch.")
        .stored("cycleActiveMode", &C::cycleActiveMode, HideInInspector())
        .doc("Index into Configurations of the cycle's current stop.")
        .operation("SelectInCycle", &C::SelectInCycle)
        .doc("Steps to the next (or previous) mode of the selection cycle.")
        .operation("ReturnToCycle", &C::ReturnToCycle)
        .doc("Makes the cycle's current stop active again after a mode chosen by name.");
}

} // namespace peel
