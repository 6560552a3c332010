/*
 * Pointer events keep a count of held presses, and lateUpdate() turns that count and the
 * interactable flag into a tint on the target graphic each frame. A click event goes through the
 * same Click() that code can call, so both obey the same checks before onClick runs. Disabling the
 * button clears the held presses.
 */
#include "engine/ui/button.h"

#include "engine/core/game_object.h"
#include "engine/reflect/type_builder.h"

namespace peel {

void Button::awake() {
    if (!gameObject().getComponent<RectTransform>()) gameObject().addComponent<RectTransform>();
}

// Looked up anew on each call, so a changed targetGraphic counts from the next use; null when
// there is neither, which callers must check.
Graphic* Button::graphic() const {
    if (Graphic* g = targetGraphic.get()) return g;
    return gameObject().getComponent<Graphic>();
}

void Button::onDisable() {
    pressCount_ = 0;
    if (Graphic* g = graphic()) g->setTint(Color(1, 1, 1, 1));
}

void Button::lateUpdate() {
    Graphic* g = graphic();
    if (!g) return;
    // Not interactable wins over pressed: a button switched off in mid-press shows disabledColor
    // at once, though the press stays counted.
    g->setTint(!interactable ? disabledColor : pressed() ? pressedColor : normalColor);
}

void Button::Click() {
    if (!interactable || !isActiveAndEnabled()) return;
    // Counted before the handlers run, so clickCount() read inside one already includes this
    // click.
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
        // A press made while not interactable was not counted, but its release still comes here;
        // without the check the count would fall to -1 and the next press would only bring it to
        // 0, showing nothing.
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
    type.doc("A clickable UI element: a press and a release of the same pointer over it invokes onClick.");
    type.base<Component>()
        .field("interactable", &Button::interactable)
        .doc("Whether the button takes clicks; off, it shows disabledColor.")
        .field("onClick", &Button::onClick)
        .doc("Invoked when a press and release of the same pointer happen over the button.")
        .field("targetGraphic", &Button::targetGraphic)
        .doc("None: the graphic on the same object.")
        .field("normalColor", &Button::normalColor)
        .doc("Tint of the target graphic at rest.")
        .field("pressedColor", &Button::pressedColor)
        .doc("Tint while pressed.")
        .field("disabledColor", &Button::disabledColor)
        .doc("Tint while not interactable.")
        .property("pressed", &Button::pressed)
        .doc("Whether a pointer holds the button down now.")
        .operation("Click", &Button::Click)
        .doc("Invokes onClick as a click would (when interactable and active).");
}

} // namespace peel
