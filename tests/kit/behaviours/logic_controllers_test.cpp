/*
 * Tests the kit's state, timer, teleport, activation, destroy and spawn controllers on objects
 * built in code or from short inline scenes. Listeners write what they see into plain lists and
 * counters, and the tests compare these after stepping frames by hand, which turns times into
 * frame counts: 0.5 seconds is 25 frames. The listeners capture their recorder by address, so a
 * recorder must stay in place and outlive the events it hears. Deferred destruction takes effect
 * at the end of a frame, so checks for it follow a step.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "engine/core/scene.h"
#include "engine/core/transform.h"
#include "engine/render/material.h"
#include "kit/behaviours/object_active_controller.h"
#include "kit/behaviours/object_destroy_controller.h"
#include "kit/behaviours/object_spawn_controller.h"
#include "kit/behaviours/object_state_controller.h"
#include "kit/behaviours/object_teleport_controller.h"
#include "kit/behaviours/object_teleportable_controller.h"
#include "kit/behaviours/object_timer_controller.h"
#include "kit/foundations/rigidbody_interpolation_physics.h"
#include "support/physics_test.h"

namespace peel::test {
namespace {

using Logic = PhysicsTest; // 0.02 s frames, one fixed step each

// A state controller with states "a", "b", "c" whose events are written into
// `events` with what a listener reads at that moment.
struct StateFixture {
    ObjectStateController& c;
    std::vector<std::string> events;
    explicit StateFixture(GameObject& go) : c(go.addComponent<ObjectStateController>()) {
        for (const char* n : {"a", "b", "c"})
            c.States.push_back({n, {}});
        // Reads the name while the old state is still stored. SelectNext from "c" gives "before@c"
        // and then "select a@0", which shows that the new index is stored between the two events.
        c.OnBeforeStateChange.addListener([this] { events.push_back("before@" + c.StateName()); });
        for (auto& s : c.States) {
            std::string n = s.name;
            s.OnSelect.addListener(
                [this, n] { events.push_back("select " + n + "@" + std::to_string(c.StateIndex())); });
        }
    }
};

TEST_F(Logic, StateChangesAreClampedWrappedAndAnnouncedAroundTheStore) {
    struct Case {
        const char* name;
        int start;
        std::function<void(ObjectStateController&)> act;
        int index;
        std::vector<std::string> events;
    };
    // Stepping past an end wraps, from 2 to 0, while an index set directly is clamped, from 7 to
    // 2. The comparison with the current index comes after the clamping, so setting 9 on state 2
    // fires nothing.
    const Case cases[] = {
        {"next wraps from the last", 2, [](auto& c) { c.SelectNext(); }, 0, {"before@c", "select a@0"}},
        {"previous wraps from the first",
         0,
         [](auto& c) { c.SelectPrevious(); },
         2,
         {"before@a", "select c@2"}},
        {"too high is clamped", 0, [](auto& c) { c.setStateIndex(7); }, 2, {"before@a", "select c@2"}},
        {"negative is clamped", 2, [](auto& c) { c.setStateIndex(-3); }, 0, {"before@c", "select a@0"}},
        {"the current index fires nothing", 1, [](auto& c) { c.setStateIndex(1); }, 1, {}},
        {"clamped onto the current index fires nothing", 2, [](auto& c) { c.setStateIndex(9); }, 2, {}},
        {"by name", 0, [](auto& c) { c.setStateName("b"); }, 1, {"before@a", "select b@1"}},
        {"an unknown name is ignored", 0, [](auto& c) { c.setStateName("B"); }, 0, {}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        GameObject& go = h.scene().createObject(k.name);
        StateFixture f(go);
        // Moving to a start other than 0 fires events of its own, so the list is emptied before
        // the act under test.
        f.c.setStateIndex(k.start);
        f.events.clear();
        k.act(f.c);
        EXPECT_EQ(f.c.StateIndex(), k.index);
        EXPECT_EQ(f.events, k.events);
    }
}

TEST_F(Logic, StateByNameTakesTheFirstOfTwoAndTheStoredStateFiresNothingAtStart) {
    auto r = load(R"({"objects": [
      {"id": "lamp", "components": [{"type": "ObjectStateController", "fields": {"stateIndex": 2,
        "States": [{"name": "off"}, {"name": "on"}, {"name": "on"},
                   {"name": "x", "OnSelect": [{"target": {"ref": "lamp"}, "method": "SetActive", "argument": false}]}]}}]}
    ]})");
    ASSERT_TRUE(r.ok()) << joined(r.errors);
    h.step(2);
    auto* c = componentOf<ObjectStateController>("lamp");
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->StateIndex(), 2);
    EXPECT_EQ(c->StateName(), "on");
    // Leaves index 2 first, so that the next call has to find "on" from another state. The first
    // match, index 1, wins over the second one that was stored.
    c->setStateName("off");
    c->setStateName("on");
    EXPECT_EQ(c->StateIndex(), 1);
    // A state's wired listener runs when it is selected.
    c->SelectPrevious();
    // From 1 to 0, then past the first state to 3, whose listener switches the lamp off.
    c->SelectPrevious();
    EXPECT_EQ(c->StateIndex(), 3);
    EXPECT_FALSE(find("lamp", true)->activeSelf());
}

// Records each timer event with the frame it fired in.
struct TimerTrace {
    std::vector<std::pair<std::string, int>> events;
    // Raised by run() before each step, so the first step is frame 1; 0 marks an event fired
    // before it, such as inside StartTimer.
    int frame = 0;
    // Hooks the sections present at the time of the call, so the sequence must be complete before
    // it.
    void attach(ObjectTimerController& t) {
        for (auto& s : t.Sequence) {
            std::string n = s.name;
            s.OnTimeElapsed.addListener([this, n] { events.push_back({n, frame}); });
        }
        t.OnReset.addListener([this] { events.push_back({"reset", frame}); });
    }
    std::vector<std::string> names() const {
        std::vector<std::string> out;
        for (auto& e : events)
            out.push_back(e.first);
        return out;
    }
    int frameOf(const std::string& n) const {
        for (auto& e : events)
            if (e.first == n) return e.second;
        return -1;
    }
};

// Sections are named by position, s0, s1 and so on, which the expected event lists rely on. The
// timer is returned without being started, so that listeners can be attached first.
ObjectTimerController& timer(Scene& scene, std::initializer_list<float> times) {
    auto& t = scene.createObject("Timer").addComponent<ObjectTimerController>();
    int i = 0;
    for (float s : times)
        t.Sequence.push_back({"s" + std::to_string(i++), s, {}});
    return t;
}

void run(Harness& h, TimerTrace& trace, int frames) {
    for (int i = 0; i < frames; ++i) {
        ++trace.frame;
        h.step();
    }
}

TEST_F(Logic, TimerRunsItsSectionsAndZeroLengthSectionsEndAtOnce) {
    auto& t = timer(h.scene(), {0.5f, 0, 1});
    TimerTrace trace;
    trace.attach(t);
    t.StartTimer();
    EXPECT_FLOAT_EQ(t.Timer(), 0.5f);
    EXPECT_EQ(t.CurrentSection(), 0);
    EXPECT_FLOAT_EQ(t.NormalizedTime(), 1);
    // 100 frames are 2 seconds against 1.5 seconds of sections, so a second round would show up as
    // extra events.
    run(h, trace, 100);
    EXPECT_EQ(trace.names(), (std::vector<std::string>{"s0", "s1", "s2", "reset"}));
    // Half a second (25 frames) in, the first two together; a second later the third and the reset.
    EXPECT_NEAR(trace.frameOf("s0"), 25, 1);
    EXPECT_EQ(trace.frameOf("s1"), trace.frameOf("s0"));
    EXPECT_NEAR(trace.frameOf("s2") - trace.frameOf("s0"), 50, 1);
    EXPECT_EQ(trace.frameOf("reset"), trace.frameOf("s2"));
    EXPECT_EQ(t.Timer(), 0);
    EXPECT_EQ(t.CurrentSection(), 0);
    EXPECT_EQ(t.NormalizedTime(), 0);
}

TEST_F(Logic, TimerReadsTheShareLeftAndIgnoresAStartWhileRunning) {
    auto& t = timer(h.scene(), {2});
    t.StartTimer();
    h.step(25); // half a second of a two-second section
    // 2 minus 0.5 leaves 1.5 seconds, and 1.5 / 2 is 0.75.
    EXPECT_NEAR(t.NormalizedTime(), 0.75f, 1e-4);
    t.StartTimer();
    EXPECT_NEAR(t.Timer(), 1.5f, 1e-4);
    // A second routine would count the same timer down twice per frame.
    EXPECT_EQ(h.engine().routines().count(), 1u);
}

TEST_F(Logic, TimerWithNoSectionsResetsInTheStartCall) {
    auto& t = timer(h.scene(), {});
    int resets = 0;
    t.OnReset.addListener([&] { ++resets; });
    t.StartTimer();
    // No frame is stepped, so the count of 1 can only come from the start call itself.
    EXPECT_EQ(resets, 1);
    EXPECT_EQ(h.engine().routines().count(), 0u);
}

// ResetTimer is called while the timer is firing a section event. That run must stop there, so s1
// is missing from the expected lists, and a start made by the reset's listener must survive as a
// new run.
TEST_F(Logic, TimerResetFromInsideASectionEventEndsThatRun) {
    struct Case {
        const char* name;
        std::initializer_list<float> times;
        bool restart; // the reset's listener starts the timer again
        std::vector<std::string> events;
    };
    const Case cases[] = {
        {"from a counted section", {0.1f, 0.1f}, false, {"s0", "reset"}},
        {"from a zero-length section", {0, 0.1f}, false, {"s0", "reset"}},
        {"and started again by the reset", {0.1f, 0.1f}, true, {"s0", "reset", "s0", "reset"}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        auto& t = timer(h.scene(), k.times);
        TimerTrace trace;
        // Attached before the resetting listener, so that s0 is recorded ahead of the reset it
        // causes.
        trace.attach(t);
        int starts = 0;
        t.Sequence[0].OnTimeElapsed.addListener([&] { t.ResetTimer(); });
        t.OnReset.addListener([&] {
            // Restarts on the first reset alone. The second run's s0 resets again, and restarting
            // there as well would go on without end.
            if (k.restart && starts++ == 0) t.StartTimer();
        });
        t.StartTimer();
        // 0.6 seconds, enough for both runs of 0.1 seconds and for a section that outlived the
        // reset to show itself.
        run(h, trace, 30);
        EXPECT_EQ(trace.names(), k.events);
        EXPECT_EQ(t.Timer(), 0);
        EXPECT_EQ(t.CurrentSection(), 0);
        EXPECT_EQ(h.engine().routines().count(), 0u);
        // The listeners refer to locals of this pass, so the timer has to go before they do.
        h.scene().destroyImmediate(t.gameObject());
    }
}

TEST_F(Logic, ADeactivatedTimerKeepsItsPlaceUntilReset) {
    auto& t = timer(h.scene(), {0.2f, 0.5f});
    int elapsed = 0;
    for (auto& s : t.Sequence)
        s.OnTimeElapsed.addListener([&] { ++elapsed; });
    t.StartTimer();
    // 0.3 seconds: the first section's 0.2 are over and about 0.4 remain of the second.
    h.step(15);
    ASSERT_EQ(t.CurrentSection(), 1);
    float left = t.Timer();
    t.gameObject().setActive(false);
    // Deactivating ends the routine and reactivating does not bring it back, so 0.8 seconds later
    // the time left is unchanged. The timer still counts as started, which is why StartTimer alone
    // does nothing until a reset.
    t.gameObject().setActive(true);
    h.step(40);
    EXPECT_EQ(t.CurrentSection(), 1);
    EXPECT_EQ(t.Timer(), left);
    t.StartTimer();
    h.step(40);
    EXPECT_EQ(t.Timer(), left);
    t.ResetTimer();
    t.StartTimer();
    // 0.8 seconds cover the whole 0.7-second sequence: one event from before plus two now make 3.
    h.step(40);
    EXPECT_EQ(elapsed, 3);
}

TEST_F(Logic, TimerPlaysOnAwakeFromASceneFile) {
    auto r = load(R"({"objects": [
      {"id": "t", "components": [{"type": "ObjectTimerController", "fields": {"PlayOnAwake": true,
        "Sequence": [{"name": "only", "Time": 0.1,
                      "OnTimeElapsed": [{"target": {"ref": "lamp"}, "method": "SetActive", "argument": false}]}]}}]},
      {"id": "lamp"}
    ]})");
    ASSERT_TRUE(r.ok()) << joined(r.errors);
    EXPECT_GT(componentOf<ObjectTimerController>("t")->Timer(), 0);
    h.step(10);
    EXPECT_FALSE(find("lamp", true)->activeSelf());
}

// A kinematic box that can be pushed through trigger volumes.
struct Traveller {
    GameObject& go;
    ObjectTeleportableController& tp;
    int teleports = 0;
    Traveller(PhysicsTest& t, const Vec3& at, GameObject& go)
        : go(go), tp(go.addComponent<ObjectTeleportableController>()) {
        // Without gravity the body moves only by the velocity and the teleports a test gives it.
        // The object must already have a Rigidbody.
        go.getComponent<Rigidbody>()->useGravity = false;
        tp.OnTeleport.addListener([this] { ++teleports; });
    }
};

GameObject& teleportPoint(PhysicsTest& t, GameObject& box, const Quat& rotation) {
    box.getComponent<BoxCollider>()->isTrigger = true;
    box.transform().setRotation(rotation);
    box.addComponent<ObjectTeleportController>();
    return box;
}

TEST_F(Logic, TeleportGoesToTheLastPointEnteredOrHome) {
    // The triggers stand in a row along x. A and B are turned differently, so the landing pose
    // tells which point was used.
    GameObject& a = teleportPoint(*this, box("A", {3, 0, 0}, {1, 1, 1}, false), math::euler({0, 90, 0}));
    GameObject& b = teleportPoint(*this, box("B", {6, 0, 0}, {1, 1, 1}, false), math::euler({0, 180, 0}));
    box("Plain trigger", {9, 0, 0}, {1, 1, 1}, false).getComponent<BoxCollider>()->isTrigger = true;
    GameObject& body = box("Body", {0, 0, 0}, {0.5f, 0.5f, 0.5f}, true);
    body.transform().setRotation(math::euler({0, 0, 30}));
    Traveller t(*this, {0, 0, 0}, body);
    t.tp.Mode = ObjectTeleportableController::TeleportMode::ActiveTeleport;
    auto& interpolation = body.addComponent<RigidbodyInterpolationPhysics>();
    h.step();

    // Before any point was entered: home.
    body.transform().setPosition({1, 5, 1});
    t.tp.Teleport();
    EXPECT_LT(glm::length(body.transform().position()), 1e-4);
    // A quaternion and its negative are the same rotation, hence the absolute value of the dot
    // product.
    EXPECT_NEAR(std::abs(glm::dot(body.transform().rotation(), math::euler({0, 0, 30}))), 1, 1e-5);

    // Through A, B and a trigger that is no teleport point: B it is, velocity kept.
    auto* rb = body.getComponent<Rigidbody>();
    rb->setVelocity({10, 0, 0});
    // 60 frames at 10 units a second carry the body about 12 units, past the plain trigger at 9,
    // which must not replace B as the last point.
    h.step(60);
    ASSERT_GT(body.transform().position().x, 10);
    Vec3 velocity = rb->velocity();
    t.tp.Teleport();
    EXPECT_LT(glm::distance(body.transform().position(), b.transform().position()), 1e-4);
    EXPECT_NEAR(std::abs(glm::dot(body.transform().rotation(), b.transform().rotation())), 1, 1e-5);
    EXPECT_LT(glm::distance(rb->velocity(), velocity), 1e-4);
    // The drawn pose does not glide across the jump.
    EXPECT_EQ(interpolation.previousPosition(), interpolation.currentPosition());
    EXPECT_EQ(t.teleports, 2);

    // A point destroyed since: home again.
    h.scene().destroy(b);
    // The destruction is carried out in this frame. The body then goes home and not to A, although
    // it entered A earlier, so only the last point is remembered.
    h.step();
    t.tp.Teleport();
    EXPECT_LT(glm::length(body.transform().position()), 1e-4);
    (void)a;
}

TEST_F(Logic, RandomTeleportPicksAmongThePointsOrGoesHomeWithoutAny) {
    GameObject& body = box("Body", {1, 2, 3}, {0.5f, 0.5f, 0.5f}, true);
    Traveller t(*this, {1, 2, 3}, body);
    t.tp.Mode = ObjectTeleportableController::TeleportMode::Random;
    h.step();
    body.transform().setPosition({0, 0, 0});
    t.tp.Teleport();
    EXPECT_LT(glm::distance(body.transform().position(), Vec3(1, 2, 3)), 1e-4);

    std::vector<Vec3> points = {{10, 0, 0}, {20, 0, 0}, {30, 0, 0}};
    for (const Vec3& p : points) {
        GameObject& go = h.scene().createObject("Point");
        go.transform().setPosition(p);
        t.tp.Teleports.push_back(Ref<Transform>(go.transform()));
    }
    std::set<int> seen;
    for (int i = 0; i < 60; ++i) {
        t.tp.Teleport();
        Vec3 at = body.transform().position();
        // Stays -1 when the body lands anywhere else, home included, since (1, 2, 3) is not in the
        // list.
        int hit = -1;
        for (size_t k = 0; k < points.size(); ++k)
            if (glm::distance(at, points[k]) < 1e-4) hit = int(k);
        ASSERT_GE(hit, 0) << "landed at " << at.x;
        seen.insert(hit);
    }
    // With even odds, a given point is missed by all 60 draws with a chance of (2/3)^60, about 3
    // in 100 billion, so bad luck hardly fails this check.
    EXPECT_EQ(seen.size(), 3u);
}

TEST_F(Logic, ActiveWritesOnlyAChangeAndReadsTheOwnFlag) {
    GameObject& parent = h.scene().createObject("Parent");
    GameObject& child = h.scene().createObject("Child", &parent.transform());
    auto& active = child.addComponent<ObjectActiveController>();
    // The timer serves as a witness: deactivating its object would end the routine and drop the
    // count to 0.
    auto& timerOfChild = child.addComponent<ObjectTimerController>();
    timerOfChild.Sequence.push_back({"long", 10, {}});
    timerOfChild.StartTimer();
    active.setActive(true); // no change: the running routine is not stopped by a disable
    EXPECT_EQ(h.engine().routines().count(), 1u);
    parent.setActive(false);
    EXPECT_TRUE(active.Active());
    active.setActive(false);
    EXPECT_FALSE(child.activeSelf());
    parent.setActive(true);
    EXPECT_FALSE(child.activeInHierarchy());
    active.setActive(true);
    EXPECT_TRUE(child.activeInHierarchy());
}

TEST_F(Logic, DestroyTakesObjectsComponentsAndAssetsAtTheEndOfTheFrame) {
    GameObject& host = h.scene().createObject("Host");
    auto& d = host.addComponent<ObjectDestroyController>();
    GameObject& victim = h.scene().createObject("Victim");
    GameObject& holder = h.scene().createObject("Holder");
    auto& doomed = holder.addComponent<ObjectActiveController>();
    auto material = std::make_shared<Material>();
    const OperationInfo* destroy = d.type()->findOperation("Destroy");
    ASSERT_NE(destroy, nullptr);

    // The call returns true for the empty value and for the Transform as well. The Transform is
    // refused with a warning, so Holder itself survives the frame.
    for (Value v : {Value(victim.id()), Value(doomed.id()), Value(std::static_pointer_cast<Asset>(material)),
                    Value(), Value(holder.transform().id())})
        EXPECT_TRUE(destroy->call(&d, std::span<const Value>(&v, 1)));
    EXPECT_TRUE(h.log().contains(LogLevel::Warning, "a Transform is not destroyed on its own"));
    EXPECT_NE(h.scene().find("Victim"), nullptr);
    EXPECT_FALSE(material->destroyed());
    h.step();
    EXPECT_EQ(h.scene().find("Victim"), nullptr);
    EXPECT_EQ(holder.getComponent<ObjectActiveController>(), nullptr);
    EXPECT_NE(h.scene().find("Holder"), nullptr);
    // The test's shared pointer keeps the material in memory, so being destroyed is a state the
    // asset reports and not its release.
    EXPECT_TRUE(material->destroyed());
}

TEST_F(Logic, DestroyChildrenReachesEveryChildAndSpawnClonesUnderItsObject) {
    GameObject& host = h.scene().createObject("Host");
    host.transform().setPosition({0, 10, 0});
    auto& d = host.addComponent<ObjectDestroyController>();
    auto& s = host.addComponent<ObjectSpawnController>();
    for (int i = 0; i < 5; ++i)
        h.scene().createObject("Child" + std::to_string(i), &host.transform());
    d.DestroyChildren();
    h.step();
    EXPECT_EQ(host.transform().childCount(), 0);

    GameObject& original = h.scene().createObject("Original");
    original.transform().setLocalPosition({1, 2, 3});
    original.addComponent<ObjectActiveController>();
    s.Instantiate(Ref<GameObject>(original));
    s.Instantiate(nullptr);
    ASSERT_EQ(host.transform().childCount(), 1);
    Transform& clone = *host.transform().child(0);
    EXPECT_EQ(clone.localPosition(), Vec3(1, 2, 3));
    // The clone keeps its local position under the new parent: the host's 10 plus the local 2.
    EXPECT_NEAR(clone.position().y, 12, 1e-4);
    EXPECT_NE(clone.gameObject().getComponent<ObjectActiveController>(), nullptr);
}

} // namespace
} // namespace peel::test
