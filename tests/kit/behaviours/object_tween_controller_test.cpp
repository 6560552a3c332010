#include <gtest/gtest.h>

#include <glm/gtx/string_cast.hpp>

#include "engine/anim/animator.h"
#include "engine/core/transform.h"
#include "engine/services/tween.h"
#include "kit/behaviours/object_tween_controller.h"
#include "support/scene_test.h"

namespace peel::test {
namespace {

// Tenths of a second a frame, with the engine's tweens running.
class Tweens : public SceneTest {
protected:
    Tweens() : SceneTest(0.1f) { h.engine().addStage(std::make_unique<TweenManager>()); }

    // A linear one-second controller on an object below a parent at (10, 0, 0).
    ObjectTweenController& controller() {
        GameObject& parent = h.scene().createObject("Parent");
        parent.transform().setPosition({10, 0, 0});
        GameObject& go = h.scene().createObject("Thing", &parent.transform());
        auto& c = go.addComponent<ObjectTweenController>();
        c.Ease = Ease::Linear;
        c.OnComplete.addListener([this] { ++completed; });
        return c;
    }
    static bool near(const Vec3& a, const Vec3& b) { return glm::distance(a, b) < 1e-3f; }

    int completed = 0;
};

// A timed door without code: a timer's sections open it (up and turned), light
// a lamp's animator state, hide a sign, and close it again.
TEST_F(Tweens, ATimersEventsMoveTurnAndSwitchThingsWithoutCode) {
    auto r = load(R"({"objects": [
      {"id": "door", "name": "Door", "components": [
        {"type": "ObjectTweenController", "fields": {"Duration": 1, "Ease": "Linear"}}]},
      {"id": "lamp", "name": "Lamp", "components": [
        {"type": "Animator", "fields": {"parameters": [{"name": "Lit", "type": "Bool"}]}},
        {"type": "ObjectStateAnimator", "id": "lampStates", "fields": {"UseDefaultState": false,
          "States": [{"name": "on", "Booleans": [{"name": "Lit", "Value": true}]}]}}]},
      {"id": "sign", "name": "Sign"},
      {"name": "Timer", "components": [{"type": "ObjectTimerController", "fields": {"PlayOnAwake": true,
        "Sequence": [
          {"name": "open", "Time": 0.5, "OnTimeElapsed": [
            {"target": {"ref": "door"}, "method": "MoveBy", "argument": [0, 2, 0]},
            {"target": {"ref": "door"}, "method": "TurnBy", "argument": [0, 90, 0]},
            {"target": {"ref": "lampStates"}, "method": "ActiveState", "argument": "on"},
            {"target": {"ref": "sign"}, "method": "SetActive", "argument": false}]},
          {"name": "close", "Time": 2, "OnTimeElapsed": [
            {"target": {"ref": "door"}, "method": "MoveBy", "argument": [0, -2, 0]}]}]}}]}]})");
    ASSERT_TRUE(r.ok()) << joined(r.errors);
    Transform& door = find("Door")->transform();
    auto* tween = componentOf<ObjectTweenController>("Door");
    tween->OnComplete.addListener([this] { ++completed; });

    h.stepSeconds(1.0f);
    EXPECT_GT(door.position().y, 0.5f); // on its way up
    EXPECT_LT(door.position().y, 1.9f);
    EXPECT_TRUE(tween->IsMoving());
    EXPECT_FALSE(find("Sign", true)->activeSelf());
    EXPECT_TRUE(find("Lamp")->getComponent<Animator>()->getBool("Lit"));
    h.stepSeconds(1.0f);
    EXPECT_TRUE(near(door.position(), {0, 2, 0}));
    EXPECT_NEAR(door.eulerAngles().y, 90, 1e-3);
    EXPECT_EQ(completed, 2); // the move and the turn
    h.stepSeconds(2.0f);
    EXPECT_TRUE(near(door.position(), {0, 0, 0}));
    EXPECT_FALSE(tween->IsMoving());
    EXPECT_EQ(completed, 3);
}

// Each operation halfway through its second and at its end, in the parent's
// space and in the world's.
TEST_F(Tweens, EachOperationEndsWhereItSays) {
    using Op = void (ObjectTweenController::*)(Vec3);
    enum What { Position, Angles, Scale };
    struct Case {
        const char* name;
        Op op;
        Vec3 argument;
        bool world;
        What what;
        Vec3 halfway, end; // local values
    };
    const Case cases[] = {
        {"MoveTo", &ObjectTweenController::MoveTo, {0, 2, 0}, false, Position, {0, 1, 0}, {0, 2, 0}},
        {"MoveTo world", &ObjectTweenController::MoveTo, {0, 2, 0}, true, Position, {-5, 1, 0}, {-10, 2, 0}},
        {"MoveBy", &ObjectTweenController::MoveBy, {4, 0, 0}, false, Position, {2, 0, 0}, {4, 0, 0}},
        // By turns the whole way given; To takes the short way to the same angle.
        {"TurnBy", &ObjectTweenController::TurnBy, {0, 270, 0}, false, Angles, {0, 135, 0}, {0, 270, 0}},
        {"TurnTo", &ObjectTweenController::TurnTo, {0, 270, 0}, false, Angles, {0, 315, 0}, {0, 270, 0}},
        {"ScaleTo", &ObjectTweenController::ScaleTo, {1, 3, 1}, false, Scale, {1, 2, 1}, {1, 3, 1}},
        {"ScaleBy", &ObjectTweenController::ScaleBy, {2, 2, 2}, true, Scale, {1.5f, 1.5f, 1.5f}, {2, 2, 2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ObjectTweenController& t = controller();
        t.WorldSpace = c.world;
        auto value = [&] {
            const Transform& x = t.transform();
            return c.what == Position ? x.localPosition()
                   : c.what == Angles ? x.localEulerAngles()
                                      : x.localScale();
        };
        (t.*c.op)(c.argument);
        h.stepSeconds(0.5f);
        EXPECT_TRUE(near(value(), c.halfway)) << glm::to_string(value());
        h.stepSeconds(0.6f);
        EXPECT_TRUE(near(value(), c.end)) << glm::to_string(value());
        h.scene().destroyImmediate(t.transform().parent()->gameObject());
    }
}

TEST_F(Tweens, AMotionReplacesTheOneOfItsKindAndStopsWhenAsked) {
    ObjectTweenController& t = controller();
    Transform& x = t.transform();
    // Two quick Bys add up; a turn runs beside them.
    t.MoveBy({0, 1, 0});
    h.step(2);
    t.MoveBy({0, 1, 0});
    t.TurnBy({0, 90, 0});
    h.stepSeconds(1.1f);
    EXPECT_TRUE(near(x.localPosition(), {0, 2, 0})) << glm::to_string(x.localPosition());
    EXPECT_NEAR(x.localEulerAngles().y, 90, 1e-3);
    EXPECT_EQ(completed, 2); // the replaced move never completes

    // Stopped, it stays where it was and reports nothing; Finish puts it at the end.
    t.MoveTo({0, 0, 0});
    h.stepSeconds(0.5f);
    t.Stop();
    Vec3 stopped = x.localPosition();
    h.stepSeconds(1.0f);
    EXPECT_TRUE(near(x.localPosition(), stopped));
    EXPECT_EQ(completed, 2);
    t.ScaleTo({2, 2, 2});
    h.step();
    t.Finish();
    EXPECT_TRUE(near(x.localScale(), {2, 2, 2}));
    EXPECT_EQ(completed, 3);

    // Switched off, it stops; removed while moving, the object stays where it got to.
    t.MoveTo({0, 5, 0});
    h.stepSeconds(0.3f);
    t.setEnabled(false);
    float y = x.localPosition().y;
    h.stepSeconds(1.0f);
    EXPECT_FLOAT_EQ(x.localPosition().y, y);
    t.setEnabled(true);
    t.MoveTo({0, 0, 0});
    h.stepSeconds(0.3f);
    h.scene().destroyImmediate(t);
    y = x.localPosition().y;
    h.stepSeconds(1.0f);
    EXPECT_FLOAT_EQ(x.localPosition().y, y);
    EXPECT_EQ(completed, 3);
}

// An engine without the tween facility (a bare test engine) still moves the
// object: at once, with the completion announced.
TEST(TweensAbsent, AMotionIsInstantWithoutTheEnginesTweens) {
    Harness h;
    GameObject& go = h.scene().createObject("Thing");
    auto& c = go.addComponent<ObjectTweenController>();
    int completed = 0;
    c.OnComplete.addListener([&] { ++completed; });
    c.MoveBy({0, 2, 0});
    c.ScaleBy({2, 2, 2});
    EXPECT_EQ(go.transform().localPosition(), Vec3(0, 2, 0));
    EXPECT_EQ(go.transform().localScale(), Vec3(2, 2, 2));
    EXPECT_EQ(completed, 2);
    EXPECT_FALSE(c.IsMoving());
}

TEST_F(Tweens, ADurationBelowZeroIsRefused) {
    auto r = load(
        R"({"objects": [{"components": [{"type": "ObjectTweenController", "fields": {"Duration": -1}}]}]})");
    EXPECT_FALSE(r.ok());
    EXPECT_NE(joined(r.errors).find("/objects/0/components/0/fields/Duration"), std::string::npos)
        << joined(r.errors);
}

} // namespace
} // namespace peel::test
