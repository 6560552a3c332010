// Writing the author's edits into the loaded text: every edit lands where the
// file keeps it, in the file's own layout, and nothing else moves.
#include "engine/core/scene.h"
#include "engine/core/transform.h"
#include "engine/scene/scene_edit_writer.h"
#include "engine/scene/scene_origin.h"
#include "scene_fixture.h"

namespace peel::scenetest {
namespace {

// Laid out by hand, as an author writes: comments, a default written out,
// keys in an order of the author's, one line and many-line values.
constexpr const char* authored = R"({
  "//": "a probe, a plain box and a coin",
  "objects": [
    {"id": "p", "name": "Probe", "position": [0, 0, 0],
     "components": [
       {"type": "TestProbe", "id": "probe",
        "fields": {
          "//": "tuned by hand",
          "speed": 2.5,
          "stats": {"hp": 10, "speed": 1},
          "numbers": [1, 2, 3]
        }}
     ]},
    {"name": "Box",
     "children": [
       {"name": "Lid", "scale": [1, 0.1, 1]}
     ]},
    {"template": "templates/coin.json", "id": "coin1", "position": [0, 0, 4]}
  ]
}
)";

// Holds the loaded scene and its origin side by side. A test changes the live object and then
// notes the change in origin->edits; the writer needs both, the note for what to write and the
// scene for the value.
class SceneEditWriterTest : public SceneTest {
protected:
    void SetUp() override {
        SceneTest::SetUp();
        auto r = load(authored);
        // A fatal failure in SetUp keeps the test body from running, so no test reaches a null
        // origin.
        ASSERT_TRUE(r.ok()) << joined(r.errors);
        origin = r.origin;
    }
    std::string written() {
        SceneWriteResult w = writeAuthorEdits(h.scene(), *origin);
        // An EXPECT, not an ASSERT: the function returns a value, and the caller still compares
        // whatever text came back.
        EXPECT_TRUE(w.ok()) << joined(w.errors);
        return w.text;
    }
    // Builds the expected text by changing the first match of from, so from has to be long enough
    // to hit the right place. "speed": 2.5, picks the probe's own field and not the speed of 1
    // inside stats.
    std::string replaced(std::string text, const std::string& from, const std::string& to) {
        size_t at = text.find(from);
        EXPECT_NE(at, std::string::npos) << from;
        // Calling replace at npos would throw and hide the failure just recorded.
        if (at != std::string::npos) text.replace(at, from.size(), to);
        return text;
    }
    std::shared_ptr<SceneOrigin> origin;
};

TEST_F(SceneEditWriterTest, NoEditsGiveTheLoadedTextByteForByte) {
    EXPECT_EQ(written(), authored);
}

TEST_F(SceneEditWriterTest, EachMemberEditIsOneValueWhereTheFileKeepsIt) {
    auto* probe = componentOf<TestProbe>("Probe");
    GameObject* lid = find("Box/Lid");
    GameObject* sparkle = find("Coin/Sparkle");
    struct Case {
        const char* what;
        std::function<void()> edit;
        std::string from, to;
    };
    // Paths name members as the running object has them, and the writer finds the file's key:
    // localScale on the transform becomes "scale" on the object, and activeSelf becomes "active".
    // Steps with a slash go into records and lists, so numbers/1 is the second item. The float
    // 0.1f must come out as 0.1, without extra digits.
    std::vector<Case> cases = {
        {"a field the file sets",
         [&] {
             probe->speed = 4;
             origin->edits.noteMember(probe->id(), "speed");
         },
         "\"speed\": 2.5,", "\"speed\": 4,"},
        {"one part of a record",
         [&] {
             probe->stats.hp = 12;
             origin->edits.noteMember(probe->id(), "stats/hp");
         },
         "\"hp\": 10", "\"hp\": 12"},
        {"a list item",
         [&] {
             probe->numbers[1] = 7;
             origin->edits.noteMember(probe->id(), "numbers/1");
         },
         "[1, 2, 3]", "[1, 7, 3]"},
        {"a field the file left out joins the others on its own line",
         [&] {
             probe->label = "tuned";
             origin->edits.noteMember(probe->id(), "label");
         },
         "\"numbers\": [1, 2, 3]\n", "\"numbers\": [1, 2, 3],\n          \"label\": \"tuned\"\n"},
        {"an object's own key",
         [&] {
             lid->transform().setLocalScale({2, 0.1f, 2});
             origin->edits.noteMember(lid->transform().id(), "localScale");
         },
         "\"scale\": [1, 0.1, 1]", "\"scale\": [2, 0.1, 2]"},
        {"what a template made, as an override of the instance",
         [&] {
             sparkle->setActive(false);
             origin->edits.noteMember(sparkle->id(), "activeSelf");
         },
         "\"position\": [0, 0, 4]}",
         "\"position\": [0, 0, 4], \"overrides\": {\"sparkle\": {\"active\": false}}}"},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Only the notes are cleared; the scene keeps the earlier changes. After the first case
        // the live speed is 4, yet the second case expects 2.5 in the text, because a member
        // without a note is not written.
        origin->edits = {};
        c.edit();
        EXPECT_EQ(written(), replaced(authored, c.from, c.to));
    }
}

TEST_F(SceneEditWriterTest, ObjectsAddedRemovedAndMovedChangeOnlyTheirEntries) {
    GameObject* box = find("Box");
    GameObject* lid = find("Box/Lid");
    auto* probe = componentOf<TestProbe>("Probe");
    // The lid goes to the top, after the probe; a new object under the box
    // is named by a reference, so it is given an id.
    lid->transform().setParent(nullptr, false);
    // Index 1 puts the lid between the probe at 0 and the box, which is where its entry must
    // appear in the text.
    lid->transform().setSiblingIndex(1);
    origin->edits.moved.insert(lid->id());
    GameObject& added = h.scene().createObject("Handle", &box->transform());
    // An object made after loading has no place in the file, so it gets an empty node here and is
    // then listed as added.
    origin->nodes[added.id()] = {};
    origin->edits.added.push_back(added.id());
    probe->otherObject = Ref<GameObject>(&added);
    origin->edits.noteMember(probe->id(), "otherObject");

    std::string text = written();
    // The saved text is loaded into a second scene, so the edited one is left as it is for the
    // steps below.
    test::Harness other;
    auto reloaded = loadSceneText(other.scene(), text, "saved.json");
    ASSERT_TRUE(reloaded.ok()) << joined(reloaded.errors) << text;
    // The lid's entry keeps its own one-line spelling but takes the indent and line break of the
    // top-level list.
    EXPECT_NE(text.find("    {\"name\": \"Lid\", \"scale\": [1, 0.1, 1]},\n    {\"name\": \"Box\""),
              std::string::npos)
        << text;
    // The box's list has lost the lid and holds the new object, whose entry has an id and no name
    // key.
    EXPECT_NE(text.find("\"children\": [{\"id\": \"Handle\"}]"), std::string::npos) << text;
    EXPECT_NE(text.find("\"otherObject\": {\"ref\": \"Handle\"}"), std::string::npos) << text;

    // Taken out again: the text is as it was, but for the probe's reference.
    origin->edits = {};
    h.scene().destroyImmediate(*find("Probe"));
    // The id comes from the origin's list of roots, as the object itself is already destroyed.
    origin->edits.removed.insert(origin->roots[0]);
    const std::string a = authored;
    // The cut runs from the indent of the probe's line to the indent of the box's line, so the
    // comma and newline after the removed entry have to go with it.
    EXPECT_EQ(written(),
              a.substr(0, a.find("    {\"id\": \"p\"")) + a.substr(a.find("    {\"name\": \"Box\"")));
}

} // namespace
} // namespace peel::scenetest
