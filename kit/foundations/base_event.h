#pragma once
#include "engine/reflect/event_list.h"

namespace peel {

// The kit's event list: an event type derived from it can lock it, and a
// locked event invokes nobody.
template <class... Args> class BaseEvent : public EventList<Args...> {
    static_assert(sizeof...(Args) <= 4, "events carry at most four arguments");

public:
    void Invoke(Args... args) {
        if (Locked) return;
        this->invoke(args...);
    }

protected:
    bool Locked = false;
};

template <class... Args> struct ValueTraits<BaseEvent<Args...>> : ValueTraits<EventList<Args...>> {};

} // namespace peel
