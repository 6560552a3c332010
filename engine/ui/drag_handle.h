#pragma once
#include "engine/core/component.h"
#include "engine/reflect/event_list.h"
#include "engine/ui/pointer_event.h"

namespace peel {

class RectTransform;

// Lets a pointer drag its UI element around: a press on the element grabs
// it, the element follows the pointer while it stays pressed, and the
// release drops it. Moves the element's anchoredPosition, so the drop point
// is kept relative to the element's anchors.
class DragHandle final : public Component, public PointerHandler {
public:
    // Invoked once per drop with the element's new anchoredPosition.
    EventList<Vec2> onDrop;
    bool dragging() const { return pointerId_.has_value(); }

    void update() override;
    void onDisable() override;
    bool wantsPointerEvent(PointerEventType type) const override;
    void onPointerEvent(PointerEventType type, const PointerEventData& data) override;

private:
    void follow(Vec2 screenPoint);

    std::optional<int> pointerId_;
    Vec2 grabPoint_{0};    // the pointer at the grab, screen pixels
    Vec2 grabPosition_{0}; // anchoredPosition at the grab
};

} // namespace peel
