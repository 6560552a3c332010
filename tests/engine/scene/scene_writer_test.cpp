// The scene writer: what it writes for edited and unedited objects and
// template instances, how references name their targets, what it leaves out,
// and that a file is only ever replaced by text the loader accepts.
#include <fstream>
#include <nlohmann/json.hpp>

#include "engine/core/scene.h"
#include "engine/reflect/reflect.h"
#include "engine/scene/scene_origin.h"
#include "engine/scene/scene_writer.h"
#include "scene_fixture.h"
#include "support/scene_snapshot.h"
#include "support/scratch_folder.h"

namespace peel::scenetest {
namespace {

using json = nlohmann::ordered_json;

// Takes a text through the round trip: loaded into the live scene, edited there, written, and
// loaded again into a second scene. writeScene() gets only the scene and the origin that loading
// returned, so the origin has to come from the same load as the objects.
class SceneWriterTest : public SceneTest {
protected:
    // Loads `text`, lets `edit` change the live scene, and writes it.
    SceneWriteResult loadEditWrite(const std::string& text, const std::function<void()>& edit = {}) {
        auto r = load(text);
        // This function returns a value, so EXPECT is used: the ASSERT macros of GoogleTest return
        // without one and need a void function.
        EXPECT_TRUE(r.ok()) << joined(r.errors);
        origin = r.origin;
        if (edit) edit();
        if (!origin) return {};
        return writeScene(h.scene(), *origin);
    }
    static json objectsOf(const SceneWriteResult& w) { return json::parse(w.text)["objects"]; }
    // The written text loaded into a scene of its own.
    test::SceneSnapshot reloaded(const std::string& text) {
        // A second harness keeps h.scene() as the edit left it, so both scenes can be compared
        // afterwards.
        test::Harness other;
        auto r = loadSceneText(other.scene(), text, "saved.json");
        EXPECT_TRUE(r.ok()) << joined(r.errors);
        return test::SceneSnapshot::of(other.scene());
    }

    std::shared_ptr<SceneOrigin> origin;
};

// Has a "//" note on each level (file, object, component, fields) and two instances of one
// template, so that a test can see an edit to one coin leave the other alone.
constexpr const char* coins = R"({"//": "two coins and a probe", "objects": [
  {"id": "p", "name": "Probe", "//": "the one we tune", "components": [
    {"type": "TestProbe", "id": "probe", "//": "its probe",
     "fields": {"//": "values", "speed": 2.5, "mood": "Angry", "tint": [1, 0.5, 0]}}]},
  {"template": "templates/coin.json", "id": "coin1", "position": [0, 0, 4],
   "overrides": {"pickup": {"fields": {"label": "gold"}}}},
  {"template": "templates/coin.json", "id": "coin2", "position": [0, 0, 8]}
]})";

TEST_F(SceneWriterTest, UneditedSceneIsWrittenAsItsFileSaysIt) {
    auto w = loadEditWrite(coins);
    ASSERT_TRUE(w.ok()) << joined(w.errors);
    EXPECT_TRUE(w.notes.empty()) << joined(w.notes);
    json doc = json::parse(w.text);
    EXPECT_EQ(doc["//"], "two coins and a probe");
    // ordered_json compares members in order, so the order is checked too. It is the writer's own
    // rather than the one in coins: the note comes before the name, and tint before mood.
    EXPECT_EQ(doc["objects"], json::parse(R"([
      {"id": "p", "//": "the one we tune", "name": "Probe", "components": [
        {"type": "TestProbe", "id": "probe", "//": "its probe",
         "fields": {"//": "values", "speed": 2.5, "tint": [1, 0.5, 0], "mood": "Angry"}}]},
      {"template": "templates/coin.json", "id": "coin1", "position": [0, 0, 4],
       "overrides": {"pickup": {"fields": {"label": "gold"}}}},
      {"template": "templates/coin.json", "id": "coin2", "position": [0, 0, 8]}
    ])"));
}

TEST_F(SceneWriterTest, EditsBecomeFieldsAndOverridesAndLoadBack) {
    auto w = loadEditWrite(coins, [&] {
        // Objects are found by name, not id: "Probe" here, p in the file. 4.25 has an exact float
        // form, so it compares equal to the JSON number without a tolerance.
        componentOf<TestProbe>("Probe")->speed = 4.25f;
        find("Probe")->transform().setLocalPosition({1, 2, 3});
        GameObject* coin = find("Coin"); // the first coin
        GameObject* sparkle = find("Coin/Sparkle");
        coin->transform().setLocalScale({2, 2, 2});
        coin->getComponent<TestProbe>()->count = 7;
        sparkle->setActive(false);
        sparkle->getComponent<TestProbe>()->setEnabled(false);
    });
    ASSERT_TRUE(w.ok()) << joined(w.errors);
    json objects = objectsOf(w);
    EXPECT_EQ(objects[0]["position"], json::parse("[1, 2, 3]"));
    EXPECT_EQ(objects[0]["components"][0]["fields"]["speed"], 4.25);
    // The label override from the file stays beside the new count. Switching off the object and
    // its probe gives two entries, as the ids sparkle and sparkleProbe name them separately in the
    // template.
    EXPECT_EQ(objects[1], json::parse(R"({"template": "templates/coin.json", "id": "coin1",
        "position": [0, 0, 4], "scale": [2, 2, 2], "overrides": {
          "pickup": {"fields": {"count": 7, "label": "gold"}},
          "sparkle": {"active": false},
          "sparkleProbe": {"enabled": false}}})"));
    EXPECT_EQ(objects[2],
              json::parse(R"({"template": "templates/coin.json", "id": "coin2", "position": [0, 0, 8]})"));

    auto live = test::SceneSnapshot::of(h.scene());
    // An empty difference shows that the written text rebuilds the edited scene, which the
    // comparisons of single keys above could miss.
    EXPECT_EQ(joined(test::SceneSnapshot::differences(live, reloaded(w.text))), "");
}

TEST_F(SceneWriterTest, ReferencesNameTheirTargetsByIdAndGiveIdsWhereNeeded) {
    auto w = loadEditWrite(
        R"({"objects": [
      {"id": "p", "components": [{"type": "TestProbe"}]},
      {"name": "Plain", "components": [{"type": "TestProbe"}, {"type": "TestProbe"}]},
      {"template": "templates/coin.json", "id": "coin1"},
      {"template": "templates/spawner.json"}
    ]})",
        [&] {
            auto* p = componentOf<TestProbe>("p");
            GameObject* plain = find("Plain");
            GameObject* sparkle = find("Coin/Sparkle");
            p->otherObject = Ref<GameObject>(plain);
            p->otherProbe = Ref<TestProbe>(sparkle->getComponent<TestProbe>());
            p->otherTransform = Ref<Transform>(sparkle->transform());
            // Takes the second of two probes on one object. The object's id would lead to the
            // first, so only an id on the component itself can name this one.
            p->anyComponent = Ref<Component>(plain->getComponents<TestProbe>()[1]);
            p->targets = {Ref<GameObject>(find("Spawner")), Ref<GameObject>(find("Coin"))};
            // The empty braces leave the listener without an argument, and the written entry then
            // has no "argument" key; the false in the next one is a real value and is written.
            p->onFire.persistent.push_back({Ref<Object>(plain->getComponent<TestProbe>()), "Hit", {}});
            p->onValue.persistent.push_back({Ref<Object>(sparkle), "SetActive", Value(false)});
        });
    ASSERT_TRUE(w.ok()) << joined(w.errors);
    json objects = objectsOf(w);
    ASSERT_EQ(objects.size(), 4u);
    EXPECT_EQ(objects[1]["id"], "Plain");
    EXPECT_FALSE(objects[1].contains("name")) << "the given id names the object";
    EXPECT_EQ(objects[3]["id"], "Spawner");
    json fields = objects[0]["components"][0]["fields"];
    EXPECT_EQ(fields["otherObject"], json::parse(R"({"ref": "Plain"})"));
    EXPECT_EQ(fields["otherProbe"], json::parse(R"({"ref": "coin1/sparkle"})")) << "its object names it";
    EXPECT_EQ(fields["otherTransform"], json::parse(R"({"ref": "coin1/sparkle"})"));
    // The second probe is not what the object's name gives: it gets an id of its own.
    std::string second = objects[1]["components"][1]["id"];
    EXPECT_EQ(fields["anyComponent"], json({{"ref", second}}));
    // The first probe stays without an id although onFire targets it, as the object's id already
    // leads to it.
    EXPECT_FALSE(objects[1]["components"][0].contains("id"));
    EXPECT_EQ(fields["targets"], json::parse(R"([{"ref": "Spawner"}, {"ref": "coin1"}])"));
    EXPECT_EQ(fields["onFire"], json::parse(R"([{"target": {"ref": "Plain"}, "method": "Hit"}])"));
    EXPECT_EQ(
        fields["onValue"],
        json::parse(R"([{"target": {"ref": "coin1/sparkle"}, "method": "SetActive", "argument": false}])"));
    // The template a field holds stays a template.
    EXPECT_EQ(objects[3].dump(),
              json::parse(R"({"template": "templates/spawner.json", "id": "Spawner"})").dump());

    auto live = test::SceneSnapshot::of(h.scene());
    EXPECT_EQ(joined(test::SceneSnapshot::differences(live, reloaded(w.text))), "");
}

TEST_F(SceneWriterTest, WhatWasMadeWhilePlayingIsLeftOut) {
    auto w = loadEditWrite(R"({"objects": [{"id": "p", "components": [{"type": "TestProbe"}]}]})", [&] {
        GameObject& spawned = h.scene().createObject("Spawned");
        // Made under an object of the file, yet left out like the root object above; together they
        // are the 2 objects of the last note.
        h.scene().createObject("Child", &find("p")->transform());
        find("p")->addComponent<TestOther>();
        auto* p = componentOf<TestProbe>("p");
        p->otherObject = Ref<GameObject>(spawned); // found while playing: nothing the file can name
        p->targets = {Ref<GameObject>(spawned)};
        // JSON has no way to write NaN, so the field is dropped with a note and the rest of the
        // component is still saved.
        p->speed = std::nanf("");
        p->count = 3;
    });
    ASSERT_TRUE(w.ok()) << joined(w.errors);
    json objects = objectsOf(w);
    ASSERT_EQ(objects.size(), 1u);
    // The two lost references end differently: otherObject disappears, while the list keeps a null
    // so that its length stays 1.
    EXPECT_EQ(objects[0], json::parse(R"({"id": "p", "components": [{"type": "TestProbe",
        "fields": {"count": 3, "targets": [null]}}]})"));
    std::string notes = joined(w.notes);
    EXPECT_NE(notes.find("TestProbe.speed was not saved: it is not a finite number"), std::string::npos)
        << notes;
    EXPECT_NE(notes.find("TestProbe.targets refers to an object the file does not hold"), std::string::npos)
        << notes;
    EXPECT_NE(notes.find("1 component(s) added while playing to p were left out"), std::string::npos)
        << notes;
    EXPECT_NE(notes.find("2 object(s) not from this file (made while playing, or kept from an earlier scene) "
                         "were left out"),
              std::string::npos)
        << notes;
}

// Read-only marks as the kit's attributes give them: for good, or until play.
struct RunTimeState : FieldAttribute {
    bool marksReadOnly() const override { return true; }
};
// Read-only during play but open before it, so the value of such a field belongs in the file even
// though marksReadOnly() is true.
struct SetBeforePlay : FieldAttribute {
    bool marksReadOnly() const override { return true; }
    bool editableBeforePlay() const override { return true; }
};
struct Tracker : Component {
    int found = 0; // what the game found while running
    int tuned = 0;
};
// The registered name, not the C++ name Tracker, is the one that a scene text uses as the type.
PEEL_REFLECT(Tracker, "WriterTestTracker") {
    type.base<Component>()
        .field("found", &Tracker::found, RunTimeState())
        .field("tuned", &Tracker::tuned, SetBeforePlay());
}

TEST_F(SceneWriterTest, RunTimeStateIsTheGamesAndIsNotSaved) {
    auto w =
        loadEditWrite(R"({"objects": [{"id": "t", "components": [{"type": "WriterTestTracker"}]}]})", [&] {
            auto* t = componentOf<Tracker>("t");
            t->found = 4;
            t->tuned = 2;
        });
    ASSERT_TRUE(w.ok()) << joined(w.errors);
    // Both fields were changed, but only tuned is written: found is read-only for good, so its 4
    // is left out without failing the write.
    EXPECT_EQ(objectsOf(w)[0]["components"][0], json::parse(R"({"type": "WriterTestTracker",
        "fields": {"tuned": 2}})"));
}

TEST_F(SceneWriterTest, ChangesInsideATemplateNeedItsIds) {
    // The nested coin's objects are reached through both instances' ids.
    auto w = loadEditWrite(R"({"objects": [{"template": "templates/nested.json", "id": "n"}]})", [&] {
        // Edits reach the objects by their names, while the written overrides use ids: the nested
        // coin's id inner, then the id inside the coin template, gives inner/sparkle.
        find("Outer/Coin/Sparkle")->transform().setLocalPosition({0, 2, 0});
        // Outer is the root of the instance, so the reference is written as the instance's id n.
        find("Outer/Coin")->getComponent<TestProbe>()->otherObject = Ref<GameObject>(find("Outer"));
    });
    ASSERT_TRUE(w.ok()) << joined(w.errors);
    EXPECT_EQ(objectsOf(w)[0], json::parse(R"({"template": "templates/nested.json", "id": "n", "overrides": {
        "inner/pickup": {"fields": {"otherObject": {"ref": "n"}}},
        "inner/sparkle": {"position": [0, 2, 0]}}})"));
}

TEST_F(SceneWriterTest, SavingReplacesTheFileOnlyWithTextTheLoaderTakes) {
    peel::test::ScratchFolder scratch;
    auto dir = scratch.path();
    auto file = dir / "level.json";
    std::ofstream(file) << "the old file";
    auto r = load(R"({"objects": [{"id": "p", "components": [{"type": "TestProbe"}]}]})");
    ASSERT_TRUE(r.ok());
    GameObject* p = find("p");

    p->setLayer(40); // no layer the loader knows
    // The live object takes the layer 40, so the fault surfaces only when the text is checked.
    // That happens before the file is touched, and a refusal leaves the old contents in place.
    auto refused = saveScene(h.scene(), *r.origin, file);
    ASSERT_FALSE(refused.ok());
    EXPECT_NE(joined(refused.errors).find("/objects/0/layer: expected a whole number from 0 to 31"),
              std::string::npos)
        << joined(refused.errors);
    std::ifstream before(file);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(before), {}), "the old file");

    // A valid layer again, so the next two failures can come only from the target path.
    p->setLayer(3);
    auto unwritable = saveScene(h.scene(), *r.origin, dir / "no-such-folder" / "level.json");
    ASSERT_FALSE(unwritable.ok());
    EXPECT_NE(joined(unwritable.errors).find("cannot be written"), std::string::npos);
    auto folder = saveScene(h.scene(), *r.origin, dir); // a folder is no scene file to replace
    ASSERT_FALSE(folder.ok());
    EXPECT_NE(joined(folder.errors).find("cannot be written"), std::string::npos);
    EXPECT_TRUE(std::filesystem::is_directory(dir));

    auto saved = saveScene(h.scene(), *r.origin, file);
    ASSERT_TRUE(saved.ok()) << joined(saved.errors);
    std::ifstream after(file);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(after), {}), saved.text);
    EXPECT_TRUE(checkSceneFile(file).empty());
    // The one entry is level.json. The count comes after the failed saves too, so those leave
    // nothing in the folder either.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir), {}), 1)
        << "no temporary file stays behind";
}

} // namespace
} // namespace peel::scenetest
