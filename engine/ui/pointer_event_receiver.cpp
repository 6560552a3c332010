/*
 * Matches incoming pointer events against a list of entries and invokes the callbacks of those
 * with the same type. The same list decides whether the object is offered an event at all, through
 * wantsPointerEvent. During delivery the event data is held as a member, since the callbacks take
 * no arguments and read it through current().
 */
#include "engine/ui/pointer_event_receiver.h"

#include "engine/reflect/type_builder.h"

namespace peel {

// An empty listener still adds an entry, so the object takes that event type even though nothing
// runs. The returned index holds only until an earlier entry is removed.
size_t PointerEventReceiver::addEntry(PointerEventType type, std::function<void()> listener) {
    Entry e;
    e.eventID = type;
    if (listener) e.callback.addListener(std::move(listener));
    triggers.push_back(std::move(e));
    return triggers.size() - 1;
}

bool PointerEventReceiver::wantsPointerEvent(PointerEventType type) const {
    for (const Entry& e : triggers)
        if (e.eventID == type) return true;
    return false;
}

void PointerEventReceiver::onPointerEvent(PointerEventType type, const PointerEventData& data) {
    current_ = data;
    // By index: a callback may add entries.
    for (size_t i = 0; i < triggers.size(); ++i)
        if (triggers[i].eventID == type) {
            // Invoking a copy keeps the running list alive if triggers reallocates. The size is
            // read again each round, so a matching entry appended by a callback runs in this same
            // delivery.
            EventList<> callback = triggers[i].callback; // a callback may also remove entries
            callback.invoke();
        }
}

PEEL_REFLECT(PointerEventType, "PointerEventType") {
    type.doc("A pointer event on a UI element: enter, exit, down, up or click.");
    type.enumerator("PointerEnter", PointerEventType::PointerEnter)
        .enumerator("PointerExit", PointerEventType::PointerExit)
        .enumerator("PointerDown", PointerEventType::PointerDown)
        .enumerator("PointerUp", PointerEventType::PointerUp)
        .enumerator("PointerClick", PointerEventType::PointerClick);
}

PEEL_REFLECT(PointerEventReceiver::Entry, "PointerEventEntry") {
    type.doc("One pointer event type and what it calls.");
    type.field("eventID", &PointerEventReceiver::Entry::eventID)
        .doc("The pointer event this entry answers.")
        .field("callback", &PointerEventReceiver::Entry::callback)
        .doc("Invoked when that event happens on the object.");
}

PEEL_REFLECT(PointerEventReceiver, "PointerEventReceiver") {
    type.doc("Turns pointer events on its object into event lists: each entry names an event type and a "
             "callback; entries run in list order, each for its own type.");
    type.base<Component>()
        .field("triggers", &PointerEventReceiver::triggers)
        .doc("The entries, run in list order.");
}

} // namespace peel
