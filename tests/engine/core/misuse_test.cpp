#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "engine/core/engine.h"
#include "engine/core/misuse.h"
#include "engine/reflect/type_builder.h"
#include "engine/reflect/type_registry.h"
#include "support/harness.h"

namespace peel {
namespace {

// Dereferences its target every frame, counting how far each update gets.
class Prober : public Component {
public:
    Ref<GameObject> target;
    int reached = 0;
    int after = 0;
    void update() override {
        ++reached;
        target->setTag("touched");
        ++after;
    }
};

// Two components alike but for their registrations: one names its base, the
// other forgets it and so would lose enabled and everything inherited.
class Grounded : public Component {
public:
    float height = 1;
};
class Baseless : public Component {
public:
    float height = 1;
};
void describeGrounded(TypeBuilder<Grounded>& type) {
    type.base<Component>().field("height", &Grounded::height);
}
void describeBaseless(TypeBuilder<Baseless>& type) {
    type.field("height", &Baseless::height);
}

int linesContaining(const LogCapture& log, const std::string& fragment) {
    int n = 0;
    for (auto& l : log.lines())
        n += l.text.find(fragment) != std::string::npos;
    return n;
}

class MisuseTest : public ::testing::Test {
protected:
    test::Harness h;
};

// A debug build stops at the misuse itself, naming the type and the object.
TEST_F(MisuseTest, ADebugBuildStopsWithTheTypeAndObject) {
#ifdef NDEBUG
    GTEST_SKIP() << "a release build logs misuse instead of stopping; the sanitizer build is the debug one";
#else
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    GameObject& crate = h.scene().createObject("Crate");
    Ref<GameObject> object(crate);
    Ref<Transform> transform(crate.transform());
    h.scene().destroyImmediate(crate);
    GameObject& kept = h.scene().createObject("Kept");
    struct Case {
        const char* name;
        std::function<void()> misuse;
        const char* message;
    };
    const Case cases[] = {
        {"dead object", [&] { object->setName("x"); },
         "GameObject 'Crate': used through a handle after it was destroyed"},
        {"dead component", [&] { (*transform).setLocalPosition({}); },
         "Transform 'Crate': used through a handle after it was destroyed"},
        {"empty handle", [] { Ref<GameObject>()->name(); },
         "GameObject: dereferenced through an empty handle"},
        {"abstract component", [&] { kept.addComponent(*TypeRegistry::find("Component")); },
         "Component 'Kept': added as a component, but the type cannot make one"},
        {"second transform", [&] { kept.addComponent<Transform>(); },
         "Transform 'Kept': added as a component, but every object has its own"},
        {"transform destroyed alone", [&] { h.scene().destroyImmediate(kept.transform()); },
         "Cannot destroy the Transform of 'Kept'; destroy the object"},
        {"component registered without its base", [] { defineType<Baseless>("Baseless", &describeBaseless); },
         "Baseless: registered as a component without type.base"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_DEATH(c.misuse(), c.message);
    }
#endif
}

// What a release build does, here in either build: the line is logged once
// however often the misuse repeats, the callback ends at the dereference and
// the frame goes on.
TEST_F(MisuseTest, AReleaseBuildLogsOnceAndTheCallDoesNothing) {
    MisuseLogged releasePath;
    GameObject& crate = h.scene().createObject("Crate");
    Prober& prober = h.scene().createObject("Prober").addComponent<Prober>();
    prober.target = Ref<GameObject>(crate);
    h.step();
    EXPECT_EQ(prober.after, 1);
    h.scene().destroyImmediate(crate);
    h.step(3);
    EXPECT_EQ(prober.reached, 4);
    EXPECT_EQ(prober.after, 1);
    const std::string line = "GameObject 'Crate': used through a handle after it was destroyed";
    EXPECT_EQ(linesContaining(h.log(), line), 1);
    EXPECT_TRUE(h.log().contains(LogLevel::Error, line));
    EXPECT_FALSE(h.log().contains("Exception in"));

    // Outside any callback the misused call throws rather than run on nothing.
    EXPECT_THROW(prober.target->name(), MisuseError);
    EXPECT_EQ(linesContaining(h.log(), line), 1);

    // A component added the wrong way is not added.
    GameObject& kept = h.scene().createObject("Kept");
    EXPECT_THROW(kept.addComponent(*TypeRegistry::find("Component")), MisuseError);
    EXPECT_THROW(kept.addComponent<Transform>(), MisuseError);
    EXPECT_EQ(kept.components().size(), 1u);
    EXPECT_TRUE(h.log().contains(LogLevel::Error, "Component 'Kept': added as a component"));
    EXPECT_TRUE(h.log().contains(LogLevel::Error, "Transform 'Kept': added as a component"));
}

// A registration that names no base is told at once, naming the type; one
// that names it is not.
TEST_F(MisuseTest, AComponentRegisteredWithoutItsBaseIsReported) {
    MisuseLogged releasePath;
    defineType<Grounded>("MisuseTest.Grounded", &describeGrounded);
    EXPECT_FALSE(h.log().contains("MisuseTest.Grounded"));
    defineType<Baseless>("MisuseTest.Baseless", &describeBaseless);
    EXPECT_TRUE(h.log().contains(LogLevel::Error, "MisuseTest.Baseless: registered as a component without "
                                                  "type.base<...>(): the fields, properties and operations"));
    // What the report is about: the forgotten base hides what Component has.
    EXPECT_NE(TypeRegistry::of<Grounded>().findProperty("enabled"), nullptr);
    EXPECT_EQ(TypeRegistry::of<Baseless>().findProperty("enabled"), nullptr);
}

} // namespace
} // namespace peel
