/*
 * Shows a joystick's state with two graphics. start() records their colours and the rect that the
 * base is placed in; update() polls the controller, shows or hides both graphics, and while the
 * joystick is active moves them from its start position and direction.
 */
#include "kit/input/touchscreen_joystick_animator.h"

#include "engine/core/game_object.h"
#include "engine/core/transform.h"
#include "engine/reflect/type_builder.h"

namespace peel {

namespace {
// Gives null when the graphic, its parent or the parent's RectTransform is missing; update() then
// skips placement.
RectTransform* parentRect(const Graphic* g) {
    const Transform* p = g ? g->transform().parent() : nullptr;
    return p ? p->gameObject().getComponent<RectTransform>() : nullptr;
}
} // namespace

void TouchscreenJoystickAnimator::start() {
    // Saved before update() first overwrites the colours with transparent black; they could not be
    // restored afterwards.
    if (Base) baseColor = Base->color;
    if (Button) buttonColor = Button->color;
    joystickRect = Ref<RectTransform>(parentRect(Base.get()));
    canvas = Ref<Canvas>(gameObject().getComponentInParent<Canvas>());
}

void TouchscreenJoystickAnimator::update() {
    TouchscreenJoystickController* joystick = Controller.get();
    Graphic* base = Base.get();
    Graphic* knob = Button.get();
    if (!joystick || !base || !knob) return;
    bool active = joystick->IsActive();
    base->color = active ? baseColor : Color{0, 0, 0, 0};
    knob->color = active ? buttonColor : Color{0, 0, 0, 0};
    if (!active) return;
    RectTransform* space = joystickRect.get();
    RectTransform* baseRect = base->rectTransform();
    RectTransform* knobRect = knob->rectTransform();
    if (!space || !baseRect || !knobRect) return;
    const Component* camera = canvas ? canvas->worldCamera.get() : nullptr;
    Vec2 local;
    // The touch start is in screen pixels, while anchoredPosition is in the parent's space. If the
    // conversion fails, the ring stays where it was.
    if (screenPointToLocalPointInRectangle(*space, joystick->StartPosition(), camera, local))
        baseRect->anchoredPosition = local;
    // The base's width scales both axes, so the knob's reach is the same in every direction: a
    // width of 200 and a direction of (0.6, 0.8) give (120, 160).
    knobRect->anchoredPosition = joystick->record().Direction * baseRect->sizeDelta.x;
}

PEEL_REFLECT(TouchscreenJoystickAnimator, "TouchscreenJoystickAnimator") {
    type.doc("Draws a joystick under the finger: the base ring where the touch began, the knob pushed by the "
             "deflection; both hidden while the joystick is idle.");
    using A = TouchscreenJoystickAnimator;
    type.base<Component>()
        .field("Base", &A::Base)
        .doc("The joystick's base ring; placed where the touch began.")
        .field("Button", &A::Button)
        .doc("The joystick's knob; placed by the deflection.")
        .field("Controller", &A::Controller)
        .doc("The joystick it draws; none draws nothing.")
        .needsValue();
}

} // namespace peel
