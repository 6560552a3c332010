#include <gtest/gtest.h>

#include "engine/core/engine.h"
#include "engine/reflect/reflect.h"
#include "support/harness.h"

namespace peel {
namespace {

std::vector<std::string>* g_trace = nullptr;
void trace(const std::string& s) {
    if (g_trace) g_trace->push_back(s);
}

struct Tracer : Component {
    std::string label = "t";
    void awake() override { trace(label + ".awake"); }
    void onEnable() override { trace(label + ".enable"); }
    void start() override { trace(label + ".start"); }
    void fixedUpdate() override { trace(label + ".fixed"); }
    void update() override { trace(label + ".update"); }
    void lateUpdate() override { trace(label + ".late"); }
    void onDisable() override { trace(label + ".disable"); }
    void onDestroy() override { trace(label + ".destroy"); }
};

struct OnlyUpdate : Component {
    int updates = 0;
    void update() override { ++updates; }
};

struct Thrower : Component {
    void update() override { throw std::runtime_error("boom"); }
};

class LifecycleTest : public ::testing::Test {
protected:
    void SetUp() override { g_trace = &events; }
    void TearDown() override { g_trace = nullptr; }
    std::vector<std::string> events;
    test::Harness h{0.02f};
};

TEST_F(LifecycleTest, HooksRunInFrameOrder) {
    GameObject& go = h.scene().createObject("a");
    go.addComponent<Tracer>();
    h.step();
    GameObject& later = h.scene().createObject("b");
    auto& b = later.addComponent<Tracer>();
    b.label = "b";
    h.scene().destroy(go);
    h.step();
    std::vector<std::string> expected = {"t.awake", "t.enable", "t.start",  "t.fixed", "t.update", "t.late",
                                         "b.awake", "b.enable", "b.start", "t.fixed", "b.fixed",  "t.update",
                                         "b.update", "t.late",  "b.late",  "t.disable", "t.destroy"};
    // b was made after its label could be set, so its creation hooks read "t".
    expected[6] = "t.awake";
    expected[7] = "t.enable";
    EXPECT_EQ(events, expected);
}

TEST_F(LifecycleTest, ThrowingHookIsLoggedAndOthersRun) {
    GameObject& go = h.scene().createObject("bad");
    go.addComponent<Thrower>();
    auto& ok = h.scene().createObject("good").addComponent<OnlyUpdate>();
    h.step(3);
    EXPECT_EQ(ok.updates, 3);
    EXPECT_TRUE(h.log().contains(LogLevel::Error, "update of"));
    EXPECT_TRUE(h.log().contains("'bad': boom"));
}

TEST_F(LifecycleTest, HandlesReportDestroyedTargets) {
    GameObject& go = h.scene().createObject("x");
    Ref<GameObject> ref(go);
    Ref<Transform> tref(go.transform());
    h.scene().destroy(go);
    EXPECT_TRUE(ref);
    h.step();
    EXPECT_FALSE(ref);
    EXPECT_FALSE(tref);
    GameObject& other = h.scene().createObject("y");
    EXPECT_FALSE(ref); // a newcomer in the same slot does not answer for the old id
    EXPECT_NE(ref.get(), &other);
}

} // namespace
} // namespace peel
