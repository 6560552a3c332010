#pragma once
// Small component, record and asset types that exercise every kind of value a
// scene file can set.
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/core/asset.h"
#include "engine/core/game_object.h"
#include "engine/reflect/reflect.h"

namespace peel::scenetest {

enum class Mood { Calm = 0, Angry = 5 };

struct Stats {
    int hp = 10;
    float speed = 1;
    Vec3 offset{0, 0, 0};
};

struct SharedSettings {
    int level = 1;
    std::string title = "none";
};

class TestMesh : public Asset {};
class TestSpecialMesh : public TestMesh {};

// Every call that listeners make lands here, in order.
std::vector<std::string>& callLog();

class TestProbe : public Component {
public:
    bool flag = false;
    int count = 0;
    float speed = 0;
    std::string label;
    Vec2 v2{0, 0};
    Vec3 v3{0, 0, 0};
    Vec4 v4{0, 0, 0, 0};
    Quat turn{1, 0, 0, 0};
    Color tint;
    Mood mood = Mood::Calm;
    Ref<GameObject> otherObject;
    Ref<TestProbe> otherProbe;
    Ref<Transform> otherTransform;
    Ref<Component> anyComponent;
    std::vector<int> numbers;
    std::vector<Ref<GameObject>> targets;
    std::vector<Stats> statList;
    Stats stats;
    std::shared_ptr<SharedSettings> settings;
    std::shared_ptr<TestMesh> mesh;
    std::shared_ptr<TestSpecialMesh> specialMesh;
    Value anything;
    EventList<> onFire;
    EventList<int> onValue;

    int secret() const { return secret_; }
    int power() const { return power_; }
    void setPower(int p) { power_ = p; }
    int awakeCount = -1;        // `count` as awake saw it
    bool awakeSawProbe = false; // otherProbe resolved when awake ran
    int awakeSceneIndex = -2;   // the active scene's build index when awake ran

    void awake() override;

    void Hit() { callLog().push_back(gameObject().name() + ".Hit"); }
    void Add(int n) { callLog().push_back(gameObject().name() + ".Add(" + std::to_string(n) + ")"); }
    void Say(std::string text) { callLog().push_back(gameObject().name() + ".Say(" + text + ")"); }
    void Pair(int a, int b) { callLog().push_back(cat("Pair(", a, ",", b, ")")); }
    // Takes any value: what it was given is logged with its kind.
    void Any(Value v) {
        Object* o = v.object();
        auto* go = dynamic_cast<GameObject*>(o);
        callLog().push_back(cat("Any(", valueKindName(v.kind()), " ", go ? go->name() : v.toString(), ")"));
    }

private:
    PEEL_REFLECT_PRIVATE(TestProbe);
    int secret_ = 0;
    int power_ = 0;
};

// A second type, to check that references keep to the declared type.
class TestOther : public Component {
public:
    int value = 0;
};

// A setter that refuses some values by throwing, which no check can foresee.
class TestFussy : public Component {
public:
    int strict() const { return strict_; }
    void setStrict(int v) {
        if (v < 0) throw std::invalid_argument("strict must not be negative");
        strict_ = v;
    }

private:
    int strict_ = 0;
};

// A base that cannot be added.
class TestAbstract : public Component {
public:
    virtual void must() = 0;
};

} // namespace peel::scenetest
