// The inspector's model, driven headless: selecting, showing and editing
// members through the registry with their marks honoured, locks, operation
// buttons, the hierarchy and its search, holding and stepping the game,
// picking in the view, the debug drawing's lines and the frame timeline.
#include <gtest/gtest.h>

#include "engine/core/engine.h"
#include "engine/inspector/inspector.h"
#include "engine/physics/box_collider.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigidbody.h"
#include "engine/physics/sphere_collider.h"
#include "engine/reflect/reflect.h"
#include "engine/render/camera.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/procedural_mesh.h"
#include "support/harness.h"

namespace peel {
namespace {

// Marks of the kind the kit's attributes are, so the engine's model is seen
// honouring the marks without knowing the kit.
class ShownOnly : public FieldAttribute {
public:
    // The mark makes a field read-only at run time; beforePlay decides whether it may still be
    // edited before play.
    explicit ShownOnly(bool beforePlay) : beforePlay(beforePlay) {}
    bool marksReadOnly() const override { return true; }
    bool editableBeforePlay() const override { return beforePlay; }
    bool beforePlay;
};
class Lockable : public FieldAttribute {
public:
    bool marksLockable() const override { return true; }
};
// Limits for a Vec2 that holds a minimum in x and a maximum in y. Returning true tells the caller
// that low and high have been filled in.
class Pair : public FieldAttribute {
public:
    bool minMaxLimits(float& low, float& high) const override {
        low = -180;
        high = 180;
        return true;
    }
};

enum class Gear { Low, High };

struct Tyre {
    int grip = 5;
    float wear = 0;
};

// Has one member for each mark or kind of value the model must handle. The tests compare against
// these starting values, so changing one means changing its expectations.
struct Gauge : Component {
    float speed = 1;
    Vec2 limits{-10, 10};
    float tuning = 0.5f;
    int state = 0;
    float health = 3;
    int secret = 0;
    Gear gear = Gear::Low;
    Tyre tyre;
    std::vector<float> weights{1, 2};
    EventList<> onReset;
    int resets = 0;
    // Counts the call and raises the event, so a test can tell that the method ran and that its
    // listeners heard it.
    void Reset() {
        ++resets;
        onReset.invoke();
    }
    // Throws so that a test can see a failing operation turned into a refusal and a log line.
    void Fail() { throw std::runtime_error("the gauge is stuck"); }
    // Takes an argument, which a button cannot supply; it is registered to show that no button
    // appears for it.
    void Scale(float) {}
};

PEEL_REFLECT(Gear, "InspectorTestGear") {
    type.enumerator("Low", Gear::Low).enumerator("High", Gear::High);
}
PEEL_REFLECT(Tyre, "InspectorTestTyre") {
    type.field("grip", &Tyre::grip, InspectorRange(0, 10)).field("wear", &Tyre::wear);
}
// The order of registration is the order of the rows a test expects. The property resets has a
// getter only, so it is computed and cannot be set.
PEEL_REFLECT(Gauge, "InspectorTestGauge") {
    type.base<Component>()
        .field("speed", &Gauge::speed, InspectorRange(0, 10), HeaderAttribute("Motion"))
        .field("limits", &Gauge::limits, Pair())
        .field("tuning", &Gauge::tuning, Lockable())
        .field("state", &Gauge::state, ShownOnly(false))
        .field("health", &Gauge::health, ShownOnly(true))
        .field("secret", &Gauge::secret, HideInInspector())
        .field("gear", &Gauge::gear)
        .field("tyre", &Gauge::tyre)
        .field("weights", &Gauge::weights)
        .field("onReset", &Gauge::onReset)
        .property("resets", [](const Gauge& g) { return g.resets; })
        .operation("Reset", &Gauge::Reset)
        .operation("Fail", &Gauge::Fail)
        .operation("Scale", &Gauge::Scale);
}

class InspectorTest : public ::testing::Test {
protected:
    // Physics is installed before any object is made, and the Car with its Gauge is selected, so
    // each test starts with something to show.
    InspectorTest() : world(installPhysics(h.engine())), inspector(h.engine()) {
        h.time().fixedDeltaTime = 0.02f;
        GameObject& car = h.scene().createObject("Car");
        gauge = &car.addComponent<Gauge>();
        inspector.select(&car);
    }
    // Takes a new snapshot on every call and looks only at top-level rows of the last group, which
    // is the Gauge's. The reference points into groupsCache, so the next call to row() invalidates
    // it.
    const FieldRow& row(const std::string& path) {
        groupsCache = inspector.groups();
        for (auto& r : groupsCache.back().rows)
            if (r.path == path) return r;
        // Static so that there is still something valid to return by reference after a miss; the
        // failure is recorded and the test goes on.
        static FieldRow none;
        ADD_FAILURE() << "no row " << path;
        return none;
    }

    // Declared first because world and inspector are built from its engine, and so also destroyed
    // after them. The frame length equals the fixed step set in the constructor.
    test::Harness h{0.02f};
    PhysicsWorld& world;
    Inspector inspector;
    Gauge* gauge = nullptr;
    std::vector<MemberGroup> groupsCache;
};

TEST_F(InspectorTest, TheSelectionShowsItsObjectThenEachComponentWithTheirMarks) {
    auto groups = inspector.groups();
    ASSERT_EQ(groups.size(), 3u);
    EXPECT_EQ(groups[0].title, "GameObject");
    EXPECT_EQ(groups[1].title, "Transform");
    EXPECT_EQ(groups[2].title, "InspectorTestGauge");
    std::vector<std::string> names;
    for (auto& r : groups[2].rows)
        names.push_back(r.label);
    // The computed property resets is left out of the rows as well as the hidden field.
    EXPECT_EQ(names, (std::vector<std::string>{"speed", "limits", "tuning", "state", "health", "gear", "tyre",
                                               "weights", "onReset"}))
        << "the hidden field is not shown";
    // Scale is registered too, but it takes an argument and gets no button.
    EXPECT_EQ(groups[2].buttons, (std::vector<std::string>{"Reset", "Fail"}));

    EXPECT_TRUE(row("speed").hasRange);
    EXPECT_EQ(row("speed").header, "Motion");
    EXPECT_TRUE(row("limits").minMax);
    EXPECT_EQ(row("limits").low, -180);
    EXPECT_TRUE(row("tuning").lockable);
    EXPECT_TRUE(row("state").readOnly);
    EXPECT_TRUE(row("health").readOnly) << "set before play: read-only while the game runs";
    // No frame has been stepped yet, so a held game still counts as before play: health opens for
    // editing, while state stays read-only either way.
    inspector.setPaused(true);
    EXPECT_FALSE(row("health").readOnly);
    EXPECT_TRUE(row("state").readOnly);

    const FieldRow& tyre = row("tyre");
    ASSERT_EQ(tyre.children.size(), 2u);
    // Nested fields are addressed by a path with slashes, the same form that set() takes, and keep
    // their own marks.
    EXPECT_EQ(tyre.children[0].path, "tyre/grip");
    EXPECT_TRUE(tyre.children[0].hasRange);
    // Wires a listener the way a scene file would, as a target and a method name. The row then
    // shows it as object, component and method.
    gauge->onReset.persistent.push_back({Ref<Object>(gauge), "Reset", {}});
    // Has to fetch the row again, because rows are snapshots taken before the listener was added;
    // the tyre reference is no longer valid from here on.
    ASSERT_EQ(row("onReset").children.size(), 1u);
    EXPECT_EQ(row("onReset").children[0].value, Value("Car.InspectorTestGauge.Reset()"));
}

TEST_F(InspectorTest, EditsGoThroughTheRegistryWithinTheirMarks) {
    struct Case {
        const char* path;
        Value value;
        // Only a part of the message has to match, as the check uses find().
        const char* refusal; // nullptr: accepted
    };
    // The cases run in order on the same Gauge, so a later accepted value replaces an earlier one:
    // speed goes to 4.5, refuses 11, and ends at 7.
    const Case cases[] = {
        {"speed", Value(4.5f), nullptr},
        {"speed", Value(11.0f), "outside its range, 0 to 10"},
        {"speed", Value(7), nullptr}, // converted to the field's type
        {"speed", Value("fast"), "expected float"},
        {"limits", Value(Vec2(-90, 120)), nullptr},
        {"limits", Value(Vec2(-200, 0)), "outside its limits, -180 to 180"},
        {"limits", Value(Vec2(50, 10)), "its minimum is above its maximum"},
        {"state", Value(2), "read-only: run-time state"},
        {"health", Value(9.0f), "read-only: set before play"},
        {"secret", Value(1), "hidden from the inspector"},
        {"gear", Value("High"), nullptr},
        {"gear", Value("Reverse"), "expected enum"},
        {"tyre/grip", Value(8), nullptr},
        {"tyre/grip", Value(12), "outside its range, 0 to 10"},
        {"tyre/pressure", Value(1), "has no field \"pressure\""},
        {"weights/1", Value(5.0f), nullptr},
        {"weights/2", Value(5.0f), "has no item 2"},
        {"onReset", Value(), "listeners are wired in the scene file"},
        {"resets", Value(4), "read-only: computed"},
        {"nothing", Value(1), "has no field \"nothing\""},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.path);
        InspectorEdit e = inspector.set(*gauge, c.path, c.value);
        if (!c.refusal) {
            EXPECT_TRUE(e.ok) << e.why;
        } else {
            EXPECT_FALSE(e.ok);
            EXPECT_NE(e.why.find(c.refusal), std::string::npos) << e.why;
        }
    }
    // What the game sees afterwards: the accepted values only.
    EXPECT_EQ(gauge->speed, 7);
    // Neither refused pair left a trace: (-200, 0) falls below -180, and (50, 10) is inside the
    // limits but has its ends the wrong way round.
    EXPECT_EQ(gauge->limits, Vec2(-90, 120));
    EXPECT_EQ(gauge->state, 0);
    EXPECT_EQ(gauge->health, 3);
    EXPECT_EQ(gauge->gear, Gear::High);
    EXPECT_EQ(gauge->tyre.grip, 8);
    // Only item 1 changed. Index 2 is one past the end, and setting it is refused instead of
    // growing the list.
    EXPECT_EQ(gauge->weights, (std::vector<float>{1, 5}));

    inspector.setPaused(true); // before play: the designer may set it
    EXPECT_TRUE(inspector.set(*gauge, "health", Value(9.0f)).ok);
    EXPECT_EQ(gauge->health, 9);

    GameObject& car = gauge->gameObject();
    // Objects and transforms are edited through the same set() as components, with their own
    // checks: a layer of 32 is refused.
    EXPECT_TRUE(inspector.set(car, "name", Value("Truck")).ok);
    EXPECT_EQ(car.name(), "Truck");
    EXPECT_FALSE(inspector.set(car, "layer", Value(32)).ok);
    EXPECT_TRUE(inspector.set(car.transform(), "localPosition", Value(Vec3(1, 2, 3))).ok);
    EXPECT_EQ(car.transform().localPosition(), Vec3(1, 2, 3));
    EXPECT_TRUE(inspector.setEnabled(*gauge, false).ok);
    EXPECT_FALSE(gauge->enabled());
}

TEST_F(InspectorTest, ALockedFieldRefusesEditsUntilItIsUnlocked) {
    inspector.setLocked(*gauge, "tuning", true);
    EXPECT_TRUE(row("tuning").locked);
    InspectorEdit e = inspector.set(*gauge, "tuning", Value(0.9f));
    EXPECT_FALSE(e.ok);
    EXPECT_EQ(e.why, "locked");
    // A refused edit must leave the field at its starting value, not merely report the refusal.
    EXPECT_EQ(gauge->tuning, 0.5f);

    inspector.setLocked(*gauge, "speed", true); // not lockable: no lock to set
    EXPECT_FALSE(row("speed").locked);
    EXPECT_TRUE(inspector.set(*gauge, "speed", Value(2.0f)).ok);

    // Unlocking is enough by itself: the same edit that was refused above now goes through.
    inspector.setLocked(*gauge, "tuning", false);
    EXPECT_TRUE(inspector.set(*gauge, "tuning", Value(0.9f)).ok);
    EXPECT_EQ(gauge->tuning, 0.9f);
}

TEST_F(InspectorTest, ButtonsCallOperationsAsWiredEventsWould) {
    int heard = 0;
    gauge->onReset.addListener([&] { ++heard; });
    // The operation really runs on the component, so listeners added in code hear the event it
    // raises.
    EXPECT_TRUE(inspector.press(*gauge, "Reset").ok);
    EXPECT_EQ(gauge->resets, 1);
    EXPECT_EQ(heard, 1);

    // The exception does not escape from press(): it becomes a result with ok false, and the log
    // names the object, the component, the operation and the message.
    InspectorEdit failed = inspector.press(*gauge, "Fail");
    EXPECT_FALSE(failed.ok);
    EXPECT_TRUE(h.log().contains(LogLevel::Error,
                                 "Inspector: Car: InspectorTestGauge.Fail failed: the gauge is stuck"));
    // Two different refusals: Scale exists but needs an argument, while Launch is not registered
    // at all.
    EXPECT_FALSE(inspector.press(*gauge, "Scale").ok);
    EXPECT_FALSE(inspector.press(*gauge, "Launch").ok);
}

TEST_F(InspectorTest, TheHierarchyFoldsAndItsSearchShowsTheWayToMatches) {
    GameObject& rig = h.scene().createObject("Rig");
    GameObject& scraper = h.scene().createObject("Scraper", &rig.transform());
    h.scene().createObject("Blade", &scraper.transform());
    h.scene().createObject("Camera", &rig.transform());
    // Writes each row as one string: a dot per level of depth, the name, and a "?" if the row is
    // only there to lead to a match. "..Blade" is thus a match two levels down.
    auto names = [](const std::vector<HierarchyRow>& rows) {
        std::vector<std::string> out;
        for (auto& r : rows)
            out.push_back(std::string(size_t(r.depth), '.') + r.object->name() + (r.match ? "" : "?"));
        return out;
    };
    EXPECT_EQ(names(inspector.hierarchy()), (std::vector<std::string>{"Car", "Rig"}));
    inspector.setExpanded(rig, true);
    // Opening Rig shows its direct children only; Blade stays out of sight because Scraper is
    // still folded.
    EXPECT_EQ(names(inspector.hierarchy()), (std::vector<std::string>{"Car", "Rig", ".Scraper", ".Camera"}));
    // The search finds part of a name whatever its case, and looks inside folded objects. Car and
    // Camera drop out, being neither matches nor parents of one.
    EXPECT_EQ(names(inspector.hierarchy("bla")), (std::vector<std::string>{"Rig?", ".Scraper?", "..Blade"}));
    inspector.select(inspector.findByPath("Rig/Scraper/Blade"));
    EXPECT_EQ(inspector.selected()->name(), "Blade");
    // Car, Rig, Scraper, Blade and Camera: selecting Blade opened Scraper, which nothing had
    // expanded before.
    EXPECT_EQ(names(inspector.hierarchy()).size(), 5u) << "the selection's parents open";
}

TEST_F(InspectorTest, PausingHoldsTheGameAndStepsLetItGoOneAtATime) {
    h.step();
    uint64_t frame = h.time().frameCount;
    inspector.setPaused(true);
    h.step(5);
    // Harness steps go on while the game is held, but its frame count does not move.
    EXPECT_EQ(h.time().frameCount, frame);
    inspector.stepFrame();
    h.step(5);
    // One request lets exactly one frame through; the other four of the five steps are held again.
    EXPECT_EQ(h.time().frameCount, frame + 1);
    float fixed = h.time().fixedTime;
    inspector.stepFixedStep();
    h.step();
    EXPECT_FLOAT_EQ(h.time().fixedTime, fixed + 0.02f);
    inspector.setPaused(false);
    h.step();
    // One frame came from stepFrame() and one from the step after letting go. The single fixed
    // step moved fixedTime by 0.02 without counting as a frame.
    EXPECT_EQ(h.time().frameCount, frame + 2);

    EXPECT_TRUE(inspector.setTimeScale(0.25f).ok);
    EXPECT_EQ(h.time().timeScale, 0.25f);
    // A negative scale is refused and the 0.25 set before it stays.
    EXPECT_FALSE(inspector.setTimeScale(-1).ok);
    EXPECT_EQ(h.time().timeScale, 0.25f);
}

TEST_F(InspectorTest, ClickingTheViewSelectsWhatIsThere) {
    GameObject& eye = h.scene().createObject("Eye");
    eye.setTag("MainCamera");
    eye.addComponent<Camera>();
    eye.transform().setPosition({0, 0, -10});
    GameObject& crate = h.scene().createObject("Crate");
    crate.addComponent<BoxCollider>();
    crate.transform().setPosition({0, 0, 0});
    GameObject& lamp = h.scene().createObject("Lamp"); // drawn, with no collider
    lamp.addComponent<MeshRenderer>().mesh = procedural::cube();
    lamp.transform().setPosition({4, 0, 0});
    h.step();
    const Vec2 screen(800, 600);
    // This is the centre of the screen, where the crate is: it stands at the origin, straight
    // ahead of the eye at z = -10.
    Vec2 left = screen * 0.5f;
    // Where the lamp is on the screen.
    Vec3 lampView = eye.getComponent<Camera>()->worldToViewportPoint({4, 0, 0}, screen.x / screen.y);
    // A viewport point runs from 0 to 1, so it is multiplied by the screen size to get pixels.
    Vec2 right(lampView.x * screen.x, lampView.y * screen.y);

    EXPECT_TRUE(inspector.selectAt(left, screen));
    EXPECT_EQ(inspector.selected(), &crate);
    // The lamp has no collider for a physics ray to hit, so picking must consider rendered meshes
    // too.
    EXPECT_TRUE(inspector.selectAt(right, screen));
    EXPECT_EQ(inspector.selected(), &lamp);
    EXPECT_FALSE(inspector.selectAt({5, 5}, screen)) << "the sky holds nothing";
    // A click that hits nothing leaves the selection as it was.
    EXPECT_EQ(inspector.selected(), &lamp);
}

TEST_F(InspectorTest, DebugLinesDrawShapesContactsAndTheFramesCasts) {
    // Asks for the lines afresh at each call, so the count reflects the switches, selection and
    // casts of that moment.
    auto count = [&](const Color& c) {
        int n = 0;
        for (auto& l : inspector.debugLines())
            n += l.color == c;
        return n;
    };
    GameObject& floor = h.scene().createObject("Floor");
    floor.addComponent<BoxCollider>().size = {10, 1, 10};
    GameObject& zone = h.scene().createObject("Zone");
    zone.addComponent<SphereCollider>().isTrigger = true;
    zone.transform().setPosition({0, 5, 0});
    GameObject& ball = h.scene().createObject("Ball");
    ball.addComponent<SphereCollider>();
    ball.addComponent<Rigidbody>();
    ball.transform().setPosition({3, 0.99f, 0}); // resting on the floor
    // Comes before the steps so that physics is already recording when the ball touches the floor.
    inspector.watch(true);
    h.step(3);
    // A box has 12 edges, and each of the sphere's three circles is drawn with 24 segments, making
    // 72. The zone is counted apart, under the trigger colour.
    EXPECT_EQ(count(debugColors::collider), 12 + 72); // the floor's box, the ball's three circles
    EXPECT_EQ(count(debugColors::trigger), 72);
    EXPECT_GT(count(debugColors::contact), 0) << "the ball touches the floor";
    inspector.drawing.colliders = false;
    EXPECT_EQ(count(debugColors::collider), 0);

    // The selection's renderers are boxed, whatever the physics shows.
    GameObject& crate = h.scene().createObject("Crate");
    h.scene().createObject("Lid", &crate.transform()).addComponent<MeshRenderer>().mesh = procedural::cube();
    EXPECT_EQ(count(debugColors::selection), 0);
    inspector.select(&crate);
    // The crate has no renderer of its own; the 12 edges box its child's cube.
    EXPECT_EQ(count(debugColors::selection), 12) << "its child's renderer";
    inspector.select(nullptr);

    EXPECT_TRUE(world.raycast({0, 10, 0}, {0, -1, 0}));
    // A hit is drawn as 1 line for the ray and 3 for the cross, 4 in all of the same colour.
    EXPECT_EQ(count(debugColors::castHit), 1 + 3) << "the ray and the cross at its hit";
    h.step();
    EXPECT_EQ(count(debugColors::castHit), 0) << "casts are those of the frame";

    inspector.watch(false);
    // The cast itself works as before when nobody watches; it just leaves no record to draw.
    EXPECT_TRUE(world.raycast({0, 10, 0}, {0, -1, 0}));
    EXPECT_EQ(world.debugRecord(), nullptr);
    EXPECT_EQ(count(debugColors::castHit), 0);
}

TEST_F(InspectorTest, WatchingTimesEveryPhaseOfEachFrame) {
    h.step(3);
    EXPECT_EQ(inspector.frameTimes().size(), 0u) << "nothing is timed before the inspector watches";
    inspector.watch(true);
    EXPECT_EQ(h.engine().frameProbe(), &inspector.frameTimes());
    h.step(4);
    // One entry is added for each step taken while watching; the three earlier steps are not among
    // them.
    EXPECT_EQ(inspector.frameTimes().size(), 4u);
    for (size_t i = 0; i < 4; ++i)
        for (float ms : inspector.frameTimes().frame(i))
            EXPECT_GE(ms, 0);
    inspector.watch(false);
    EXPECT_EQ(h.engine().frameProbe(), nullptr);
    h.step();
    // The times already gathered outlive the watching, and the step after it adds nothing to them.
    EXPECT_EQ(inspector.frameTimes().size(), 4u);
}

} // namespace
} // namespace peel
