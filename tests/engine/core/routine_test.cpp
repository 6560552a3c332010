#include <gtest/gtest.h>

#include "engine/core/engine.h"
#include "support/harness.h"

namespace peel {
namespace {

struct Host : Component {
    std::vector<std::string> marks;
    void fixedUpdate() override { marks.push_back("fixed"); }
    void update() override { marks.push_back("update"); }
};

Routine frames(Host& h) {
    h.marks.push_back("begin");
    co_await NextFrame{};
    h.marks.push_back("next frame");
    co_await NextFixedStep{};
    h.marks.push_back("after fixed");
}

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
    h.step();
    EXPECT_EQ(host.marks.back(), "update");
    EXPECT_EQ(host.marks[host.marks.size() - 3], "fixed");
    EXPECT_EQ(host.marks[host.marks.size() - 2], "after fixed");
}

Routine waitScaled(float seconds, float& doneAt, Engine& e) {
    co_await WaitSeconds{seconds};
    doneAt = e.time().time;
}

Routine waitReal(float seconds, float& doneAt, Engine& e) {
    co_await WaitRealSeconds{seconds};
    doneAt = e.time().unscaledTime;
}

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
    h.step(6);
    EXPECT_GT(done, 0);
}

TEST(Routine, ClocksKeepRunningAfterDaysOfUptime) {
    // A phone left on a level: ten seconds of 1/60 s frames must still be ten
    // seconds on every clock, and a timed wait must still end.
    for (double hours : {1.0, 18.0, 146.0, 24.0 * 30}) {
        SCOPED_TRACE(hours);
        test::Harness h;
        auto& host = h.scene().createObject("host").addComponent<Host>();
        h.step();
        const double start = hours * 3600;
        h.time().time = h.time().fixedTime = h.time().unscaledTime = start;
        host.marks.clear();
        bool scaledDone = false, realDone = false;
        host.callAfter(5, [&] { scaledDone = true; });
        host.startRoutine([](bool& done) -> Routine {
            co_await WaitRealSeconds{5};
            done = true;
        }(realDone));
        h.step(600);
        EXPECT_NEAR(h.time().time - start, 10.0, 1e-3);
        EXPECT_NEAR(h.time().unscaledTime - start, 10.0, 1e-3);
        EXPECT_NEAR(h.time().fixedTime - start, 10.0, 0.021);
        EXPECT_EQ(std::count(host.marks.begin(), host.marks.end(), "fixed"), 500);
        EXPECT_TRUE(scaledDone);
        EXPECT_TRUE(realDone);
    }
}

Routine forever(int& ticks) {
    while (true) {
        ++ticks;
        co_await NextFrame{};
    }
}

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

TEST(Routine, CallAfterAndWaitUntil) {
    test::Harness h(0.1f);
    auto& host = h.scene().createObject("host").addComponent<Host>();
    int calls = 0;
    host.callAfter(0.3f, [&] { ++calls; });
    bool flag = false, seen = false;
    host.startRoutine([](bool& f, bool& s) -> Routine {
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

} // namespace
} // namespace peel
