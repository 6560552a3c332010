/*
 * Drives a scene frame by frame through a test harness and checks which component hooks run, and
 * in what order, as objects are created, moved, switched on and off, and destroyed. Tracer
 * components write "<name>.<hook>" lines through a global pointer into the fixture's events, and
 * tests drain them with take() between actions, so an expectation covers only what happened since
 * the last drain. Where only the number of updates matters, counting components stand in for the
 * trace. Destruction is checked both deferred to the end of a frame and immediate, including from
 * inside a hook while the engine is still walking the objects concerned.
 */
#include <gtest/gtest.h>

#include <functional>

#include "engine/core/engine.h"
#include "engine/core/misuse.h"
#include "engine/reflect/type_builder.h"
#include "support/harness.h"

namespace peel {
namespace {

// Points at the running test's events between SetUp and TearDown. While it is null, trace() drops
// the line.
std::vector<std::string>* g_trace = nullptr;
void trace(const std::string& s) {
    if (g_trace) g_trace->push_back(s);
}

// Records every lifecycle hook as "<object name>.<hook>".
struct Tracer : Component {
    std::string who() const { return gameObject().name(); }
    void awake() override { trace(who() + ".awake"); }
    void onEnable() override { trace(who() + ".enable"); }
    void start() override { trace(who() + ".start"); }
    void fixedUpdate() override { trace(who() + ".fixed"); }
    void update() override { trace(who() + ".update"); }
    void lateUpdate() override { trace(who() + ".late"); }
    void onDisable() override { trace(who() + ".disable"); }
    void onDestroy() override { trace(who() + ".destroy"); }
    void onTransformParentChanged() override { trace(who() + ".parent"); }
    void onTransformChildrenChanged() override { trace(who() + ".children"); }
};

struct Counter : Component {
    int updates = 0;
    void update() override { ++updates; }
};

// Counts like Counter, but is also reflected below, so it can be added through its registered type
// as well as by template.
struct RegisteredCounter : Component {
    int updates = 0;
    void update() override { ++updates; }
};
PEEL_REFLECT(RegisteredCounter, "LifecycleRegisteredCounter") {
    type.base<Component>();
}

struct Thrower : Component {
    void update() override { throw std::runtime_error("boom"); }
};

class LifecycleTest : public ::testing::Test {
protected:
    void SetUp() override { g_trace = &events; }
    // Runs before the fixture's members are destroyed, so hooks fired while the harness goes down
    // record nothing.
    void TearDown() override { g_trace = nullptr; }
    std::vector<std::string> take() {
        auto out = events;
        events.clear();
        return out;
    }
    std::vector<std::string> events;
    test::Harness h{0.02f};
};

using Trace = std::vector<std::string>;

TEST_F(LifecycleTest, HooksRunInFrameOrder) {
    GameObject& a = h.scene().createObject("a");
    a.addComponent<Tracer>();
    // On an active object awake and enable run inside addComponent. start waits for the next
    // frame.
    EXPECT_EQ(take(), (Trace{"a.awake", "a.enable"}));
    h.step();
    EXPECT_EQ(take(), (Trace{"a.start", "a.fixed", "a.update", "a.late"}));

    GameObject& b = h.scene().createObject("b");
    b.addComponent<Tracer>();
    h.scene().destroy(a);
    EXPECT_EQ(take(), (Trace{"b.awake", "b.enable"})); // a is still there until the frame ends
    h.step();
    // Each pass covers all objects before the next begins, in creation order. b's start comes
    // ahead of every fixed hook, and a, though marked for destruction, still gets its full frame
    // before disable and destroy.
    EXPECT_EQ(take(), (Trace{"b.start", "a.fixed", "b.fixed", "a.update", "b.update", "a.late", "b.late",
                             "a.disable", "a.destroy"}));
}

TEST_F(LifecycleTest, SeveralFixedStepsRunBeforeTheFrameUpdate) {
    h.scene().createObject("a").addComponent<Tracer>();
    // Gets start out of the way, so the traces below hold only repeating hooks.
    h.step();
    take();
    h.engine().step(0.05f); // two and a half fixed steps of 0.02
    EXPECT_EQ(take(), (Trace{"a.fixed", "a.fixed", "a.update", "a.late"}));
    h.engine().step(0.01f); // the half step left over completes one more
    EXPECT_EQ(take(), (Trace{"a.fixed", "a.update", "a.late"}));
}

TEST_F(LifecycleTest, ActiveFlagsSwitchEnableAndDisable) {
    GameObject& parent = h.scene().createObject("p");
    GameObject& child = h.scene().createObject("c", &parent.transform());
    child.addComponent<Tracer>();
    take();
    // Turning the parent off changes the child's state in the hierarchy but not its own flag, and
    // the child's component is disabled once.
    parent.setActive(false);
    EXPECT_FALSE(child.activeInHierarchy());
    EXPECT_TRUE(child.activeSelf());
    EXPECT_EQ(take(), (Trace{"c.disable"}));
    // The child is already off through its parent, so clearing its own flag fires nothing. The
    // empty trace below covers this call and the parent's return.
    child.setActive(false);
    parent.setActive(true);
    EXPECT_TRUE(take().empty()); // the child's own flag keeps it off
    // Both flags are now set, so this is the call that enables the component.
    child.setActive(true);
    EXPECT_EQ(take(), (Trace{"c.enable"}));
    // The component has a flag of its own beside the object's two. Clearing it fires disable
    // although the object stays active.
    child.getComponent<Tracer>()->setEnabled(false);
    EXPECT_EQ(take(), (Trace{"c.disable"}));
    h.step();
    EXPECT_TRUE(take().empty()); // a disabled component gets no hooks
}

TEST_F(LifecycleTest, ComponentOnInactiveObjectWakesWhenActivated) {
    GameObject& go = h.scene().createObject("x");
    go.setActive(false);
    // Adding to an inactive object runs no hook, not even awake, and stepping the engine does not
    // change that.
    go.addComponent<Tracer>();
    h.step();
    EXPECT_TRUE(take().empty());
    go.setActive(true);
    // The delayed awake comes first, then enable, both inside setActive. start is absent because
    // no frame has run since.
    EXPECT_EQ(take(), (Trace{"x.awake", "x.enable"}));
}

TEST_F(LifecycleTest, ParentChangedReachesDescendantsAndChildrenChangedBothParents) {
    GameObject& oldParent = h.scene().createObject("old");
    GameObject& newParent = h.scene().createObject("new");
    GameObject& mid = h.scene().createObject("mid", &oldParent.transform());
    GameObject& leaf = h.scene().createObject("leaf", &mid.transform());
    // The tracers go on after the tree is built, and their awake and enable lines are drained, so
    // only the move is recorded.
    for (GameObject* go : {&oldParent, &newParent, &mid, &leaf})
        go->addComponent<Tracer>();
    take();
    mid.transform().setParent(&newParent.transform());
    // The old parent hears first, then the new one, then the moved object and its descendants from
    // the top down. leaf is told although its direct parent is still mid.
    EXPECT_EQ(take(), (Trace{"old.children", "new.children", "mid.parent", "leaf.parent"}));
}

TEST_F(LifecycleTest, ThrowingHookIsLoggedAndOthersRun) {
    // Created first, so it throws before the good object's update in the same pass.
    h.scene().createObject("bad").addComponent<Thrower>();
    auto& ok = h.scene().createObject("good").addComponent<Counter>();
    h.step(3);
    EXPECT_EQ(ok.updates, 3);
    // One error for each of the three frames: a component that throws stays enabled and is called
    // again.
    EXPECT_EQ(h.log().count(LogLevel::Error), 3);
    EXPECT_TRUE(h.log().contains(LogLevel::Error, "Exception in update of"));
    EXPECT_TRUE(h.log().contains("'bad': boom"));
}

TEST_F(LifecycleTest, HandlesReportDestroyedTargets) {
    GameObject& go = h.scene().createObject("x");
    auto& counter = go.addComponent<Counter>();
    Ref<GameObject> ref(go);
    Ref<Counter> cref(counter);
    Ref<Transform> tref(go.transform());
    h.scene().destroy(go);
    // destroy() without a delay waits for the end of the frame, so the handle still resolves here.
    EXPECT_TRUE(ref);
    h.step();
    EXPECT_FALSE(ref);
    // Handles to the component and the transform die with the object that held them.
    EXPECT_FALSE(cref);
    EXPECT_FALSE(tref);
    GameObject& other = h.scene().createObject("y"); // may reuse the slot
    EXPECT_FALSE(ref);
    // A stale handle must not come alive again as the new object, even where both occupy the same
    // slot.
    EXPECT_NE(ref.get(), &other);
}

TEST_F(LifecycleTest, DestroyImmediateInsideAPassLeavesTheRestRunning) {
    // Objects are created in the order k, v, after, so the killer removes the next object of the
    // pass it is running in. Both updates of the last one show that the removal makes the walk
    // neither skip an entry nor stop.
    struct Killer : Component {
        Ref<GameObject> victim;
        void update() override {
            // The handle is empty from the second frame on, so the check keeps the destruction to
            // one.
            if (victim) scene().destroyImmediate(*victim);
        }
    };
    auto& killer = h.scene().createObject("k").addComponent<Killer>();
    GameObject& victim = h.scene().createObject("v");
    auto& vc = victim.addComponent<Counter>();
    auto& after = h.scene().createObject("after").addComponent<Counter>();
    (void)vc;
    killer.victim = victim;
    h.step(2);
    EXPECT_FALSE(killer.victim);
    EXPECT_EQ(after.updates, 2);
}

// Destroys its victim immediately from one hook: the engine is walking the
// victim's components, its children or its parent's lists at that moment.
struct HookDestroyer : Component {
    // Hook::Count matches none of the hooks below, so it serves as "not armed".
    Hook when = Hook::Count;
    Ref<GameObject> victim;
    Ref<Component> victimComponent;
    void fire(Hook h) {
        if (h != when) return;
        // Disarmed before anything is destroyed, because destruction can run this component's own
        // hooks and come back into fire().
        when = Hook::Count; // once
        // Fetched up front, while the component is certainly alive, and used for both
        // destructions.
        Scene& s = scene();
        if (Component* c = victimComponent.get()) s.destroyImmediate(*c);
        if (GameObject* v = victim.get()) s.destroyImmediate(*v); // may end this component: last
    }
    void awake() override { fire(Hook::Awake); }
    void onEnable() override { fire(Hook::OnEnable); }
    void onDisable() override { fire(Hook::OnDisable); }
    void onDestroy() override { fire(Hook::OnDestroy); }
    void onTransformParentChanged() override { fire(Hook::ParentChanged); }
    void onTransformChildrenChanged() override { fire(Hook::ChildrenChanged); }
};

TEST_F(LifecycleTest, AHookMayDestroyWhatTheEngineIsWalking) {
    // Each case builds a parent p with a child c (each with a destroyer and a
    // tracer after it), arms one destroyer and triggers the walk. Whatever the
    // hook destroys is gone afterwards, the engine reads nothing it freed (the
    // sanitizer build checks that), and the scene keeps running.
    struct Case {
        const char* name;
        const char* armed; // "p" or "c"
        Hook when;
        const char* victim; // "p", "c", "other" or "sibling" (the tracer beside the armed destroyer)
        // Letters in the order p, c, o, s. "pos" means the parent, the other object and the
        // parent's tracer live on and the child is gone.
        const char* left;   // what lives afterwards: p, c, o(ther), s(ibling)
        std::function<void(GameObject& p, GameObject& c, GameObject& other)> trigger;
    };
    const std::vector<Case> cases = {
        {"enable destroys its own object", "p", Hook::OnEnable, "p", "o",
         [](GameObject& p, GameObject&, GameObject&) { p.setActive(true); }},
        {"enable of the child destroys the parent", "c", Hook::OnEnable, "p", "o",
         [](GameObject& p, GameObject&, GameObject&) { p.setActive(true); }},
        {"disable of the child destroys the parent", "c", Hook::OnDisable, "p", "o",
         [](GameObject& p, GameObject&, GameObject&) { p.setActive(false); }},
        {"disable during destruction destroys the sibling component", "p", Hook::OnDisable, "sibling", "o",
         [](GameObject& p, GameObject&, GameObject&) { p.scene().destroyImmediate(p); }},
        {"destroy of the child destroys the parent", "c", Hook::OnDestroy, "p", "o",
         [](GameObject&, GameObject& c, GameObject&) { c.scene().destroyImmediate(c); }},
        {"disable of a destroyed component destroys its object", "p", Hook::OnDisable, "p", "o",
         [](GameObject& p, GameObject&, GameObject&) {
             p.scene().destroyImmediate(*p.getComponent<HookDestroyer>());
         }},
        {"parent change destroys the moved object", "c", Hook::ParentChanged, "c", "pos",
         [](GameObject&, GameObject& c, GameObject& other) { c.transform().setParent(&other.transform()); }},
        {"children change of the old parent destroys the moved child", "p", Hook::ChildrenChanged, "c", "pos",
         [](GameObject&, GameObject& c, GameObject& other) { c.transform().setParent(&other.transform()); }},
        {"children change of the old parent destroys the new parent", "p", Hook::ChildrenChanged, "other",
         "ps",
         [](GameObject&, GameObject& c, GameObject& other) { c.transform().setParent(&other.transform()); }},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        Scene& scene = h.scene();
        GameObject& other = scene.createObject("other");
        GameObject& p = scene.createObject("p");
        GameObject& c = scene.createObject("c", &p.transform());
        auto& pd = p.addComponent<HookDestroyer>();
        auto& pt = p.addComponent<Tracer>();
        auto& cd = c.addComponent<HookDestroyer>();
        c.addComponent<Tracer>();
        // An enable hook needs something to enable, so p starts inactive and the trigger turns it
        // on.
        if (k.when == Hook::OnEnable) p.setActive(false);
        // The tracer follows the destroyer on each object, so the walk still has a component to
        // reach after the hook has destroyed something.
        HookDestroyer& armed = std::string(k.armed) == "p" ? pd : cd;
        std::string victim = k.victim;
        Ref<GameObject> pr(p), cr(c), otherRef(other);
        Ref<Component> sibling(pt);
        if (victim == "sibling")
            armed.victimComponent = pt;
        else
            armed.victim = victim == "p" ? pr : victim == "c" ? cr : otherRef;
        // Armed last: adding components and deactivating p have already run hooks, and an earlier
        // arming could have fired during setup.
        armed.when = k.when;
        k.trigger(p, c, other);
        // The references p, c and other may dangle by now, so survival is read from the handles.
        // Example: when the old parent's hook destroys "other", c has already moved under it and
        // goes too, leaving "ps".
        std::string left =
            std::string(pr ? "p" : "") + (cr ? "c" : "") + (otherRef ? "o" : "") + (sibling ? "s" : "");
        EXPECT_EQ(left, k.left);
        // Two ordinary frames over the survivors, to show that the scene's lists still work after
        // the interrupted walk.
        h.step(2);
        // Clears the survivors so the next case starts from an empty scene. Each handle is read
        // again in turn, because destroying p may already have taken c with it.
        for (auto* r : {&pr, &cr, &otherRef})
            if (GameObject* g = r->get()) scene.destroyImmediate(*g);
        EXPECT_EQ(scene.objectCount(), 0u);
        take();
    }
    // A creation hook that destroys its object while a scene loads (a second
    // copy of a persistent manager): the objects made with it still wake.
    {
        // While this scope is open, awake hooks wait. That is why the destroyer can be armed for
        // Awake after addComponent has returned. The closing brace runs the waiting hooks.
        Scene::ConstructionScope loading(h.scene());
        GameObject& copy = h.scene().createObject("copy");
        auto& d = copy.addComponent<HookDestroyer>();
        copy.addComponent<Tracer>();
        d.when = Hook::Awake;
        d.victim = copy;
        h.scene().createObject("child", &copy.transform()).addComponent<Tracer>();
        h.scene().createObject("next").addComponent<Tracer>();
    }
    // The copy destroys itself in its first awake, so neither its own tracer nor its child ever
    // wakes, and they leave no disable or destroy line either.
    EXPECT_EQ(take(), (Trace{"next.awake", "next.enable"}));
    EXPECT_EQ(h.scene().objectCount(), 1u);
}

TEST_F(LifecycleTest, DestroyingAComponentLeavesTheObject) {
    GameObject& go = h.scene().createObject("x");
    go.addComponent<Tracer>();
    h.step();
    take();
    // Deferred like the destruction of an object, so the component may still get its ordinary
    // hooks in the coming frame. Only the last two lines of the trace are compared for that
    // reason.
    h.scene().destroy(*go.getComponent<Tracer>());
    h.step();
    Trace t = take();
    ASSERT_GE(t.size(), 2u);
    EXPECT_EQ((Trace{t.end() - 2, t.end()}), (Trace{"x.disable", "x.destroy"}));
    EXPECT_EQ(go.getComponent<Tracer>(), nullptr);
    MisuseLogged releasePath; // what a release build does with the misuse below
    h.scene().destroyImmediate(go.transform());
    EXPECT_TRUE(h.log().contains(LogLevel::Error, "Cannot destroy the Transform"));
}

TEST_F(LifecycleTest, DelayedDestroyWaitsScaledTime) {
    GameObject& go = h.scene().createObject("x");
    Ref<GameObject> ref(go);
    h.scene().destroy(go, 0.1f);
    h.step(4); // 0.08 s
    EXPECT_TRUE(ref);
    // Now 0.12 s in total. The fifth frame lands on 0.1 s itself, where rounding could decide, so
    // the test looks one frame later.
    h.step(2);
    EXPECT_FALSE(ref);
}

TEST_F(LifecycleTest, ComponentLookups) {
    struct Marker : Component {
        int n = 0;
    };
    GameObject& root = h.scene().createObject("root");
    GameObject& a = h.scene().createObject("a", &root.transform());
    GameObject& a1 = h.scene().createObject("a1", &a.transform());
    GameObject& b = h.scene().createObject("b", &root.transform());
    // Added in the order a1, b, a, so the expected 3, 1, 2 can only come from the hierarchy and
    // not from the order of adding.
    a1.addComponent<Marker>().n = 1;
    b.addComponent<Marker>().n = 2;
    a.addComponent<Marker>().n = 3;
    EXPECT_EQ(root.getComponentInChildren<Marker>()->n, 3); // pre-order: a before a1 before b
    auto all = root.getComponentsInChildren<Marker>();
    ASSERT_EQ(all.size(), 3u);
    EXPECT_EQ(all[0]->n, 3);
    EXPECT_EQ(all[1]->n, 1);
    EXPECT_EQ(all[2]->n, 2);
    EXPECT_EQ(a1.getComponentInParent<Marker>()->n, 1); // self first
    root.addComponent<Marker>().n = 4;
    // The search from b finds its own marker first and the root's last.
    EXPECT_EQ(b.getComponentsInParent<Marker>().back()->n, 4); // nearest first, root last
    // This hides a and, through it, a1. Of the four markers only those of root and b remain,
    // unless inactive objects are asked for.
    a.setActive(false);
    EXPECT_EQ(root.getComponentsInChildren<Marker>().size(), 2u);
    EXPECT_EQ(root.getComponentsInChildren<Marker>(true).size(), 4u);
}

TEST_F(LifecycleTest, SceneFindByNameAndPath) {
    GameObject& ui = h.scene().createObject("UI");
    GameObject& panel = h.scene().createObject("Panel", &ui.transform());
    GameObject& button = h.scene().createObject("Next", &panel.transform());
    button.setTag("button");
    EXPECT_EQ(h.scene().find("UI/Panel/Next"), &button);
    // A bare name matches at any depth, unlike a path.
    EXPECT_EQ(h.scene().find("Next"), &button);
    EXPECT_EQ(h.scene().find("Panel/Next"), nullptr); // a path starts at a root
    EXPECT_EQ(h.scene().findWithTag("button"), &button);
    // Only the panel's own flag changes, but the button below it drops out of both the path search
    // and the tag search.
    panel.setActive(false);
    EXPECT_EQ(h.scene().find("UI/Panel/Next"), nullptr);
    EXPECT_EQ(h.scene().findWithTag("button"), nullptr);
    // Asked for, inactive objects answer too, by name and by path.
    EXPECT_EQ(h.scene().find("UI/Panel/Next", true), &button);
    EXPECT_EQ(h.scene().find("Next", true), &button);
    EXPECT_EQ(h.scene().find("Panel", true), &panel);
    EXPECT_EQ(h.scene().find("Missing", true), nullptr);
}

// A component made outside the engine would never have its hooks found, so
// the only ways in are the ones that look them up.
template <class G>
concept TakesAComponentMadeElsewhere = requires(G& g, std::unique_ptr<Component> c) {
    // The concept is true only if this call compiles, so the test below checks that GameObject
    // does not accept a ready-made component.
    g.attach(std::move(c));
};
TEST_F(LifecycleTest, EveryWayOfAddingAComponentRunsItsHooks) {
    EXPECT_FALSE(TakesAComponentMadeElsewhere<GameObject>);
    GameObject& go = h.scene().createObject("Adder");
    auto& byType = go.addComponent<RegisteredCounter>();
    // Adding by registered type returns the base class. The cast is valid because the type passed
    // in is that of RegisteredCounter.
    auto& byName = static_cast<RegisteredCounter&>(go.addComponent(TypeRegistry::of<RegisteredCounter>()));
    // Copied before any frame has run, so the counters of the copy also start at zero and must
    // reach two.
    GameObject& copy = h.scene().instantiate(go);
    h.step(2);
    EXPECT_EQ(byType.updates, 2);
    EXPECT_EQ(byName.updates, 2);
    for (auto* c : copy.getComponents<RegisteredCounter>())
        EXPECT_EQ(c->updates, 2);
}

} // namespace
} // namespace peel
