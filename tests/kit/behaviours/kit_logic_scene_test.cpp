/*
 * Loads scenes/kit-logic.json for each test and checks that the behaviours stored in it work
 * together. The tests find objects by path, click buttons directly and read back colours, texts,
 * positions or child counts. Teleports, state changes and spawns show as soon as the click
 * returns. Linked values and destroyed children need a further frame, so a step comes between that
 * kind of press and its check.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/anim/animator.h"
#include "engine/physics/rigidbody.h"
#include "engine/ui/button.h"
#include "engine/ui/text.h"
#include "kit/behaviours/object_color_visual.h"
#include "kit/behaviours/object_state_controller.h"
#include "kit/behaviours/object_teleportable_controller.h"
#include "kit/behaviours/object_timer_controller.h"
#include "support/physics_test.h"

namespace peel::test {
namespace {

// The kit-logic demo scene played headless, its buttons pressed from code.
class KitLogicScene : public PhysicsTest {
protected:
    void SetUp() override {
        auto r = loadFile("scenes/kit-logic.json");
        ASSERT_TRUE(r.ok()) << joined(r.errors);
    }
    // Throws with the path in the message when nothing is found, so a renamed object fails the
    // test by name and callers can use the reference without checking it.
    GameObject& object(const char* path) {
        GameObject* go = find(path, true);
        if (!go) throw std::runtime_error(std::string("no object ") + path);
        return *go;
    }
    void press(const char* button) {
        Button* b = object((std::string("Canvas/") + button).c_str()).getComponent<Button>();
        // A fatal assertion in a helper returns from the helper alone, so after a missing button
        // the calling test runs on without the click.
        ASSERT_NE(b, nullptr) << button;
        b->Click();
    }
    Color colourOf(const char* path) { return object(path).getComponent<ObjectColorVisual>()->AlbedoColor; }
    std::string textOf(const char* path) { return object(path).getComponent<Text>()->text; }
};

// Compares within a small tolerance because the channels are floats; alpha is ignored.
bool near(const Color& a, const Color& b) {
    return std::abs(a.r - b.r) < 1e-4 && std::abs(a.g - b.g) < 1e-4 && std::abs(a.b - b.b) < 1e-4;
}

TEST_F(KitLogicScene, TheTimerColoursTheLampPerSectionAndStartsAgain) {
    const Color red(1, 0.2f, 0.2f), green(0.2f, 0.9f, 0.3f), blue(0.25f, 0.4f, 1);
    h.step();
    EXPECT_TRUE(near(colourOf("Lamp"), red));
    // The samples fall at about 0.02, 1.62, 3.12 and 4.62 seconds, each inside the next section,
    // with the last one back in the first.
    h.stepSeconds(1.6f);
    EXPECT_TRUE(near(colourOf("Lamp"), green));
    h.stepSeconds(1.5f);
    EXPECT_TRUE(near(colourOf("Lamp"), blue));
    h.stepSeconds(1.5f);
    EXPECT_TRUE(near(colourOf("Lamp"), red));
    auto* timer = object("Sequence").getComponent<ObjectTimerController>();
    EXPECT_EQ(timer->CurrentSection(), 0);
    EXPECT_GT(timer->Timer(), 1);
}

TEST_F(KitLogicScene, TheStateButtonCyclesTheSignal) {
    h.step();
    auto* state = object("Signal").getComponent<ObjectStateController>();
    press("Next state");
    EXPECT_EQ(state->StateName(), "wait");
    EXPECT_TRUE(near(colourOf("Signal"), Color(1, 0.85f, 0.2f)));
    press("Next state");
    press("Next state");
    // Stepping forward reaches index 0 only through the wrap after the last state.
    EXPECT_EQ(state->StateIndex(), 0);
    EXPECT_TRUE(near(colourOf("Signal"), Color(1, 0.2f, 0.2f)));
}

TEST_F(KitLogicScene, TheBallTeleportsHomeToThePadItFellThroughAndAtRandom) {
    h.stepSeconds(1.5f); // the ball has fallen through pad A onto the ground
    Transform& ball = object("Ball").transform();
    press("Home");
    EXPECT_LT(glm::distance(ball.position(), Vec3(1.6f, 3, 0)), 1e-4);
    press("Last pad");
    EXPECT_LT(glm::distance(ball.position(), object("Pad A").transform().position()), 1e-4);
    for (int i = 0; i < 6; ++i) {
        press("Random");
        float b = glm::distance(ball.position(), object("Point B").transform().position());
        float c = glm::distance(ball.position(), object("Point C").transform().position());
        // The pick cannot be foreseen, so the ball has to lie on whichever of the two points is
        // nearer.
        EXPECT_LT(std::min(b, c), 1e-4);
    }
}

TEST_F(KitLogicScene, SpawnAndClearButtonsFillAndEmptyTheSpawner) {
    h.step();
    press("Spawn");
    press("Spawn");
    Transform& spawner = object("Spawner").transform();
    ASSERT_EQ(spawner.childCount(), 2);
    EXPECT_TRUE(spawner.child(0)->gameObject().activeInHierarchy());
    h.stepSeconds(0.5f);
    EXPECT_LT(spawner.child(0)->position().y, 3.9f); // the crates fall
    press("Clear");
    h.step();
    EXPECT_EQ(spawner.childCount(), 0);
}

TEST_F(KitLogicScene, TheLinkerDrivesTheGaugeAndTheLabels) {
    h.step();
    press("Home");
    h.stepSeconds(0.4f); // falling again
    auto* body = object("Ball").getComponent<Rigidbody>();
    float speed = glm::length(body->velocity());
    // Keeps a gauge stuck at zero from passing the comparison below.
    ASSERT_GT(speed, 1);
    h.step();
    float gauge = object("Gauge").getComponent<Animator>()->getFloat("Speed");
    EXPECT_NEAR(gauge, glm::length(body->velocity()), 1e-4);
    char expected[32];
    // Two decimals, the format the linker uses when it writes a float into text.
    std::snprintf(expected, sizeof expected, "%.2f", double(gauge));
    EXPECT_EQ(textOf("Canvas/SpeedLabel"), expected);
    EXPECT_EQ(textOf("Canvas/HealthLabel"), "100.00");
    press("Hurt");
    h.step();
    EXPECT_EQ(textOf("Canvas/HealthLabel"), "25.00");
    press("Heal");
    h.step();
    EXPECT_EQ(textOf("Canvas/HealthLabel"), "100.00");
}

} // namespace
} // namespace peel::test
