#pragma once
#include <memory>
#include <vector>

#include "engine/core/math.h"
#include "kit/camera/component_base_configuration.h"

namespace peel {

class CameraViewController;
class Transform;

// The camera modes an avatar carries. Making a mode active hands its record
// to the camera view controller of the player rig inside the avatar; one
// input can step through the modes marked for the selection cycle while the
// others stay reachable by name.
class CameraViewConfiguration : public ComponentBaseConfiguration {
public:
    // One camera mode. The controller holds the active record itself, so a
    // change to it acts on the running camera at once.
    struct CameraConfiguration {
        enum class UpAxisSource {
            GlobalUp = 0,
            NegativeConstantForce = 1,
            AvatarUp = 2,
            NegativePhysicsGravity = 3,
            OriginUp = 4
        };
        enum class ForwardAxisSource {
            GlobalForward = 0,
            TrackParentDelta = 1,
            AvatarForward = 2,
            AvatarParentForward = 3,
            OriginForward = 4
        };
        // Numbered from 0 without gaps: the registration walks them by number
        // (camera_view_configuration.cpp names each).
        enum class AutofollowMode { None = 0, AvatarVelocity = 1, ZeroRotation = 2 };

        bool IsInSelectionCycle = false;
        Ref<Transform> Origin;
        UpAxisSource OriginUpSource = UpAxisSource::GlobalUp;
        ForwardAxisSource OriginForwardSource = ForwardAxisSource::GlobalForward;
        float OriginSlerp = 1;
        float Distance = 0;
        float FocusDistance = 50;
        float DistanceLerp = 0;
        AutofollowMode Autofollow = AutofollowMode::None;
        float AutofollowLerp = 0;
        float AutofollowTimeout = 3;
        Vec2 XLimit{-180, 180};
        Vec2 YLimit{-70, 70};
        float FOV = 0;
        float FOVLerp = 0;
    };
    using Mode = std::shared_ptr<CameraConfiguration>;
    using Entry = ConfigurationBase<Mode>;

    std::string activeMode() const override { return ActiveMode; }
    // Switches to the mode of that name (falling back to the stored mode,
    // then to the first one) when a camera rig sits inside this avatar.
    void setActiveMode(const std::string& name) override;

    // Steps to the next (or previous) mode of the selection cycle.
    void SelectInCycle(bool scrollForward);
    // Makes the cycle's current stop active again after a mode chosen by name.
    void ReturnToCycle();

    std::vector<Entry>& configurations() { return Configurations; }

protected:
    Mode Item(std::string_view key) const;

private:
    PEEL_REFLECT_PRIVATE(CameraViewConfiguration);
    std::vector<Entry> Configurations;
    Ref<CameraViewController> camController;
    int cycleActiveMode = 0;
};

} // namespace peel
