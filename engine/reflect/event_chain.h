#pragma once
#include <string>

#include "engine/core/object.h"

namespace peel {

// Event-driven calls nest: a listener's operation may invoke another event,
// whose listeners call on in turn. A wiring that loops (a timer whose reset
// restarts it with nothing to wait for, a state whose selection selects
// again, a teleport whose arrival teleports) would recurse until the stack
// runs out. Every listener call of every event list is made inside an
// EventCall (the listeners added at run time to one list share one, for the
// pass that calls them), which refuses the call when the same operation is
// already running maxReentry times further up the chain, or when maxDepth
// event-driven calls are nested in all. The first refusal of a loop is
// logged, naming it and the chain that led back to it; a refusal stops the
// whole chain: no event-driven call runs, and the lists being invoked call
// no further listener, until its outermost call returns.
//
// Main thread only (each thread keeps a chain of its own).
class EventCall {
public:
    static constexpr int maxReentry = 16;
    static constexpr int maxDepth = 200;

    // A persistent listener: the operation (or member) `method` of `target`.
    // `method` must outlive the EventCall.
    EventCall(const Object& target, const std::string& method)
        : entered_(enter({target.id(), &method, nullptr})) {}
    // The listeners added at run time to one list, called in one pass.
    explicit EventCall(const void* list) : entered_(enter({ObjectId{}, nullptr, list})) {}
    ~EventCall() {
        // The outermost call has returned: the next chain runs afresh.
        if (entered_ && --chain_.depth == 0) chain_.stopped = false;
    }
    EventCall(const EventCall&) = delete;
    EventCall& operator=(const EventCall&) = delete;

    // Whether the call may run.
    explicit operator bool() const { return entered_; }
    // Whether the chain running now was stopped: a list being invoked calls
    // no further listener.
    static bool stopped() { return chain_.stopped; }

    // One call of the chain: a persistent listener's object and operation,
    // or a list whose run-time listeners are called.
    struct Link {
        ObjectId target;
        const std::string* method = nullptr;
        const void* list = nullptr;
    };
    // The calls running now, outermost first. Fixed in size and made without
    // code, so that the way in and out of a call that nests nothing is a
    // few stores: every listener call of the program passes here.
    struct Chain {
        Link links[maxDepth];
        int depth = 0;
        bool stopped = false;
    };

private:
    static bool enter(const Link& link) {
        if (chain_.depth != 0) return enterNested(link);
        chain_.links[0] = link;
        chain_.depth = 1;
        return true;
    }
    // Inside a chain: counts the call's re-entries and the depth, and
    // refuses past them.
    static bool enterNested(const Link& link);

    static thread_local constinit Chain chain_;
    bool entered_;
};

} // namespace peel
