#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>

#include "engine/core/log.h"
#include "engine/reflect/event_list.h"

namespace peel {
namespace {

TEST(EventList, ListenersChangedDuringAnInvokeTakeEffectAsTheyShould) {
    EventList<int> e;
    std::vector<std::string> calls;
    // Captured by reference because the first listener is registered before the second one's
    // number exists.
    int second = 0;
    e.addListener([&](int) {
        calls.push_back("first");
        e.removeListener(second);                              // not called later in this pass
        e.addListener([&](int) { calls.push_back("added"); }); // first called by the next invoke
    });
    second = e.addListener([&](int) { calls.push_back("second"); });
    e.addListener([&](int) { calls.push_back("third"); });
    e.invoke(1);
    EXPECT_EQ(calls, (std::vector<std::string>{"first", "third"}));
    calls.clear();
    // The second listener is already gone, so removing it again changes nothing. This pass adds
    // one more closure that has not run yet, hence the count of four: first, third and two added.
    e.invoke(2);
    EXPECT_EQ(calls, (std::vector<std::string>{"first", "third", "added"}));
    EXPECT_EQ(e.runtimeListenerCount(), 4u);
}

TEST(EventList, AListenerMayDestroyTheListsOwner) {
    struct Owner {
        EventList<> changed;
    };
    auto owner = std::make_unique<Owner>();
    int after = 0;
    owner->changed.addListener([&] { owner.reset(); });
    owner->changed.addListener([&] { ++after; });
    // The first listener frees the list in the middle of its own pass, so invoke must not touch
    // the list after that call returns, and the second listener stays uncalled.
    owner->changed.invoke();
    EXPECT_EQ(owner, nullptr);
    EXPECT_EQ(after, 0);
}

TEST(EventList, AListenerThatRemovesItselfKeepsItsCapturesForTheRestOfItsCall) {
    EventList<> e;
    std::string seen;
    int self = 0;
    // Captured by value, so the text lives in the closure; freeing the closure at the moment of
    // removal would leave the later read on released memory.
    std::string word = "still here, long enough to live on the heap";
    self = e.addListener([&e, &self, &seen, word] {
        e.removeListener(self);
        seen = word; // the closure must outlive its own removal
    });
    e.invoke();
    e.invoke();
    EXPECT_EQ(seen, word);
    EXPECT_EQ(e.runtimeListenerCount(), 0u);
}

TEST(EventList, ACopyKeepsTheLiveListenersOnly) {
    EventList<> e;
    int calls = 0;
    int gone = e.addListener([&] { ++calls; });
    e.addListener([&] { calls += 10; });
    e.removeListener(gone);
    // If the removed listener came along in the copy, the total would be 11.
    EventList<> copy = e;
    copy.invoke();
    EXPECT_EQ(calls, 10);
    EXPECT_EQ(copy.runtimeListenerCount(), 1u);
}

TEST(EventList, AThrowingListenerLeavesTheListWorking) {
    EventList<> e;
    int thrower = e.addListener([] { throw std::runtime_error("listener failed"); });
    // The exception reaches the caller, and the removal and addition that follow must work as if
    // no pass were still under way.
    EXPECT_THROW(e.invoke(), std::runtime_error);
    e.removeListener(thrower);
    int count = 0;
    e.addListener([&] { ++count; });
    e.invoke();
    e.invoke();
    EXPECT_EQ(count, 2);
    EXPECT_EQ(e.runtimeListenerCount(), 1u);
}

TEST(EventList, AThrowInANestedInvokeUnwindsEveryLevel) {
    EventList<int> e;
    std::vector<int> seen;
    e.addListener([&](int depth) {
        seen.push_back(depth);
        if (depth == 0)
            e.invoke(1); // the inner pass throws through this one
        else
            throw std::runtime_error("inner");
    });
    // Depth 0 invokes depth 1, so the exception crosses two passes of the same list. The later
    // invoke yields only 5 + 10 = 15, which shows that the throwing listener is gone.
    EXPECT_THROW(e.invoke(0), std::runtime_error);
    seen.clear();
    e.removeAllListeners();
    e.addListener([&](int depth) { seen.push_back(depth + 10); });
    e.invoke(5);
    EXPECT_EQ(seen, std::vector<int>{15});
}

int linesWith(const LogCapture& log, const std::string& text) {
    int n = 0;
    for (const auto& line : log.lines())
        n += line.text.find(text) != std::string::npos;
    return n;
}

// A listener that invokes its own list again is stopped once the list runs
// maxReentry deep, and nothing more of that chain runs (not the listener
// after it either); the loop is told once however often it is set off, and
// each invoke runs afresh.
TEST(EventList, AListenerThatReinvokesItsListIsStoppedAndToldOnce) {
    LogCapture log;
    EventList<> e;
    int calls = 0, after = 0;
    e.addListener([&] {
        ++calls;
        e.invoke();
    });
    e.addListener([&] { ++after; });
    for (int round = 1; round <= 3; ++round) {
        e.invoke();
        EXPECT_EQ(calls, round * EventCall::maxReentry);
    }
    EXPECT_EQ(after, 0);
    EXPECT_EQ(
        linesWith(log, "Event loop stopped: an event's listeners added at run time was re-entered 16 times"),
        1);
    // An invoke outside any chain is not held back by the stopped one.
    EventList<> other;
    other.addListener([&] { ++after; });
    other.invoke();
    EXPECT_EQ(after, 1);
}

// A chain that never comes back to a call is still stopped at maxDepth, and
// the line names both of its ends.
TEST(EventList, AChainOfDistinctListsStopsAtTheDepthLimit) {
    LogCapture log;
    std::vector<EventList<>> lists(EventCall::maxDepth + 50);
    int reached = 0;
    for (size_t i = 0; i < lists.size(); ++i)
        lists[i].addListener([&, i] {
            reached = int(i) + 1;
            if (i + 1 < lists.size()) lists[i + 1].invoke();
        });
    lists[0].invoke();
    EXPECT_EQ(reached, EventCall::maxDepth);
    EXPECT_EQ(linesWith(log, "Event chain stopped: 201 event-driven calls nested in one frame"), 1);
}

} // namespace
} // namespace peel
