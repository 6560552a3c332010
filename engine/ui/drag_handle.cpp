/*
 * A press stores the pointer's id, its screen point and the element's anchoredPosition; update()
 * then moves the element each frame from those stored values until the same pointer is released.
 * One pointer drags at a time: presses by others are ignored while an id is held.
 */
#include "engine/ui/drag_handle.h"

#include "engine/core/engine.h"
#include "engine/reflect/type_builder.h"
#include "engine/ui/event_system.h"
#include "engine/ui/rect_transform.h"

namespace peel {

bool DragHandle::wantsPointerEvent(PointerEventType type) const {
    return type == PointerEventType::PointerDown || type == PointerEventType::PointerUp;
}

void DragHandle::onPointerEvent(PointerEventType type, const PointerEventData& data) {
    auto* rect = gameObject().getComponent<RectTransform>();
    if (!rect) return;
    if (type == PointerEventType::PointerDown && !pointerId_) {
        pointerId_ = data.pointerId;
        grabPoint_ = data.position;
        grabPosition_ = rect->anchoredPosition;
    } else if (type == PointerEventType::PointerUp && pointerId_ == data.pointerId) {
        // The release point is applied first, so onDrop reports where the pointer let go, not
        // where the last update() left the element. The id is cleared before the handlers run, so
        // dragging() is already false in them.
        follow(data.position);
        pointerId_.reset();
        onDrop.invoke(rect->anchoredPosition);
    }
}

void DragHandle::update() {
    if (!pointerId_) return;
    auto* events = engine().find<EventSystem>();
    std::optional<Vec2> at = events ? events->pointerPosition(*pointerId_) : std::nullopt;
    // With no position for the pointer the element stays put and the drag goes on.
    if (at) follow(*at);
}

void DragHandle::follow(Vec2 screenPoint) {
    auto* rect = gameObject().getComponent<RectTransform>();
    if (!rect) return;
    // anchoredPosition is in the parent's units: take the element's own
    // scale back out of its pixels per unit.
    Vec2 own(transform().localScale().x, transform().localScale().y);
    Vec2 perUnit = rect->box().scale;
    for (int i = 0; i < 2; ++i) {
        // With a box scale of 3 and an own scale of 1.5, one parent unit is 2 pixels, so a pointer
        // 100 pixels from the grab moves the element 50 units. The zero checks keep both divisions
        // defined.
        if (own[i] != 0) perUnit[i] /= own[i];
        if (perUnit[i] == 0) perUnit[i] = 1;
    }
    // Measured from the grab rather than added frame by frame, so rounding errors do not build up.
    rect->anchoredPosition = grabPosition_ + (screenPoint - grabPoint_) / perUnit;
}

// Ends the drag without onDrop, leaving the element where it last was.
void DragHandle::onDisable() {
    pointerId_.reset();
}

PEEL_REFLECT(DragHandle, "DragHandle") {
    type.doc("Lets a pointer drag its UI element around: a press on the element grabs it, the element "
             "follows the pointer while it stays pressed, and the release drops it.");
    type.base<Component>()
        .field("onDrop", &DragHandle::onDrop)
        .doc("Invoked once per drop with the element's new anchoredPosition.");
}

} // namespace peel
