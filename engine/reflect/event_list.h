#pragma once
#include <functional>
#include <string>
#include <vector>

#include "engine/core/log.h"
#include "engine/reflect/value_traits.h"

namespace peel {

// A listener wired in scene data: an operation (or settable member) of a
// target object, called with the event's arguments or with a constant.
struct PersistentCall {
    Ref<Object> target;
    std::string method;
    Value argument; // nothing: pass the event's own arguments
};

// Calls one persistent listener; false (with a warning) when it cannot.
bool invokePersistentCall(const PersistentCall& call, std::span<const Value> eventArgs);

// A list of callbacks with 0 to 4 typed arguments, invoked in order: the
// persistent listeners wired in scene data first, then those added at run time.
template <class... Args> class EventList {
public:
    static constexpr bool isEventList = true;
    using Listener = std::function<void(Args...)>;

    // Returns a token for removeListener.
    int addListener(Listener listener) {
        int id = nextId_++;
        listeners_.push_back({id, std::move(listener)});
        return id;
    }
    void removeListener(int id) {
        for (auto it = listeners_.begin(); it != listeners_.end(); ++it)
            if (it->id == id) {
                listeners_.erase(it);
                return;
            }
    }
    void removeAllListeners() { listeners_.clear(); }
    size_t runtimeListenerCount() const { return listeners_.size(); }

    void invoke(Args... args) {
        if (!persistent.empty()) {
            std::vector<Value> values{ValueTraits<std::decay_t<Args>>::to(args)...};
            auto calls = persistent; // a listener may rewire the list
            for (auto& call : calls) invokePersistentCall(call, values);
        }
        if (listeners_.empty()) return;
        auto snapshot = listeners_;
        for (auto& l : snapshot) l.fn(args...);
    }

    std::vector<PersistentCall> persistent;

private:
    struct Entry {
        int id;
        Listener fn;
    };
    std::vector<Entry> listeners_;
    int nextId_ = 1;
};

template <class... Args> struct ValueTraits<EventList<Args...>> {
    static ValueType type() {
        ValueType t{ValueKind::List};
        t.element = std::make_shared<ValueType>(ValueTraits<PersistentCall>::type());
        return t;
    }
    static Value to(const EventList<Args...>& e) { return ValueTraits<std::vector<PersistentCall>>::to(e.persistent); }
    static bool from(const Value& v, EventList<Args...>& out) {
        return ValueTraits<std::vector<PersistentCall>>::from(v, out.persistent);
    }
};

} // namespace peel
