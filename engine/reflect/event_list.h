#pragma once
#include <functional>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "engine/core/engine_assert.h"
#include "engine/core/log.h"
#include "engine/reflect/event_chain.h"
#include "engine/reflect/value_traits.h"

namespace peel {

// A listener wired in scene data: an operation (or settable member) of a
// target object, called with the event's arguments or with a constant.
struct PersistentCall {
    Ref<Object> target;
    std::string method;
    Value argument; // nothing: pass the event's own arguments
};

// Calls one persistent listener; false (with a warning) when it cannot, and
// false when the call would close an event loop (see EventCall).
bool invokePersistentCall(const PersistentCall& call, std::span<const Value> eventArgs);

// A list of callbacks with 0 to 4 typed arguments, invoked in order: the
// persistent listeners wired in scene data first, then those added at run time.
template <class... Args> class EventList {
public:
    static constexpr bool isEventList = true;
    using Listener = std::function<void(Args...)>;
    using ArgumentTypes = std::tuple<std::decay_t<Args>...>;

    // Returns a token for removeListener. A listener added while the list is
    // being invoked is first called by the next invoke.
    int addListener(Listener listener) {
        int id = nextId_++;
        (depth_ > 0 ? added_ : listeners_).push_back({id, std::move(listener)});
        return id;
    }
    void removeListener(int id) {
        for (auto* list : {&listeners_, &added_})
            for (auto it = list->begin(); it != list->end(); ++it)
                if (it->id == id && !it->removed) {
                    if (depth_ > 0 && list == &listeners_) {
                        // Closed up once the invoke is over: the listener may be
                        // the one running, and its captures must outlive its call.
                        it->removed = true;
                        holes_ = true;
                    } else {
                        list->erase(it);
                    }
                    return;
                }
    }
    void removeAllListeners() {
        added_.clear();
        if (depth_ == 0) {
            listeners_.clear();
            return;
        }
        for (auto& l : listeners_)
            l.removed = true;
        holes_ = true;
    }
    size_t runtimeListenerCount() const {
        size_t n = added_.size();
        for (auto& l : listeners_)
            n += !l.removed;
        return n;
    }

    void invoke(Args... args) {
        // A listener may destroy the list's owner (as code may delete the object
        // it runs in): the invoke then stops at once and touches nothing more.
        std::shared_ptr<bool> alive = alive_;
        if (!persistent.empty()) {
            std::vector<Value> values{ValueTraits<std::decay_t<Args>>::to(args)...};
            // By index, on a copy of the call: a listener may rewire the list.
            for (size_t i = 0; i < persistent.size(); ++i) {
                PersistentCall call = persistent[i];
                invokePersistentCall(call, values);
                if (!*alive || EventCall::stopped()) return;
            }
        }
        if (listeners_.empty()) return;
        // No copy of the list: removals during the pass leave holes, additions
        // wait in added_, so the listener being called never moves.
        // A listener that throws ends the pass, and the pass still closes:
        // otherwise the list would stay "being invoked" for good, holding
        // back additions and holes forever.
        // The pass is one call of the event chain: a list invoked again
        // from its own listeners, without end, is stopped there.
        EventCall call(this);
        if (!call) return;
        Pass pass(*this);
        size_t n = listeners_.size();
        for (size_t i = 0; i < n; ++i) {
            if (!listeners_[i].removed && listeners_[i].fn) listeners_[i].fn(args...);
            if (!*pass.alive || EventCall::stopped()) return;
        }
    }

    EventList() = default;
    EventList(const EventList& other)
        : persistent(other.persistent), listeners_(other.listeners_), nextId_(other.nextId_) {
        std::erase_if(listeners_, [](const Entry& e) { return e.removed; });
    }
    EventList& operator=(const EventList& other) {
        persistent = other.persistent;
        listeners_ = other.listeners_;
        added_.clear();
        nextId_ = other.nextId_;
        holes_ = false;
        std::erase_if(listeners_, [](const Entry& e) { return e.removed; });
        return *this;
    }
    ~EventList() { *alive_ = false; }

    std::vector<PersistentCall> persistent;

private:
    struct Entry {
        int id;
        Listener fn;
        bool removed = false;
    };
    struct Pass {
        explicit Pass(EventList& list) : list(list), alive(list.alive_) { ++list.depth_; }
        ~Pass() {
            if (!*alive) return;
            PEEL_ASSERT(list.depth_ > 0, "an event list's pass closed more often than one opened");
            if (--list.depth_ == 0) list.settle();
        }
        Pass(const Pass&) = delete;
        EventList& list;
        std::shared_ptr<bool> alive;
    };
    void settle() {
        PEEL_ASSERT(depth_ == 0, "an event list closed its holes while a pass was running");
        if (holes_) {
            std::erase_if(listeners_, [](const Entry& e) { return e.removed; });
            holes_ = false;
        }
        if (!added_.empty()) {
            for (auto& e : added_)
                listeners_.push_back(std::move(e));
            added_.clear();
        }
    }
    std::vector<Entry> listeners_;
    std::vector<Entry> added_;
    int nextId_ = 1;
    int depth_ = 0;
    bool holes_ = false;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

template <class... Args> struct ValueTraits<EventList<Args...>> {
    static ValueType type() {
        ValueType t{ValueKind::List};
        t.element = std::make_shared<ValueType>(ValueTraits<PersistentCall>::type());
        return t;
    }
    static Value to(const EventList<Args...>& e) {
        return ValueTraits<std::vector<PersistentCall>>::to(e.persistent);
    }
    static bool from(const Value& v, EventList<Args...>& out) {
        return ValueTraits<std::vector<PersistentCall>>::from(v, out.persistent);
    }
};

} // namespace peel
