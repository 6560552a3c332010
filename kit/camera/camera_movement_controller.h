#pragma once
#include <string>

#include "engine/core/component.h"
#include "kit/input/avatar_overall_input.h"

namespace peel {

// Flies its object on an avatar's inputs (a free camera, or anything that
// moves without physics): a horizontal direction and rise and descend
// buttons, applied every late frame either in the object's own frame or in a
// level frame that keeps only its heading. The step is per frame.
class CameraMovementController : public Component {
public:
    enum class MotionType { Local = 0, Global = 1 };

    std::string HorizontalDirection = "CameraHorizontal";
    std::string RiseButton = "CameraRise";
    std::string DescendButton = "CameraDescend";
    MotionType Motion = MotionType::Local;
    float Speed = 0.1f;

    void ToggleMotionType() { Motion = Motion == MotionType::Local ? MotionType::Global : MotionType::Local; }

    void start() override;
    void lateUpdate() override;

private:
    friend struct CameraMovementControllerAccess;
    Ref<AvatarOverallInput> input;
};

} // namespace peel
