#pragma once
#include <string>

#include "engine/core/component.h"
#include "kit/input/avatar_overall_input.h"

namespace peel {

// Flies its object on an avatar's inputs (a free camera, or anything that
// moves without physics): a horizontal direction and rise and descend
// buttons, applied every late frame either in the object's own frame or in a
// level frame that keeps only its heading. The step is per frame. With
// TurnWithView the object first takes the rotation the avatar's camera looks
// with, so a free camera flies where its view looks.
class CameraMovementController : public Component {
public:
    enum class MotionType { Local = 0, Global = 1 };

    std::string HorizontalDirection = "CameraHorizontal";
    std::string RiseButton = "CameraRise";
    std::string DescendButton = "CameraDescend";
    MotionType Motion = MotionType::Local;
    float Speed = 0.1f;
    bool TurnWithView = false;

    void ToggleMotionType() { Motion = Motion == MotionType::Local ? MotionType::Global : MotionType::Local; }

    void start() override;
    void update() override;
    void lateUpdate() override;

private:
    PEEL_REFLECT_PRIVATE(CameraMovementController);
    Ref<AvatarOverallInput> input;
};

} // namespace peel
