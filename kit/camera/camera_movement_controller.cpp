#include "kit/camera/camera_movement_controller.h"

#include "engine/core/game_object.h"
#include "engine/core/transform.h"
#include "engine/reflect/type_builder.h"

namespace peel {

void CameraMovementController::start() {
    input = Ref<AvatarOverallInput>(gameObject().getComponentInParent<AvatarOverallInput>());
}

void CameraMovementController::update() {
    // Turned in the frame update, before the view places the camera below it in the late one.
    if (AvatarOverallInput* avatar = input.get(); avatar && TurnWithView)
        transform().setRotation(avatar->LookRotation);
}

void CameraMovementController::lateUpdate() {
    AvatarOverallInput* avatar = input.get();
    if (!avatar) return;
    // A missing name is logged once by the avatar; that input then reads as idle.
    auto* horizontal = avatar->input(HorizontalDirection);
    auto* rise = avatar->input(RiseButton);
    auto* descend = avatar->input(DescendButton);
    Vec2 direction = horizontal ? horizontal->Direction : Vec2(0);

    Quat frame = transform().rotation();
    if (Motion == MotionType::Global) {
        Vec3 heading = math::projectOnPlane(transform().forward(), math::Up);
        // Looking straight up or down has no heading: the level frame keeps the object's up as its forward.
        if (glm::dot(heading, heading) < 1e-10f) heading = math::projectOnPlane(transform().up(), math::Up);
        frame = glm::dot(heading, heading) < 1e-10f ? math::Identity : math::lookRotation(heading, math::Up);
    }
    float y = rise && rise->isPressed() ? 1.0f : descend && descend->isPressed() ? -1.0f : 0.0f;
    Vec3 motion(direction.x, y, direction.y);
    if (glm::dot(motion, motion) > 1) motion = glm::normalize(motion);
    transform().setPosition(transform().position() + frame * motion * Speed);
}

PEEL_REFLECT(CameraMovementController::MotionType, "CameraMovementController.MotionType") {
    using M = CameraMovementController::MotionType;
    type.enumerator("Local", M::Local).enumerator("Global", M::Global);
}

PEEL_REFLECT(CameraMovementController, "CameraMovementController") {
    using C = CameraMovementController;
    type.base<Component>()
        .field("HorizontalDirection", &C::HorizontalDirection, HeaderAttribute("Input"))
        .field("RiseButton", &C::RiseButton)
        .field("DescendButton", &C::DescendButton)
        .field("Motion", &C::Motion, HeaderAttribute("Parameters"))
        .field("Speed", &C::Speed)
        .field("TurnWithView", &C::TurnWithView)
        .operation("ToggleMotionType", &C::ToggleMotionType);
}

} // namespace peel
