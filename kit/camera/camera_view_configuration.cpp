#include "kit/camera/camera_view_configuration.h"

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/transform.h"
#include "engine/reflect/type_builder.h"
#include "kit/camera/camera_view_controller.h"
#include "kit/foundations/inspector_attributes.h"

namespace peel {

CameraViewConfiguration::Mode CameraViewConfiguration::Item(std::string_view key) const {
    const Entry* e = findEntry(Configurations, key);
    return e ? e->value : nullptr;
}

void CameraViewConfiguration::setActiveMode(const std::string& name) {
    CameraViewController* controller = gameObject().getComponentInChildren<CameraViewController>();
    camController = Ref<CameraViewController>(controller);
    // Only an avatar that holds a player's camera rig can apply a mode.
    if (!controller) return;
    if (Configurations.empty()) {
        logError(cat("CameraViewConfiguration on '", gameObject().name(), "' has no modes, so mode '", name,
                     "' cannot be applied"));
        return;
    }
    std::string previous = ActiveMode;
    if (findEntry(Configurations, name))
        ActiveMode = name;
    else if (!findEntry(Configurations, ActiveMode))
        ActiveMode = Configurations.front().key;
    controller->Mode = Item(ActiveMode);
    // Announced once the mode is in place, and only when it changed.
    if (ActiveMode != previous) OnActiveModeSwitched.invoke(ActiveMode);
}

void CameraViewConfiguration::SelectInCycle(bool scrollForward) {
    const int count = int(Configurations.size());
    auto inCycle = [&](int i) {
        return i >= 0 && i < count && Configurations[i].value && Configurations[i].value->IsInSelectionCycle;
    };
    if (!inCycle(cycleActiveMode)) return;
    const int start = cycleActiveMode;
    do {
        cycleActiveMode =
            scrollForward ? (cycleActiveMode + 1) % count : (cycleActiveMode + count - 1) % count;
    } while (!inCycle(cycleActiveMode) && cycleActiveMode != start);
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
    using U = CameraMode::UpAxisSource;
    type.enumerator("GlobalUp", U::GlobalUp)
        .enumerator("NegativeConstantForce", U::NegativeConstantForce)
        .enumerator("AvatarUp", U::AvatarUp)
        .enumerator("NegativePhysicsGravity", U::NegativePhysicsGravity)
        .enumerator("OriginUp", U::OriginUp);
}

PEEL_REFLECT(CameraMode::ForwardAxisSource, "CameraViewConfiguration.CameraConfiguration.ForwardAxisSource") {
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
    return nullptr;
}
} // namespace

PEEL_REFLECT(CameraMode::AutofollowMode, "CameraViewConfiguration.CameraConfiguration.AutofollowMode") {
    using A = CameraMode::AutofollowMode;
    for (int i = 0; const char* name = autofollowName(A(i)); ++i)
        type.enumerator(name, A(i));
}

PEEL_REFLECT(CameraMode, "CameraViewConfiguration.CameraConfiguration") {
    using M = CameraMode;
    type.field("IsInSelectionCycle", &M::IsInSelectionCycle)
        .field("Origin", &M::Origin, HeaderAttribute("Origin parameters"))
        .field("OriginUpSource", &M::OriginUpSource)
        .field("OriginForwardSource", &M::OriginForwardSource)
        .field("OriginSlerp", &M::OriginSlerp, InspectorRange(0, 1))
        .field("Distance", &M::Distance, HeaderAttribute("View parameters"))
        .field("FocusDistance", &M::FocusDistance)
        .field("DistanceLerp", &M::DistanceLerp, InspectorRange(0, 1))
        .field("Autofollow", &M::Autofollow, HeaderAttribute("Autofollow parameters"))
        .field("AutofollowLerp", &M::AutofollowLerp, InspectorRange(0, 1))
        .field("AutofollowTimeout", &M::AutofollowTimeout)
        .field("XLimit", &M::XLimit, HeaderAttribute("Limits properties"), MinMaxField(-180, 180))
        .field("YLimit", &M::YLimit, MinMaxField(-180, 180))
        .field("FOV", &M::FOV, HeaderAttribute("FOV parameters"), InspectorRange(0, 180))
        .field("FOVLerp", &M::FOVLerp, InspectorRange(0, 1));
}

PEEL_REFLECT(CameraViewConfiguration::Entry, "CameraViewConfiguration.Entry") {
    using E = CameraViewConfiguration::Entry;
    type.field("key", &E::key).field("value", &E::value);
}

PEEL_REFLECT(CameraViewConfiguration, "CameraViewConfiguration") {
    using C = CameraViewConfiguration;
    type.base<ComponentBaseConfiguration>()
        .stored("Configurations", &C::Configurations, HideInInspector())
        .stored("camController", &C::camController, HideInInspector())
        .stored("cycleActiveMode", &C::cycleActiveMode, HideInInspector())
        .operation("SelectInCycle", &C::SelectInCycle)
        .operation("ReturnToCycle", &C::ReturnToCycle);
}

} // namespace peel
