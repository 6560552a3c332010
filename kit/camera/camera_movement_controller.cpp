/*
 * Moves an object by an avatar's direction and button inputs. The avatar's input component is
 * looked up once at start, and both per-frame callbacks do nothing without it. The frame update
 * may turn the object to the look rotation; the late update then reads that rotation, builds a
 * motion vector of length one at most, and adds it to the position.
 */
#include "kit/camera/camera_movement_controller.h"

#include "engine/core/game_object.h"
#include "engine/core/transform.h"
#include "engine/reflect/type_builder.h"
#include "kit/input/virtual_input_name.h"

namespace peel {

void CameraMovementController::start() {
    // Looked up only here, so moving the object under another avatar later keeps the first one's
    // inputs.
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
    // Local keeps the full rotation, so on a pitched object the rise button moves along its tilted
    // up axis. Global keeps only the turn about the world's up, so rising is vertical.
    if (Motion == MotionType::Global) {
        Vec3 heading = math::projectOnPlane(transform().forward(), math::Up);
        // Looking straight up or down has no heading: the level frame keeps the object's up as its forward.
        if (glm::dot(heading, heading) < 1e-10f) heading = math::projectOnPlane(transform().up(), math::Up);
        frame = glm::dot(heading, heading) < 1e-10f ? math::Identity : math::lookRotation(heading, math::Up);
    }
    // Rise wins when both buttons are held; the two do not cancel out.
    float y = rise && rise->isPressed() ? 1.0f : descend && descend->isPressed() ? -1.0f : 0.0f;
    Vec3 motion(direction.x, y, direction.y);
    // Only longer vectors are shortened, so a half-pushed direction stays slow. Direction (1, 0)
    // with rise gives (1, 1, 0), which becomes about (0.71, 0.71, 0): at Speed 0.1 the step is
    // still 0.1.
    if (glm::dot(motion, motion) > 1) motion = glm::normalize(motion);
    transform().setPosition(transform().position() + frame * motion * Speed);
}

PEEL_REFLECT(CameraMovementController::MotionType, "CameraMovementController.MotionType") {
    type.doc("The frame motion is applied in: the object's own axes (Local) or a level frame that keeps only "
             "its heading.");
    using M = CameraMovementController::MotionType;
    type.enumerator("Local", M::Local).enumerator("Global", M::Global);
}

PEEL_REFLECT(CameraMovementController, "CameraMovementController") {
    type.doc("Flies its object on an avatar's inputs (a free camera, or anything that moves without "
             "physics): a horizontal direction and rise and descend buttons, applied every late frame either "
             "in the object's own frame or in a level frame that keeps only its heading.");
    using C = CameraMovementController;
    type.base<Component>()
        .field("HorizontalDirection", &C::HorizontalDirection, HeaderAttribute("Input"))
        .doc("Name of the direction input for horizontal motion.")
        .mark(VirtualInputName())
        .field("RiseButton", &C::RiseButton)
        .doc("Name of the button input that moves up.")
        .mark(VirtualInputName())
        .field("DescendButton", &C::DescendButton)
        .doc("Name of the button input that moves down.")
        .mark(VirtualInputName())
        .field("Motion", &C::Motion, HeaderAttribute("Parameters"))
        .doc("The frame in which motion is applied.")
        .field("Speed", &C::Speed)
        .doc("Distance moved per frame at full input, in world units.")
        .field("TurnWithView", &C::TurnWithView)
        .doc("Turn the object to the avatar's look rotation every frame, so that Local motion follows "
             "the view.")
        .operation("ToggleMotionType", &C::ToggleMotionType)
        .doc("Switches Motion between Local and Global.");
}

} // namespace peel
