/*
 * Advances the engine by whole frames of a known length and checks how far each coroutine has got
 * after each count of steps. By the time a component's startRoutine returns, the routine has run
 * up to its first wait; later steps resume it when that wait ends. Results come out through
 * references handed to the coroutine, so the variables they name must outlive it. The starting
 * component owns the routine, and the engine's routine count falls back to zero once the routines
 * have returned, failed or been stopped.
 */
#include <gtest/gtest.h>

#include "engine/core/engine.h"
#include "support/harness.h"

namespace peel {
namespace {

// Hooks and routines write into the same list, so the order of its entries shows when a routine
// resumed relative to the component's own hooks.
struct Host : Component {
    std::vector<std::string> marks;
    void fixedUpdate() override { marks.push_back("fixed"); }
    void update() override { marks.push_back("update"); }
};

// Each mark follows the wait it is named after, so a missing mark tells which wait has not ended.
Routine frames(Host& h) {
    h.marks.push_back("begin");
    co_await NextFrame{};
    h.marks.push_back("next frame");
    co_await NextFixedStep{};
    h.marks.push_back("after fixed");
}

// Frame and fixed step are both 0.02 s here, so a step brings one fixed update. The warm-up step
// and the clear keep first-frame work out of the marks.
TEST(Routine, RunsAtOnceThenResumesOnNextFrameAndFixedStep) {
    test::Harness h(0.02f);
    auto& host = h.scene().createObject("host").addComponent<Host>();
    h.step();
    host.marks.clear();
    host.startRoutine(frames(host));
    EXPECT_EQ(host.marks, (std::vector<std::string>{"begin"}));
    h.step();
    // Routines waiting for a frame resume after the frame updates; fixed-step
    // routines right after the fixed-step hooks.
    EXPECT_EQ(host.marks, (std::vector<std::string>{"begin", "fixed", "update", "next frame"}));
    // The routine now waits for a fixed step, so this frame reads "fixed", "after fixed",
    // "update": its mark falls between the two hooks, not at the end as in the frame before.
    h.step();
    EXPECT_EQ(host.marks.back(), "update");
    EXPECT_EQ(host.marks[host.marks.size() - 3], "fixed");
    EXPECT_EQ(host.marks[host.marks.size() - 2], "after fixed");
}

// Stores the clock reading of the frame that resumes it, not the length of the wait. The two agree
// in these tests when the wait starts at time zero and ends on a frame boundary.
Routine waitScaled(float seconds, float& doneAt, Engine& e) {
    co_await WaitSeconds{seconds};
    doneAt = e.time().time;
}

Routine waitReal(float seconds, float& doneAt, Engine& e) {
    co_await WaitRealSeconds{seconds};
    doneAt = e.time().unscaledTime;
}

// Five frames of 0.1 s make 0.5 s of real time but 0.25 s of scaled time at half speed, so the
// real wait ends first. Ten frames bring the scaled clock to 0.5 s.
TEST(Routine, ScaledWaitsFollowTimeScaleAndRealWaitsDoNot) {
    test::Harness h(0.1f);
    auto& host = h.scene().createObject("host").addComponent<Host>();
    float scaledDone = -1, realDone = -1;
    h.time().timeScale = 0.5f;
    host.startRoutine(waitScaled(0.5f, scaledDone, h.engine()));
    host.startRoutine(waitReal(0.5f, realDone, h.engine()));
    h.step(5);
    EXPECT_NEAR(realDone, 0.5f, 1e-4f);
    EXPECT_LT(scaledDone, 0); // only 0.25 s of scaled time so far
    h.step(5);
    EXPECT_NEAR(scaledDone, 0.5f, 1e-4f);
}

// With the scale at zero, 50 frames of 0.02 s add 1 s to the unscaled clock and nothing to the
// scaled one. Updates still run each frame; fixed steps do not.
TEST(Routine, TimeScaleZeroFreezesScaledWaitsAndFixedSteps) {
    test::Harness h(0.02f);
    auto& host = h.scene().createObject("host").addComponent<Host>();
    float done = -1;
    host.startRoutine(waitScaled(0.1f, done, h.engine()));
    h.time().timeScale = 0;
    host.marks.clear();
    h.step(50);
    EXPECT_LT(done, 0);
    EXPECT_EQ(std::count(host.marks.begin(), host.marks.end(), "fixed"), 0);
    EXPECT_EQ(std::count(host.marks.begin(), host.marks.end(), "update"), 50);
    EXPECT_FLOAT_EQ(h.time().time, 0.0f);
    EXPECT_NEAR(h.time().unscaledTime, 1.0f, 1e-4f);
    h.time().timeScale = 1;
    // Six frames give 0.12 s for a wait of 0.1 s, so rounding in the fifth frame cannot decide the
    // result.
    h.step(6);
    EXPECT_GT(done, 0);
}

TEST(Routine, ClocksKeepRunningAfterDaysOfUptime) {
    // A phone left on a level: ten seconds of 1/60 s frames must still be ten
    // seconds on every clock, and a timed wait must still end.
    for (double hours : {1.0, 18.0, 146.0, 24.0 * 30}) {
        // At 146 hours, or 525600 s, neighbouring float values lie 0.0625 s apart, more than a
        // 1/60 s frame. A clock kept in float could not add such frames correctly, which is what
        // the long uptimes bring out.
        SCOPED_TRACE(hours);
        test::Harness h;
        auto& host = h.scene().createObject("host").addComponent<Host>();
        h.step();
        const double start = hours * 3600;
        // The three clocks move together, and before the waits begin, so that both waits are
        // measured from the new start.
        h.time().time = h.time().fixedTime = h.time().unscaledTime = start;
        host.marks.clear();
        bool scaledDone = false, realDone = false;
        host.callAfter(5, [&] { scaledDone = true; });
        // The flag is a parameter and not a capture: captures live in the lambda object, which is
        // gone after this statement, while parameters are kept in the coroutine's own frame.
        host.startRoutine([](bool& done) -> Routine {
            co_await WaitRealSeconds{5};
            done = true;
        }(realDone));
        h.step(600);
        EXPECT_NEAR(h.time().time - start, 10.0, 1e-3);
        EXPECT_NEAR(h.time().unscaledTime - start, 10.0, 1e-3);
        // The fixed clock moves in whole steps of 0.02 s, so it may trail the frame clock by up to
        // one step. Ten seconds hold 500 such steps.
        EXPECT_NEAR(h.time().fixedTime - start, 10.0, 0.021);
        EXPECT_EQ(std::count(host.marks.begin(), host.marks.end(), "fixed"), 500);
        EXPECT_TRUE(scaledDone);
        EXPECT_TRUE(realDone);
    }
}

// Counts before it waits, so starting it already gives 1, and two frames later the count is 3.
Routine forever(int& ticks) {
    while (true) {
        ++ticks;
        co_await NextFrame{};
    }
}

// Each routine has counted to 3 before its owner is treated differently: one is deactivated, one
// destroyed, one told to stop its routines. The first and last gain no further tick.
TEST(Routine, EndsWhenOwnerIsDeactivatedOrDestroyedAndOnStopAll) {
    test::Harness h;
    auto& a = h.scene().createObject("a").addComponent<Host>();
    auto& b = h.scene().createObject("b").addComponent<Host>();
    auto& c = h.scene().createObject("c").addComponent<Host>();
    int ta = 0, tb = 0, tc = 0;
    a.startRoutine(forever(ta));
    b.startRoutine(forever(tb));
    c.startRoutine(forever(tc));
    h.step(2);
    EXPECT_EQ(ta, 3);
    a.gameObject().setActive(false);
    h.scene().destroy(b.gameObject());
    c.stopAllRoutines();
    h.step(3);
    EXPECT_EQ(ta, 3);
    EXPECT_EQ(tb, 4); // destruction comes at the end of the frame, after routines
    EXPECT_EQ(tc, 3);
    a.gameObject().setActive(true);
    h.step(3);
    EXPECT_EQ(ta, 3); // deactivation ended it for good
    EXPECT_EQ(h.engine().routines().count(), 0u);
}

Routine child(std::vector<int>& order) {
    order.push_back(1);
    co_await NextFrame{};
    order.push_back(2);
}

// The child begins in the same call as the await, which is why 0 and 1 are both present before any
// frame has passed. The 3 has to wait until the child has returned.
Routine parent(std::vector<int>& order) {
    order.push_back(0);
    co_await child(order);
    order.push_back(3);
}

TEST(Routine, AwaitsAnotherRoutine) {
    test::Harness h;
    auto& host = h.scene().createObject("host").addComponent<Host>();
    std::vector<int> order;
    host.startRoutine(parent(order));
    EXPECT_EQ(order, (std::vector<int>{0, 1}));
    h.step(3);
    EXPECT_EQ(order, (std::vector<int>{0, 1, 2, 3}));
}

// The wait puts the throw inside a later frame, after startRoutine has returned, so the exception
// has no caller in the test to reach.
Routine throwsLater() {
    co_await NextFrame{};
    throw std::runtime_error("routine failed");
}

TEST(Routine, AThrowingRoutineIsLoggedAndEnded) {
    test::Harness h;
    auto& host = h.scene().createObject("host").addComponent<Host>();
    host.startRoutine(throwsLater());
    h.step(2);
    EXPECT_TRUE(h.log().contains(LogLevel::Error, "routine failed"));
    EXPECT_EQ(h.engine().routines().count(), 0u);
}

// The delay of 0.3 s falls due around the third frame of 0.1 s. Checking after two and after four
// frames keeps rounding out of it, and five more show that the call is made once.
TEST(Routine, CallAfterAndWaitUntil) {
    test::Harness h(0.1f);
    auto& host = h.scene().createObject("host").addComponent<Host>();
    int calls = 0;
    host.callAfter(0.3f, [&] { ++calls; });
    bool flag = false, seen = false;
    host.startRoutine([](bool& f, bool& s) -> Routine {
        // The condition reads the test's flag through the reference parameter, so setting the flag
        // there lets the next step end the wait.
        co_await WaitUntil{[&f] { return f; }};
        s = true;
    }(flag, seen));
    h.step(2);
    EXPECT_EQ(calls, 0);
    h.step(2);
    EXPECT_EQ(calls, 1);
    h.step(5);
    EXPECT_EQ(calls, 1);
    EXPECT_FALSE(seen);
    flag = true;
    h.step();
    EXPECT_TRUE(seen);
}

// With frames at 0 the loop body is skipped and the sum is returned without suspending.
RoutineOf<int> sumAfterFrames(int a, int b, int frames) {
    for (int i = 0; i < frames; ++i)
        co_await NextFrame{};
    co_return a + b;
}

// For 21, the first await gives 21 + 0 = 21 after one frame and the second 21 + 21 = 42 in that
// same frame.
RoutineOf<int> twice(int a) {
    int first = co_await sumAfterFrames(a, 0, 1);
    int second = co_await sumAfterFrames(first, a, 0); // done at once: no frame lost
    co_return second;
}

TEST(Routine, ReturnsAValueToTheRoutineThatAwaitsIt) {
    test::Harness h;
    auto& host = h.scene().createObject("host").addComponent<Host>();
    int result = 0;
    host.startRoutine([](int& out) -> Routine { out = co_await twice(21); }(result));
    EXPECT_EQ(result, 0);
    h.step(3);
    EXPECT_EQ(result, 42);
    // Code that starts a value routine itself reads the value from its task.
    RoutineOf<int> r = sumAfterFrames(2, 3, 1);
    // The task has to be taken before the routine is moved into startRoutine; afterwards it is the
    // caller's way to the result.
    Task<int> task = r.task();
    host.startRoutine(std::move(r));
    EXPECT_FALSE(task.done());
    h.step();
    ASSERT_TRUE(task.done());
    EXPECT_EQ(task.get(), 5);
}

RoutineOf<int> failsAfterAFrame() {
    co_await NextFrame{};
    throw std::runtime_error("child failed");
}

// Both routines await the same failing child, but one catches. Its exception must not be logged as
// well, hence a single error for the two.
TEST(Routine, AnAwaitedRoutinesExceptionReachesItsAwaiterOnce) {
    test::Harness h;
    auto& host = h.scene().createObject("host").addComponent<Host>();
    std::string caught;
    host.startRoutine([](std::string& out) -> Routine {
        try {
            co_await failsAfterAFrame();
        } catch (const std::exception& e) {
            out = e.what();
        }
    }(caught));
    host.startRoutine([]() -> Routine { co_await failsAfterAFrame(); }());
    h.step(3);
    EXPECT_EQ(caught, "child failed");
    // The uncaught one is logged once, by the routine at the top.
    EXPECT_EQ(h.log().count(LogLevel::Error), 1);
    EXPECT_EQ(h.engine().routines().count(), 0u);
}

// A routine that calls out to code which stops it, as a countdown whose
// section event resets the timer that runs it.
struct SelfStopper : Component {
    RoutineId seenId = 0;
    std::vector<std::string> marks;
    // Must be set before the routine starts: the first section calls it before startRoutine
    // returns, and calling an empty std::function throws.
    std::function<void()> callOut;
    Routine countdown() {
        // Asking for the handle costs no frame, so the id is known before the first section runs.
        RoutineSelf self = co_await ThisRoutine{};
        seenId = self.id();
        for (int i = 0;; ++i) {
            marks.push_back("section " + std::to_string(i));
            callOut();
            // A stop made inside callOut returns here with the body still running. Without this
            // check the code after the call would go on until the next wait.
            if (self.stopped()) co_return;
            co_await NextFrame{};
        }
    }
};

// The start makes the first call and the next frame the second, which stops the routine. The two
// remaining steps must add no "section 2".
TEST(Routine, KnowsItsIdFromTheStartAndWhenItWasStopped) {
    test::Harness h;
    auto& c = h.scene().createObject("timer").addComponent<SelfStopper>();
    int calls = 0;
    c.callOut = [&] {
        if (++calls == 2) c.stopAllRoutines();
    };
    RoutineId id = c.startRoutine(c.countdown());
    EXPECT_NE(id, 0u);
    EXPECT_EQ(c.seenId, id);
    h.step(3);
    EXPECT_EQ(c.marks, (std::vector<std::string>{"section 0", "section 1"}));
    EXPECT_FALSE(h.engine().routines().running(id));
}

TEST(Routine, StoppingRunsDownTheChainOfAwaits) {
    test::Harness h;
    auto& host = h.scene().createObject("host").addComponent<Host>();
    int ticks = 0;
    bool parentWentOn = false;
    // Stopping the parent stops the child it awaits.
    RoutineId parent = host.startRoutine([](int& t) -> Routine { co_await forever(t); }(ticks));
    h.step(2);
    host.stopRoutine(parent);
    int before = ticks;
    h.step(2);
    EXPECT_EQ(ticks, before);
    EXPECT_EQ(h.engine().routines().count(), 0u);
    // A child stopped on its own: a parent that needs no value goes on, one that needs the value stops too.
    RoutineId voidChild = 0, valueChild = 0;
    host.startRoutine([](RoutineId& id, bool& on) -> Routine {
        co_await [](RoutineId& out) -> Routine {
            // The child hands out its id while its parent is being started, so both ids are set by
            // the time the stops below use them.
            out = (co_await ThisRoutine{}).id();
            while (true)
                co_await NextFrame{};
        }(id);
        on = true;
    }(voidChild, parentWentOn));
    bool valueParentWentOn = false;
    host.startRoutine([](RoutineId& id, bool& on) -> Routine {
        co_await [](RoutineId& out) -> RoutineOf<int> {
            out = (co_await ThisRoutine{}).id();
            while (true)
                co_await NextFrame{};
            co_return 1;
        }(id);
        on = true;
    }(valueChild, valueParentWentOn));
    host.stopRoutine(voidChild);
    host.stopRoutine(valueChild);
    h.step(2);
    EXPECT_TRUE(parentWentOn);
    EXPECT_FALSE(valueParentWentOn);
    EXPECT_EQ(h.engine().routines().count(), 0u);
}

// Both routines wait on tasks whose promises the test holds, so frames alone do not move them. The
// result or exception arrives at the await on the step after the promise is settled.
TEST(Routine, AwaitsAPromiseCompletedByHand) {
    test::Harness h;
    auto& host = h.scene().createObject("host").addComponent<Host>();
    Promise<std::string> answer;
    Promise<int> failing;
    std::string got, error;
    host.startRoutine(
        [](Task<std::string> t, std::string& out) -> Routine { out = co_await t; }(answer.task(), got));
    host.startRoutine([](Task<int> t, std::string& out) -> Routine {
        try {
            co_await t;
        } catch (const std::exception& e) {
            out = e.what();
        }
    }(failing.task(), error));
    h.step(2);
    EXPECT_EQ(got, "");
    EXPECT_TRUE(answer.complete("yes"));
    EXPECT_FALSE(answer.complete("no")); // the first result stands
    failing.fail(std::make_exception_ptr(std::runtime_error("refused")));
    h.step();
    EXPECT_EQ(got, "yes");
    EXPECT_EQ(error, "refused");
    // A promise dropped unkept abandons its task instead of leaving it waiting.
    Task<int> orphan;
    {
        Promise<int> dropped;
        orphan = dropped.task();
    }
    EXPECT_TRUE(orphan.abandoned());
    EXPECT_THROW(orphan.get(), TaskAbandoned);
}

// A new scene restarts the scaled clocks, the fixed-step phase and the
// random stream; what a surviving object waits for keeps the time it had
// left, on both the routine and the delayed-destruction side.
TEST(Routine, ANewSceneRestartsTheClocksAndWaitsKeepWhatTheyHadLeft) {
    // 0.0625 is a power of two, so sums of these frames are exact and the clocks can be compared
    // for equality.
    test::Harness h(0.0625f);
    auto& host = h.scene().createObject("host").addComponent<Host>();
    GameObject& doomed = h.scene().createObject("doomed");
    Ref<GameObject> watched(doomed);
    float done = -1;
    h.step(7); // 0.4375 s: part-way between two fixed steps of 0.02 s
    const uint32_t first = Random(h.engine().random().seed()).nextU32();
    // Moves the engine's stream past its first number; otherwise the later comparison would hold
    // even if startScene left the stream alone.
    h.engine().random().nextU32();
    host.startRoutine(waitScaled(0.25f, done, h.engine()));
    h.scene().destroy(doomed, 0.25f);
    h.engine().startScene();
    EXPECT_EQ(h.time().time, 0.0);
    EXPECT_EQ(h.time().fixedTime, 0.0);
    EXPECT_EQ(h.time().fixedStepLag, 0.0f);
    EXPECT_EQ(h.engine().random().nextU32(), first);
    // Both waits had their full 0.25 s left at the restart, which is four frames. Three make
    // 0.1875 s, so neither may have ended yet.
    h.step(3);
    EXPECT_LT(done, 0);
    EXPECT_TRUE(watched);
    h.step();
    // The reading is on the restarted clock: 0.25, not the 0.6875 that 0.4375 + 0.25 would give on
    // the old one.
    EXPECT_EQ(done, 0.25f);
    EXPECT_FALSE(watched);
}

} // namespace
} // namespace peel
