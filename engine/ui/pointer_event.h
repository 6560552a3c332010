#pragma once
#include "engine/core/game_object.h"
#include "engine/core/math.h"

namespace peel {

// The pointer events a UI element can receive (numbered as designers know them).
enum class PointerEventType {
    PointerEnter = 0,
    PointerExit = 1,
    PointerDown = 2,
    PointerUp = 3,
    PointerClick = 4
};

// Mouse buttons are pointers -1 (left), -2 (right), -3 (middle); fingers are
// their finger ids; pointers pressed by code count from -100 down.
struct PointerEventData {
    int pointerId = -1;
    int button = 0;   // 0 left, 1 right, 2 middle
    Vec2 position{0}; // screen pixels, bottom-left origin
    Vec2 pressPosition{0};
    Ref<GameObject> pointerEnter;    // the object the pointer is over (the graphic hit)
    Ref<GameObject> pointerPress;    // the object that took the press
    Ref<GameObject> rawPointerPress; // the graphic hit at the press
};

// A component that takes pointer events. The event system looks for the
// first object, from the graphic hit up through its parents, with a
// component that wants the event, and gives it to every such component on
// that object, in component order.
class PointerHandler {
public:
    virtual ~PointerHandler() = default;
    virtual bool wantsPointerEvent(PointerEventType type) const = 0;
    virtual void onPointerEvent(PointerEventType type, const PointerEventData& data) = 0;
};

} // namespace peel
