#pragma once
#include "engine/core/color.h"
#include "engine/reflect/event_list.h"
#include "engine/ui/graphic.h"
#include "engine/ui/pointer_event.h"

namespace peel {

// A clickable UI element: a press and a release of the same pointer over it
// invokes onClick. While pressed (or not interactable) its target graphic is
// tinted.
class Button final : public Component, public PointerHandler {
public:
    bool interactable = true;
    EventList<> onClick;
    Ref<Graphic> targetGraphic; // none: the graphic on the same object
    Color normalColor{1, 1, 1, 1};
    Color pressedColor{0.78f, 0.78f, 0.78f, 1};
    Color disabledColor{0.78f, 0.78f, 0.78f, 0.5f};

    void awake() override;
    void onDisable() override;
    void lateUpdate() override;

    bool pressed() const { return pressCount_ > 0; }
    // Invokes onClick as a click would (when interactable and active).
    void Click();
    uint64_t clickCount() const { return clicks_; }

    bool wantsPointerEvent(PointerEventType type) const override;
    void onPointerEvent(PointerEventType type, const PointerEventData& data) override;

private:
    Graphic* graphic() const;
    int pressCount_ = 0;
    uint64_t clicks_ = 0;
};

} // namespace peel
