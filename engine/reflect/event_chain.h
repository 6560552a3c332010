#pragma once
#include <string>

#include "engine/core/object.h"

namespace peel {

// Event-driven calls nest: a listener's operation may invoke another event,
// whose listeners call on in turn. A wiring that loops (a timer whose reset
// restarts it with nothing to wait for, a state whose selection selects
// again, a teleport whose arrival teleports) would recurse until the stack
// runs out. Every listener call of every event list is made inside an
// EventCall, which refuses the call when the same operation is already
// running maxReentry times further up the chain, or when maxDepth
// event-driven calls are nested in all. The first refusal of an operation is
// logged, naming it and the chain that led back to it; a refusal stops the
// whole chain: no event-driven call runs until its outermost call returns.
//
// Main thread only (each thread keeps a chain of its own).
class EventCall {
public:
    static constexpr int maxReentry = 16;
    static constexpr int maxDepth = 200;

    // A persistent listener: the operation (or member) `method` of `target`.
    // `method` must outlive the EventCall.
    EventCall(const Object& target, const std::string& method);
    // A listener added at run time, known by its list and its token.
    EventCall(const void* list, int listener);
    ~EventCall();
    EventCall(const EventCall&) = delete;
    EventCall& operator=(const EventCall&) = delete;

    // Whether the call may run.
    explicit operator bool() const { return entered_; }

private:
    bool entered_ = false;
};

} // namespace peel
