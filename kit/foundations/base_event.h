#pragma once
#include "engine/reflect/event_list.h"

namespace peel {

// The kit's event list: an event type derived from it can lock it, and a
// locked event invokes nobody. The plain list is a protected base, so no
// caller can reach its invoke (or a reference to it) and slip past the lock.
template <class... Args> class BaseEvent : protected EventList<Args...> {
    static_assert(sizeof...(Args) <= 4, "events carry at most four arguments");
    using List = EventList<Args...>;

public:
    using List::addListener;
    using List::isEventList;
    using List::persistent;
    using List::removeAllListeners;
    using List::removeListener;
    using List::runtimeListenerCount;
    using typename List::ArgumentTypes;
    using typename List::Listener;

    void Invoke(Args... args) {
        if (Locked) return;
        this->invoke(args...);
    }

protected:
    bool Locked = false;
};

template <class... Args> struct ValueTraits<BaseEvent<Args...>> {
    static ValueType type() { return ValueTraits<EventList<Args...>>::type(); }
    static Value to(const BaseEvent<Args...>& e) {
        return ValueTraits<std::vector<PersistentCall>>::to(e.persistent);
    }
    static bool from(const Value& v, BaseEvent<Args...>& out) {
        return ValueTraits<std::vector<PersistentCall>>::from(v, out.persistent);
    }
};

} // namespace peel
