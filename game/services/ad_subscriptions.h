#pragma once
#include <functional>
#include <vector>

#include "engine/core/component.h"
#include "engine/reflect/event_list.h"

namespace peel {

// The advertising events one listener component has subscribed to. A
// reaction runs only while its component lives, and the component's
// subscriptions are removed when it is destroyed, so a service that
// outlives a scene never calls into a dead component.
class AdSubscriptions {
public:
    explicit AdSubscriptions(Component& owner) : owner_(owner) {}
    AdSubscriptions(const AdSubscriptions&) = delete;
    AdSubscriptions& operator=(const AdSubscriptions&) = delete;
    ~AdSubscriptions() { clear(); }

    template <class... Args, class F> void add(EventList<Args...>& event, F reaction) {
        Ref<Component> owner(owner_);
        int token = event.addListener([owner, reaction](Args... args) {
            if (owner) reaction(args...);
        });
        removers_.push_back([&event, token] { event.removeListener(token); });
    }
    // Subscribed, with nothing to do (kept so that the list shows every event).
    template <class... Args> void ignore(EventList<Args...>& event) {
        add(event, [](Args...) {});
    }

    bool empty() const { return removers_.empty(); }
    void clear() {
        for (auto& remove : removers_)
            remove();
        removers_.clear();
    }

private:
    Component& owner_;
    std::vector<std::function<void()>> removers_;
};

} // namespace peel
