/*
 * Turns pointer events into a press count and clicks, and shows the state as a tint. Down and up
 * events change the count, which lateUpdate reads to colour the graphic. Click checks the button's
 * state itself, so direct calls obey the same rule.
 */
#include "engine/ui/button.h"

#include "engine/core/game_object.h"
#include "engine/reflect/type_builder.h"

namespace peel {

void Button::awake() {
    if (!gameObject().getComponent<RectTransform>()) gameObject().addComponent<RectTransform>();
}

Graphic* Button::graphic() const {
    if (Graphic* g = targetGraphic.get()) return g;
    return gameObject().getComponent<Graphic>();
}

void Button::onDisable() {
    // Presses still held are forgotten, so the button does not come back looking pressed.
    pressCount_ = 0;
    if (Graphic* g = graphic()) g->setTint(Color(1, 1, 1, 1));
}

void Button::lateUpdate() {
    Graphic* g = graphic();
    if (!g) return;
    // Not interactable wins over pressed, even while a press is still counted.
    g->setTint(!interactable ? disabledColor : pressed() ? pressedColor : normalColor);
}

void Button::Click() {
    if (!interactable || !isActiveAndEnabled()) return;
    ++clicks_;
    onClick.invoke();
}

bool Button::wantsPointerEvent(PointerEventType type) const {
    return type == PointerEventType::PointerDown || type == PointerEventType::PointerUp ||
           type == PointerEventType::PointerClick;
}

void Button::onPointerEvent(PointerEventType type, const PointerEventData&) {
    switch (type) {
    case PointerEventType::PointerDown:
        if (interactable) ++pressCount_;
        break;
    case PointerEventType::PointerUp:
        // A press made while not interactable was not counted, so its release can arrive at zero;
        // the count must not go negative.
        if (pressCount_ > 0) --pressCount_;
        break;
    case PointerEventType::PointerClick:
        Click();
        break;
    default:
        break;
    }
}

PEEL_REFLECT(Button, "Button") {
    type.base<Component>()
        .field("interactable", &Button::interactable)
        .field("onClick", &Button::onClick)
        .field("targetGraphic", &Button::targetGraphic)
        .field("normalColor", &Button::normalColor)
        .field("pressedColor", &Button::pressedColor)
        .field("disabledColor", &Button::disabledColor)
        .property("pressed", &Button::pressed)
        .operation("Click", &Button::Click);
}

} // namespace peel
