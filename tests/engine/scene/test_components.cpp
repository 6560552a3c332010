/*
 * Registers the test types with the reflection system under the names that text uses for them, and
 * implements the call log and the probe's awake. Awake copies what it finds into plain members, so
 * a test can tell afterwards which values were already in place at that moment.
 */
#include "test_components.h"

#include "engine/scene/scene_manager.h"

namespace peel::scenetest {

// A function-local static, built on the first call and shared by the whole process. Entries from
// one test stay until someone clears them.
std::vector<std::string>& callLog() {
    static std::vector<std::string> log;
    return log;
}

// Only records. awakeCount starts at -1 and awakeSceneIndex at -2, and the latter keeps that value
// when the engine has no SceneManager.
void TestProbe::awake() {
    awakeCount = count;
    awakeSawProbe = bool(otherProbe);
    if (SceneManager* m = engine().find<SceneManager>()) awakeSceneIndex = m->activeSceneIndex();
}

// Angry has the value 5 although it comes second, so mixing up position and value would show.
PEEL_REFLECT(Mood, "TestMood") {
    type.enumerator("Calm", Mood::Calm).enumerator("Angry", Mood::Angry);
}

PEEL_REFLECT(Stats, "TestStats") {
    type.field("hp", &Stats::hp).field("speed", &Stats::speed).field("offset", &Stats::offset);
}

PEEL_REFLECT(SharedSettings, "TestSharedSettings") {
    type.field("level", &SharedSettings::level).field("title", &SharedSettings::title);
}

PEEL_REFLECT(TestMesh, "TestMesh") {}
PEEL_REFLECT(TestSpecialMesh, "TestSpecialMesh") {
    type.base<TestMesh>();
}

// secret_ is private, so naming it here needs the PEEL_REFLECT_PRIVATE line in the class. Power
// goes through its getter and setter, while awakeCount has a getter only.
PEEL_REFLECT(TestProbe, "TestProbe") {
    type.base<Component>()
        .field("flag", &TestProbe::flag)
        .field("count", &TestProbe::count)
        .field("speed", &TestProbe::speed)
        .field("label", &TestProbe::label)
        .field("v2", &TestProbe::v2)
        .field("v3", &TestProbe::v3)
        .field("v4", &TestProbe::v4)
        .field("turn", &TestProbe::turn)
        .field("tint", &TestProbe::tint)
        .field("mood", &TestProbe::mood)
        .field("otherObject", &TestProbe::otherObject)
        .field("otherProbe", &TestProbe::otherProbe)
        .field("otherTransform", &TestProbe::otherTransform)
        .field("anyComponent", &TestProbe::anyComponent)
        .field("numbers", &TestProbe::numbers)
        .field("targets", &TestProbe::targets)
        .field("statList", &TestProbe::statList)
        .field("stats", &TestProbe::stats)
        .field("settings", &TestProbe::settings)
        .field("mesh", &TestProbe::mesh)
        .field("specialMesh", &TestProbe::specialMesh)
        .field("anything", &TestProbe::anything)
        .field("onFire", &TestProbe::onFire)
        .field("onValue", &TestProbe::onValue)
        .stored("secret", &TestProbe::secret_)
        .property("Power", &TestProbe::power, &TestProbe::setPower)
        .property("awakeCount", [](const TestProbe& p) { return p.awakeCount; })
        .operation("Hit", &TestProbe::Hit)
        .operation("Add", &TestProbe::Add)
        .operation("Say", &TestProbe::Say)
        .operation("Pair", &TestProbe::Pair)
        .operation("Any", &TestProbe::Any);
}

PEEL_REFLECT(TestOther, "TestOther") {
    type.base<Component>().field("value", &TestOther::value);
}

// setStrict throws before it assigns, so a refused value such as -1 leaves the earlier one in
// place.
PEEL_REFLECT(TestFussy, "TestFussy") {
    type.base<Component>().property("strict", &TestFussy::strict, &TestFussy::setStrict);
}

// The pure virtual must() means no object of this type can be constructed, yet it is registered
// like the others.
PEEL_REFLECT(TestAbstract, "TestAbstract") {
    type.base<Component>();
}

} // namespace peel::scenetest
