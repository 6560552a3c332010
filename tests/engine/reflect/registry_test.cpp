/*
 * Registers a set of test types for reflection, then reads, writes and calls their members by name
 * through the type registry. One component carries fields of many kinds, and the fixture gives
 * each test a fresh scene with an instance of it. Values cross the boundary as a generic Value,
 * which a field either accepts or refuses. The later tests invoke an event that holds both
 * persistent listeners, made of a target, an operation name and an argument, and runtime closures.
 */
#include <gtest/gtest.h>

#include <functional>

#include "engine/core/engine.h"
#include "engine/reflect/reflect.h"
#include "support/harness.h"

namespace peel {
namespace {

// The numbers have a gap, so a test can tell the value 3 of Run from its position in the list.
enum class Mode { Walk = 0, Run = 3 };

struct Stats {
    int level = 1;
    float speed = 2;
    std::vector<std::string> names;
};

struct SharedInput {
    float axis = 0;
};

// Extra data hung on a field at registration and later fetched from it by type; the integer field
// below carries one with 7.
struct Tag : FieldAttribute {
    explicit Tag(int v) : value(v) {}
    int value;
};

struct Everything : Component {
    bool b = false;
    int i = 0;
    float f = 0;
    std::string s;
    Vec2 v2{0};
    Vec3 v3{0};
    Vec4 v4{0};
    Quat q{1, 0, 0, 0};
    Color c;
    Ref<GameObject> object;
    Ref<Transform> component;
    Mode mode = Mode::Walk;
    std::vector<int> list;
    Stats stats;
    std::shared_ptr<SharedInput> input = std::make_shared<SharedInput>();
    EventList<int> changed;
    // Registered with stored() and not field(), so findField sees it while findPublicField returns
    // null.
    int secret = 5;
    int calls = 0;
    int lastArg = 0;

    int doubled() const { return i * 2; }
    // Integer division drops the remainder, so an odd number does not survive: 11 stores 5 and
    // reads back as 10.
    void setDoubled(int v) { i = v / 2; }
    void Poke() { ++calls; }
    // Adds up instead of overwriting, so that two calls within one invoke both show in the total.
    void Add(int v) { lastArg += v; }
    float Mix(float a, std::string t) { return a + float(t.size()); }
};

// Runs what a test gives it, as a scene-wired operation.
struct Demolisher : Component {
    // While empty, Act does nothing, so the component can be added before its action is set.
    std::function<void()> act;
    void Act() {
        if (act) act();
    }
};

struct Derived : Everything {
    float extra = 9;
};

// The string is the name the type is looked up by; it need not match the C++ name, and the prefix
// sets these types apart from others in the same registry.
PEEL_REFLECT(Demolisher, "RegistryTestDemolisher") {
    type.base<Component>().operation("Act", &Demolisher::Act);
}
PEEL_REFLECT(Mode, "RegistryTest.Mode") {
    type.enumerator("Walk", Mode::Walk).enumerator("Run", Mode::Run);
}
PEEL_REFLECT(Stats, "RegistryTest.Stats") {
    type.field("level", &Stats::level).field("speed", &Stats::speed).field("names", &Stats::names);
}
PEEL_REFLECT(SharedInput, "RegistryTest.SharedInput") {
    type.field("axis", &SharedInput::axis);
}
// Registration order is visible to callers, since allFields() is expected to list b first.
PEEL_REFLECT(Everything, "RegistryTestEverything") {
    type.base<Component>()
        .field("b", &Everything::b)
        .field("i", &Everything::i, Tag(7))
        .field("f", &Everything::f)
        .field("s", &Everything::s)
        .field("v2", &Everything::v2)
        .field("v3", &Everything::v3)
        .field("v4", &Everything::v4)
        .field("q", &Everything::q)
        .field("c", &Everything::c)
        .field("object", &Everything::object)
        .field("component", &Everything::component)
        .field("mode", &Everything::mode)
        .field("list", &Everything::list)
        .field("stats", &Everything::stats)
        .field("input", &Everything::input)
        .field("changed", &Everything::changed)
        .stored("secret", &Everything::secret)
        .property("doubled", &Everything::doubled, &Everything::setDoubled)
        .operation("Poke", &Everything::Poke)
        .operation("Add", &Everything::Add)
        .operation("Mix", &Everything::Mix);
}
// Naming the base is what lets a lookup on this type reach the inherited members; only extra is
// registered here.
PEEL_REFLECT(Derived, "RegistryTestDerived") {
    type.base<Everything>().field("extra", &Derived::extra);
}

class RegistryTest : public ::testing::Test {
protected:
    // These members depend on their order: the object is created in the harness's scene and the
    // component on that object, and members are initialised in the order they are declared.
    test::Harness h;
    GameObject& go = h.scene().createObject("holder");
    Everything& e = go.addComponent<Everything>();
    // Accessors take an untyped pointer to the Object part. The inner cast comes first because a
    // base may lie at another address than the whole object, and a void pointer can no longer be
    // adjusted.
    void* self() { return static_cast<void*>(static_cast<Object*>(&e)); }
    const TypeInfo& type() { return *TypeRegistry::find("RegistryTestEverything"); }
};

TEST_F(RegistryTest, EveryValueKindRoundTrips) {
    GameObject& other = h.scene().createObject("other");
    auto shared = std::make_shared<SharedInput>();
    RecordValue stats{&TypeRegistry::of<Stats>(),
                      {{"level", Value(4)},
                       {"speed", Value(0.5f)},
                       {"names", Value(std::vector<Value>{Value("a"), Value("b")})}}};
    // The two reference fields are given an id in place of a pointer. An enum travels as its type
    // and its number, here 3 for Run, and the shared field as its type and the shared pointer.
    std::vector<std::pair<std::string, Value>> cases = {
        {"b", Value(true)},
        {"i", Value(-12)},
        {"f", Value(3.25f)},
        {"s", Value(std::string("hello"))},
        {"v2", Value(Vec2(1, 2))},
        {"v3", Value(Vec3(1, 2, 3))},
        {"v4", Value(Vec4(1, 2, 3, 4))},
        {"q", Value(math::euler(10, 20, 30))},
        {"c", Value(Color(0.1f, 0.2f, 0.3f, 0.4f))},
        {"object", Value(other.id())},
        {"component", Value(other.transform().id())},
        {"mode", Value(EnumValue{&TypeRegistry::of<Mode>(), 3})},
        {"list", Value(std::vector<Value>{Value(1), Value(2), Value(3)})},
        {"stats", Value(stats)},
        {"input", Value(SharedValue{&TypeRegistry::of<SharedInput>(), shared})},
        {"secret", Value(99)},
    };
    for (auto& [name, value] : cases) {
        SCOPED_TRACE(name);
        const FieldInfo* f = type().findField(name);
        ASSERT_NE(f, nullptr);
        EXPECT_TRUE(f->set(self(), value));
        // The comparison is exact, floats included, so neither set nor get may alter the value on
        // its way.
        EXPECT_EQ(f->get(self()), value);
    }
    // Looks at the members directly, since set and get agreeing with each other does not prove
    // that the component itself changed.
    EXPECT_EQ(e.object.get(), &other);
    EXPECT_EQ(e.mode, Mode::Run);
    EXPECT_EQ(e.stats.names[1], "b");
    EXPECT_EQ(e.input, shared); // shared by reference, not copied
}

TEST_F(RegistryTest, WrongKindsAreRefused) {
    // Setting a field does not convert: 1.5 is refused for an integer instead of being rounded.
    EXPECT_FALSE(type().findField("i")->set(self(), Value(1.5f)));
    EXPECT_FALSE(type().findField("v3")->set(self(), Value(Vec2(1, 1))));
    // A component reference refuses a component of another type.
    auto& other = h.scene().createObject("o").addComponent<Everything>();
    EXPECT_FALSE(type().findField("component")->set(self(), Value(other.id())));
}

TEST_F(RegistryTest, DeclaredTypesAttributesAndVisibility) {
    EXPECT_EQ(type().findField("i")->type.kind, ValueKind::Int);
    EXPECT_EQ(type().findField("mode")->type.type->name, "RegistryTest.Mode");
    EXPECT_EQ(type().findField("list")->type.describe(), "list of integer");
    EXPECT_EQ(type().findField("component")->type.type->name, "Transform");
    EXPECT_EQ(type().findField("i")->attribute<Tag>()->value, 7);
    EXPECT_FALSE(type().findField("secret")->isPublic);
    EXPECT_EQ(type().findPublicField("secret"), nullptr);
    EXPECT_EQ(TypeRegistry::of<Mode>().enumValue("Run"), 3);
}

TEST_F(RegistryTest, DerivedTypesSeeBaseMembers) {
    const TypeInfo* d = TypeRegistry::find("RegistryTestDerived");
    ASSERT_NE(d, nullptr);
    EXPECT_TRUE(d->isA(type()));
    EXPECT_TRUE(d->isA(*TypeRegistry::find("Component")));
    EXPECT_NE(d->findField("stats"), nullptr);
    EXPECT_NE(d->findOperation("Poke"), nullptr);
    // Neither of the two test types registers this property, so the search has to climb past both.
    EXPECT_NE(d->findProperty("enabled"), nullptr);
    // Inherited fields come before the type's own, which puts extra last.
    auto fields = d->allFields();
    EXPECT_EQ(fields.front()->name, "b");
    EXPECT_EQ(fields.back()->name, "extra");
    GameObject& g = h.scene().createObject("d");
    auto& derived = g.addComponent<Derived>();
    // A lookup by the base's name also finds a component of a derived type.
    EXPECT_EQ(g.getComponent("RegistryTestEverything"), &derived);
    EXPECT_EQ(g.getComponent("Transform"), &g.transform());
}

TEST_F(RegistryTest, PropertiesAndOperations) {
    const PropertyInfo* p = type().findProperty("doubled");
    // The setter stores 10 / 2 = 5, and the getter doubles it again.
    ASSERT_TRUE(p->set(self(), Value(10)));
    EXPECT_EQ(e.i, 5);
    EXPECT_EQ(p->get(self()), Value(10));
    Value result;
    Value args[] = {Value(1.5f), Value("abc")};
    // The arguments go in as an array in parameter order: 1.5 plus the three letters of "abc"
    // gives 4.5.
    ASSERT_TRUE(type().findOperation("Mix")->call(&e, args, &result));
    EXPECT_EQ(result, Value(4.5f));
    Value wrong[] = {Value("x")};
    // Text that is no number does not fit the integer parameter, so the call reports failure.
    EXPECT_FALSE(type().findOperation("Add")->call(&e, wrong));
    // Engine types are reachable by name too.
    const TypeInfo* t = TypeRegistry::find("Transform");
    t->findProperty("position")
        ->set(static_cast<void*>(static_cast<Object*>(&go.transform())), Value(Vec3(1, 2, 3)));
    EXPECT_EQ(go.transform().position(), Vec3(1, 2, 3));
}

TEST_F(RegistryTest, PersistentListenersRunInOrderBeforeRuntimeOnes) {
    GameObject& other = h.scene().createObject("other");
    auto& target = other.addComponent<Everything>();
    std::vector<std::string> order;
    e.changed.addListener([&](int v) { order.push_back("runtime " + std::to_string(v)); });
    e.changed.persistent = {
        {Ref<Object>(&target), "Add", Value()},           // the event's own argument
        {Ref<Object>(&target), "Add", Value(100)},        // a constant
        {Ref<Object>(&target), "Poke", Value()},          // no parameter
        {Ref<Object>(&other), "SetActive", Value(false)}, // an engine operation
    };
    e.changed.invoke(5);
    // 5 from the event's own argument plus 100 from the constant.
    EXPECT_EQ(target.lastArg, 105);
    EXPECT_EQ(target.calls, 1);
    EXPECT_FALSE(other.activeSelf());
    EXPECT_EQ(order, (std::vector<std::string>{"runtime 5"}));
    // A listener whose target is gone is skipped; a missing operation is logged.
    e.changed.persistent.push_back({Ref<Object>(&target), "Missing", Value()});
    // The target component belongs to this object, so all five persistent entries lose their
    // target at once.
    h.scene().destroyImmediate(other);
    e.changed.invoke(1);
    EXPECT_FALSE(h.log().contains("Missing")); // its target went first
}

TEST_F(RegistryTest, APersistentListenerMayDestroyTheListsOwner) {
    auto& demolisher = h.scene().createObject("demolisher").addComponent<Demolisher>();
    int after = 0;
    demolisher.act = [&] {
        ++after;
        h.scene().destroyImmediate(go); // and with it e and its event list
    };
    e.changed.persistent = {{Ref<Object>(&demolisher), "Act", Value()},
                            {Ref<Object>(&demolisher), "Act", Value()}};
    e.changed.addListener([&](int) { ++after; });
    // The first persistent entry destroys the list while it is being walked. Neither the second
    // entry nor the runtime closure may follow, so the counter stops at 1.
    e.changed.invoke(1);
    // From here on e and go refer to destroyed objects, so the checks use only the local counter
    // and the scene.
    EXPECT_EQ(after, 1);
    EXPECT_EQ(h.scene().find("holder"), nullptr);
}

TEST_F(RegistryTest, MissingListenerOperationIsLogged) {
    e.changed.persistent.push_back({Ref<Object>(&e), "Missing", Value()});
    // This target is alive but has no such operation, so the invoke returns normally and leaves a
    // warning with the type and operation names.
    e.changed.invoke(1);
    EXPECT_TRUE(h.log().contains(LogLevel::Warning, "RegistryTestEverything.Missing not found"));
}

} // namespace
} // namespace peel
