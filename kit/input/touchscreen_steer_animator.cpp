/*
 * Shows a steering wheel's state with one graphic. start() records its colour and its parent rect;
 * update() polls the controller, hides the graphic while the wheel is idle, and otherwise places
 * it at the touch start and rotates it by the axis.
 */
#include "kit/input/touchscreen_steer_animator.h"

#include "engine/core/game_object.h"
#include "engine/core/transform.h"
#include "engine/reflect/type_builder.h"

namespace peel {

void TouchscreenSteerAnimator::start() {
    // Taken before update() can make the graphic transparent, since this is the colour it is shown
    // with again.
    if (Steer) steerColor = Steer->color;
    canvas = Ref<Canvas>(gameObject().getComponentInParent<Canvas>());
    const Transform* p = Steer ? Steer->transform().parent() : nullptr;
    steerRect = Ref<RectTransform>(p ? p->gameObject().getComponent<RectTransform>() : nullptr);
}

void TouchscreenSteerAnimator::update() {
    TouchscreenSteerController* wheel = Controller.get();
    Graphic* steer = Steer.get();
    if (!wheel || !steer) return;
    bool active = wheel->IsActive();
    steer->color = active ? steerColor : Color{0, 0, 0, 0};
    if (!active) return;
    RectTransform* space = steerRect.get();
    RectTransform* rect = steer->rectTransform();
    // The colour is already set by now, so a wheel without a rect or a parent rect still shows and
    // hides but is neither moved nor turned.
    if (!space || !rect) return;
    const Component* camera = canvas ? canvas->worldCamera.get() : nullptr;
    Vec2 local;
    // Converts screen pixels to the parent's space; on failure the wheel keeps its last position
    // but is still turned below.
    if (screenPointToLocalPointInRectangle(*space, wheel->StartPosition(), camera, local))
        rect->anchoredPosition = local;
    Vec3 angles = steer->transform().localEulerAngles();
    // Sets an absolute angle, so nothing accumulates between frames: an axis of 0.5 with
    // SteerAngle 45 gives 22.5 degrees. The x and y angles are written back as read.
    steer->transform().setLocalEulerAngles({angles.x, angles.y, wheel->record().Axis * SteerAngle});
}

PEEL_REFLECT(TouchscreenSteerAnimator, "TouchscreenSteerAnimator") {
    type.doc("Draws a steering wheel under the finger, turned by the axis: SteerAngle degrees at full lock "
             "(positive turns counter-clockwise on the screen); hidden while the wheel is idle.");
    using A = TouchscreenSteerAnimator;
    type.base<Component>()
        .field("Steer", &A::Steer)
        .doc("The wheel graphic.")
        .field("SteerAngle", &A::SteerAngle)
        .doc("Wheel turn at full axis deflection, degrees.")
        .field("Controller", &A::Controller)
        .doc("The steering wheel it draws; none draws nothing.")
        .needsValue();
}

} // namespace peel
