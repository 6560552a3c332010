// Edit mode: a scene's objects are made and stand still (no first-frame
// hook, update, fixed step or routine) until Play; Stop brings back the scene
// as loaded plus the author's edits; the last edits are taken back one by one.
#include <gtest/gtest.h>

#include <fstream>

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/routine.h"
#include "engine/core/transform.h"
#include "engine/inspector/inspector.h"
#include "engine/reflect/reflect.h"
#include "engine/scene/scene_manager.h"
#include "engine/scene/scene_origin.h"
#include "support/harness.h"
#include "support/scratch_folder.h"

namespace peel {
namespace {

// Counts the hooks the game runs.
struct Ticker;
// Declared ahead because start() calls it, while its body needs the complete Ticker.
Routine tick(Ticker& t);

// The counters are plain members left out of the reflected fields, so a newly made Ticker begins
// with all of them at zero. That is how the tests tell a remade scene from one that kept running.
struct Ticker : Component {
    float rate = 1;
    int starts = 0, updates = 0, fixedSteps = 0, routineSteps = 0;
    // The routine is started from the first-frame hook, so routineSteps stays at zero for as long
    // as that hook is held back.
    void start() override {
        ++starts;
        startRoutine(tick(*this));
    }
    void update() override { ++updates; }
    void fixedUpdate() override { ++fixedSteps; }
};

Routine tick(Ticker& t) {
    while (true) {
        co_await NextFrame{};
        ++t.routineSteps;
    }
}

// Scene text and addComponent use the quoted name, not the C++ one, so it must match the type
// written in sceneText.
PEEL_REFLECT(Ticker, "EditModeTestTicker") {
    type.base<Component>().field("rate", &Ticker::rate);
}

// The "//" entry, the line breaks and the spacing matter: tests compare the saved file with this
// text character for character.
constexpr const char* sceneText = R"({"objects": [
  {"id": "clock", "name": "Clock", "//": "ticks",
   "components": [{"type": "EditModeTestTicker", "fields": {"rate": 2}}]},
  {"name": "Shelf", "position": [0, 1, 0]}
]}
)";

// Members are built in the order they are declared and destroyed in reverse: the path needs the
// folder, and the inspector is given the harness's engine, so it must go first.
class EditModeTest : public ::testing::Test {
protected:
    EditModeTest() {
        // The file has to be written before the scene manager is pointed at it, and editing begins
        // before any step, so that no first-frame hook has run when a test starts.
        std::ofstream(file) << sceneText;
        h.time().fixedDeltaTime = 0.02f;
        installSceneManager(h.engine(), {.sceneList = scratch / "none.json", .scene = file.string()});
        inspector.beginEditing();
    }
    // Looked up afresh at each use, because Stop and some undos make the scene again and a pointer
    // kept from before would dangle.
    Ticker* ticker() {
        GameObject* clock = inspector.findByPath("Clock");
        return clock ? clock->getComponent<Ticker>() : nullptr;
    }
    std::string onDisk() {
        std::ifstream in(file);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

    test::ScratchFolder scratch;
    std::filesystem::path file = scratch / "clock.json";
    test::Harness h{0.02f};
    Inspector inspector{h.engine()};
};

// Follows one edit, rate 2 to 5, through Play, Stop and save. Ten steps in edit mode leave even
// the engine's frame count at zero.
TEST_F(EditModeTest, NothingOfTheGameRunsUntilPlay) {
    ASSERT_NE(ticker(), nullptr);
    h.step(10);
    EXPECT_EQ(ticker()->starts, 0);
    EXPECT_EQ(ticker()->updates, 0);
    EXPECT_EQ(ticker()->fixedSteps, 0);
    EXPECT_EQ(ticker()->routineSteps, 0);
    EXPECT_EQ(h.time().frameCount, 0u);

    ASSERT_TRUE(inspector.set(*ticker(), "rate", Value(5.0f)).ok);
    ASSERT_TRUE(inspector.play().ok);
    EXPECT_FALSE(inspector.editing());
    h.step(3);
    ASSERT_NE(ticker(), nullptr);
    EXPECT_EQ(ticker()->rate, 5.0f) << "play starts from the file with the author's edits";
    EXPECT_EQ(ticker()->starts, 1);
    EXPECT_EQ(ticker()->updates, 3);
    EXPECT_GT(ticker()->fixedSteps, 0);
    EXPECT_GT(ticker()->routineSteps, 0);

    // What the game does is not the author's: Stop gives the scene as loaded
    // plus the edits, standing still again.
    inspector.findByPath("Shelf")->transform().setLocalPosition({9, 9, 9});
    ASSERT_TRUE(inspector.stop().ok);
    EXPECT_TRUE(inspector.editing());
    h.step(3);
    EXPECT_EQ(ticker()->rate, 5.0f);
    EXPECT_EQ(ticker()->updates, 0);
    // The move to (9, 9, 9) was written straight to the transform during play, so it is lost on
    // Stop and is not among the unsaved edits; the one counted is the rate.
    EXPECT_EQ(inspector.findByPath("Shelf")->transform().localPosition(), Vec3(0, 1, 0));
    EXPECT_EQ(onDisk(), sceneText) << "neither Play nor Stop writes the file";
    EXPECT_EQ(inspector.unsavedEdits(), 1);

    ASSERT_TRUE(inspector.save().ok());
    // The file differs from sceneText in the single value 2 to 5; the "//" entry and the layout
    // survive the save.
    EXPECT_EQ(onDisk(), std::string(R"({"objects": [
  {"id": "clock", "name": "Clock", "//": "ticks",
   "components": [{"type": "EditModeTestTicker", "fields": {"rate": 5}}]},
  {"name": "Shelf", "position": [0, 1, 0]}
]}
)"));
    EXPECT_EQ(inspector.unsavedEdits(), 0);
}

// Undoing the removal makes the whole scene again with the earlier edits in it, so Book is back
// and Clock is still under Shelf, but the step list is empty. The shelf pointer is not used past
// that point.
TEST_F(EditModeTest, UndoTakesTheLastEditsBackAndTheSaveWithThem) {
    GameObject* shelf = inspector.findByPath("Shelf");
    ASSERT_TRUE(inspector.set(*ticker(), "rate", Value(3.0f)).ok);
    // A drag: many values, one step.
    for (float x : {1.0f, 2.0f, 3.0f})
        ASSERT_TRUE(inspector.set(shelf->transform(), "localPosition", Value(Vec3(x, 1, 0))).ok);
    ASSERT_TRUE(inspector.addObject(shelf, "Book").ok);
    ASSERT_TRUE(inspector.moveObject(*inspector.findByPath("Clock"), shelf).ok);
    ASSERT_TRUE(inspector.removeObject(*inspector.findByPath("Shelf/Book")).ok);

    EXPECT_EQ(inspector.undoLabel(), "remove Book");
    ASSERT_TRUE(inspector.undo().ok) << "in edit mode a removal comes back";
    ASSERT_NE(inspector.findByPath("Shelf/Book"), nullptr);
    EXPECT_NE(inspector.findByPath("Shelf/Clock"), nullptr);
    EXPECT_FALSE(inspector.canUndo()) << "the scene was made again: older steps are in its text now";

    // Adding and undoing after the rebuild shows that new steps are recorded again.
    ASSERT_TRUE(inspector.addComponent(*inspector.findByPath("Shelf"), "EditModeTestTicker").ok);
    ASSERT_TRUE(inspector.undo().ok);
    EXPECT_EQ(inspector.findByPath("Shelf")->getComponent<Ticker>(), nullptr);
    SceneWriteResult w = inspector.save();
    ASSERT_TRUE(w.ok()) << w.errors.front();
    // Looks for a component entry that closes right after its type, as the undone one without
    // fields would. Clock's own entry goes on with its fields and does not match.
    EXPECT_EQ(w.text.find("EditModeTestTicker\"}"), std::string::npos) << w.text;
    EXPECT_NE(w.text.find("\"rate\": 3"), std::string::npos) << w.text;
    EXPECT_NE(w.text.find("{\"name\": \"Book\"}"), std::string::npos) << w.text;
    // Of the three values in the drag, the last one, x = 3, is what reaches the file.
    EXPECT_NE(w.text.find("\"position\": [3, 1, 0]"), std::string::npos) << w.text;
}

TEST_F(EditModeTest, StructureEditsTheFileCannotHoldAreRefusedWithTheReason) {
    GameObject* shelf = inspector.findByPath("Shelf");
    // Made directly in the scene and not through the inspector, so the scene file has no entry for
    // it.
    GameObject& spawned = h.scene().createObject("Spawned");
    struct Case {
        const char* what;
        InspectorEdit edit;
        const char* says;
    };
    // Braced initialisers are evaluated from left to right, so the order of the cases matters: the
    // last one calls play(), and the refusals before it have to be obtained in edit mode. Its
    // comma expression plays, removes and undoes in that order, keeping the result of the undo.
    Case cases[] = {
        {"an unknown type", inspector.addComponent(*shelf, "Nonsense"), "not a component type"},
        {"a transform", inspector.addComponent(*shelf, "Transform"), "not a component type"},
        {"a transform taken out", inspector.removeComponent(shelf->transform()), "keeps its Transform"},
        {"an object the file does not hold", inspector.removeObject(spawned), "made while playing"},
        {"under itself", inspector.moveObject(*shelf, shelf), "under itself"},
        {"a removal undone while playing",
         (inspector.play(), inspector.removeObject(*inspector.findByPath("Shelf")), inspector.undo()),
         "only in edit mode"},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_FALSE(c.edit.ok);
        // Matches part of the message, so the wording around the reason can change without
        // breaking the test.
        EXPECT_NE(c.edit.why.find(c.says), std::string::npos) << c.edit.why;
    }
}

} // namespace
} // namespace peel
