#pragma once
#include <functional>
#include <vector>

#include "engine/core/component.h"
#include "engine/reflect/event_list.h"
#include "engine/ui/pointer_event.h"

namespace peel {

// Turns pointer events on its object into event lists: each entry names an
// event type and a callback; entries run in list order, each for its own type.
class PointerEventReceiver final : public Component, public PointerHandler {
public:
    struct Entry {
        PointerEventType eventID = PointerEventType::PointerClick;
        EventList<> callback;
    };
    std::vector<Entry> triggers;

    // Adds an entry with a run-time listener; returns the entry's index.
    size_t addEntry(PointerEventType type, std::function<void()> listener);
    // The event being delivered (valid inside a callback).
    const PointerEventData& current() const { return current_; }

    bool wantsPointerEvent(PointerEventType type) const override;
    void onPointerEvent(PointerEventType type, const PointerEventData& data) override;

private:
    PointerEventData current_;
};

} // namespace peel
