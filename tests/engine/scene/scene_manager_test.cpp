/*
 * Runs the scene manager against a scratch assets folder with a list of three scenes, one of them
 * broken, and checks which scene is live after each request. Installing the manager loads a scene
 * at once; later requests through loadScene take effect when h.step ends the frame. The tests of
 * prepared scenes read a file ahead of its load and check that the objects, the refusals and the
 * text written back match a load without preparing. The global assets root points at the folder
 * during each test and is put back after it.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "engine/core/engine.h"
#include "engine/scene/asset_paths.h"
#include "engine/scene/scene_list.h"
#include "engine/scene/scene_manager.h"
#include "engine/scene/scene_origin.h"
#include "engine/scene/scene_writer.h"
#include "support/harness.h"
#include "support/scratch_folder.h"
#include "test_components.h"

namespace peel::scenetest {
namespace {

namespace fs = std::filesystem;

class SceneManagerTest : public ::testing::Test {
protected:
    // Declared before h, so it is destroyed after it: the folder object outlives the engine that
    // reads from it.
    peel::test::ScratchFolder scratch_;
    void SetUp() override {
        // The root is global state, so the old value is kept for TearDown. The files are written
        // before the root is switched, and the tests install the manager after that, since
        // installing reads the list.
        saved_ = assetsRoot();
        root_ = scratch_ / "assets";
        fs::create_directories(root_ / "scenes");
        // The order gives the indices the tests use: boot is 0, level1 is 1, broken is 2. The
        // broken file exists, so the list itself is accepted; its component type is what fails at
        // the load.
        write("scenes.json",
              R"({"scenes": ["scenes/boot.json", "scenes/level1.json", "scenes/broken.json"]})");
        write("scenes/boot.json", R"({"objects": [{"id": "Boot", "components": [{"type": "TestProbe"}]},
                                                  {"id": "Keeper", "children": [{"id": "KeeperChild"}]}]})");
        write("scenes/level1.json",
              R"({"objects": [{"id": "Level1", "components": [{"type": "TestProbe"}]}]})");
        write("scenes/broken.json",
              R"({"objects": [{"id": "Broken", "components": [{"type": "Missing"}]}]})");
        setAssetsRoot(root_);
    }
    void TearDown() override { setAssetsRoot(saved_); }
    // The stream is a temporary, closed at the end of the statement, so the text is flushed when
    // this returns. It replaces a file of the same name but does not create folders.
    void write(const std::string& name, const std::string& text) { std::ofstream(root_ / name) << text; }
    // Level 1 as an object that refers to an instance of a template.
    void writeLevelWithATemplate() {
        fs::create_directories(root_ / "templates");
        write(
            "templates/crate.json",
            R"({"object": {"name": "Crate", "components": [{"type": "TestProbe", "fields": {"count": 3}}]}})");
        write("scenes/level1.json", R"({"objects": [
            {"id": "Level", "components": [{"id": "probe", "type": "TestProbe",
                "fields": {"label": "level", "otherObject": {"ref": "crate"}}}]},
            {"template": "templates/crate.json", "id": "crate", "position": [1, 2, 3]}]})");
    }
    // The scene as the file it would be saved as.
    std::string written(SceneManager& m) {
        auto origin = m.activeSceneOrigin();
        if (!origin) return "(no origin)";
        SceneWriteResult r = writeScene(h.scene(), *origin);
        return r.ok() ? r.text : "(write failed)";
    }

    test::Harness h;
    fs::path root_;

private:
    fs::path saved_;
};

TEST_F(SceneManagerTest, BootsIntoTheFirstSceneOfTheList) {
    SceneManager& m = installSceneManager(h.engine());
    EXPECT_EQ(h.engine().find<SceneManager>(), &m);
    EXPECT_EQ(m.sceneCount(), 3);
    EXPECT_EQ(m.activeSceneIndex(), 0);
    EXPECT_EQ(m.activeScenePath(), "scenes/boot.json");
    ASSERT_NE(h.scene().find("Boot"), nullptr);
    // No frame has been stepped: installing alone loads and wakes the scene. -1 would mean that
    // the probe never woke.
    EXPECT_NE(h.scene().find("Boot")->getComponent<TestProbe>()->awakeCount, -1);
}

TEST_F(SceneManagerTest, LoadsAtTheEndOfTheFrameAndKeepsPersistentObjects) {
    SceneManager& m = installSceneManager(h.engine());
    // Only the parent is marked; the child has to survive along with it.
    h.scene().dontDestroyOnLoad(*h.scene().find("Keeper"));
    int loadedIndex = -1;
    m.sceneLoaded.addListener([&](int index) { loadedIndex = index; });

    EXPECT_TRUE(m.loadScene(1));
    EXPECT_TRUE(m.loadPending());
    EXPECT_NE(h.scene().find("Boot"), nullptr); // nothing happens before the frame ends
    h.step();
    EXPECT_FALSE(m.loadPending());
    EXPECT_EQ(h.scene().find("Boot"), nullptr);
    ASSERT_NE(h.scene().find("Level1"), nullptr);
    // The new scene wakes already knowing it is the active one.
    EXPECT_EQ(h.scene().find("Level1")->getComponent<TestProbe>()->awakeSceneIndex, 1);
    EXPECT_NE(h.scene().find("Keeper"), nullptr);
    EXPECT_NE(h.scene().find("Keeper/KeeperChild"), nullptr);
    EXPECT_EQ(m.activeSceneIndex(), 1);
    EXPECT_EQ(loadedIndex, 1);

    // By path, and the last request of a frame wins.
    EXPECT_TRUE(m.loadScene(std::string("scenes/level1.json")));
    EXPECT_TRUE(m.loadScene(0));
    h.step();
    EXPECT_EQ(m.activeSceneIndex(), 0);
    EXPECT_NE(h.scene().find("Boot"), nullptr);
    EXPECT_EQ(h.scene().find("Level1"), nullptr);
    // Boot, level1 and boot again make 3. The request for level1 that was replaced within the same
    // frame is not counted.
    EXPECT_EQ(m.loadCount(), 3);
}

TEST_F(SceneManagerTest, ABrokenSceneIsRefusedAndTheCurrentSceneKeepsRunning) {
    SceneManager& m = installSceneManager(h.engine());
    // Read at its load, or ahead of it: the same refusal.
    for (bool prepared : {false, true}) {
        SCOPED_TRACE(prepared ? "prepared" : "read at its load");
        // The second pass expects the same messages as the first, so the log is emptied; otherwise
        // the old lines would satisfy it.
        h.log().clear();
        if (prepared) {
            // Preparing returns true even for the broken file. Its errors are reported at the
            // load, so true does not mean that the scene is good.
            EXPECT_TRUE(m.prepareScene(2));
        }
        m.loadScene(2);
        h.step();
        EXPECT_NE(h.scene().find("Boot"), nullptr);
        EXPECT_EQ(h.scene().find("Broken"), nullptr);
        EXPECT_EQ(m.activeSceneIndex(), 0);
        EXPECT_TRUE(h.log().contains(
            LogLevel::Error,
            "broken.json: /objects/0/components/0/type: unknown component type \"Missing\""));
        EXPECT_TRUE(h.log().contains(LogLevel::Error, "was not loaded"));
    }

    // A file whose problem shows only while it is being made is rolled back just the same.
    write(
        "scenes/fussy.json",
        R"({"objects": [{"id": "Fussy", "components": [{"type": "TestFussy", "fields": {"strict": -2}}]}]})");
    EXPECT_TRUE(m.loadScene(std::string("scenes/fussy.json")));
    h.step();
    EXPECT_NE(h.scene().find("Boot"), nullptr);
    EXPECT_EQ(h.scene().find("Fussy"), nullptr);
    EXPECT_TRUE(h.log().contains(
        LogLevel::Error, "fussy.json: /objects/0/components/0/fields/strict: TestFussy.strict refused"));
    EXPECT_EQ(m.activeSceneIndex(), 0);
    EXPECT_EQ(m.activeScenePath(), "scenes/boot.json");

    // An index past the list and a missing file are refused by the call itself, so nothing is left
    // pending. The request for fussy.json, by contrast, is accepted and fails at the end of the
    // frame.
    EXPECT_FALSE(m.loadScene(7));
    EXPECT_TRUE(h.log().contains(LogLevel::Error, "Cannot load scene 7: the scene list has 3 scenes"));
    EXPECT_FALSE(m.loadScene(std::string("scenes/nothing.json")));
    EXPECT_FALSE(m.loadPending());
}

TEST_F(SceneManagerTest, StartsWithASceneGivenByPath) {
    SceneBootOptions options;
    // A full path to a file under the assets root. It has to be matched to the list entry
    // scenes/level1.json for the index to come out as 1.
    options.scene = (root_ / "scenes" / "level1.json").string();
    SceneManager& m = installSceneManager(h.engine(), options);
    EXPECT_NE(h.scene().find("Level1"), nullptr);
    EXPECT_EQ(h.scene().find("Boot"), nullptr);
    EXPECT_EQ(m.activeSceneIndex(), 1); // the file is in the list
    EXPECT_TRUE(m.lastErrors().empty());

    // A file outside the list still loads, with no build index.
    write("elsewhere.json", R"({"objects": [{"id": "Elsewhere"}]})");
    fs::path outside = scratch_ / "outside.json";
    std::ofstream(outside) << R"({"objects": [{"id": "Outside"}]})";
    EXPECT_TRUE(m.loadNow(h.engine(), outside.string()));
    EXPECT_EQ(m.activeSceneIndex(), -1);
    EXPECT_NE(h.scene().find("Outside"), nullptr);
}

TEST_F(SceneManagerTest, SceneListEntriesAreChecked) {
    std::vector<std::string> errors;
    // Checking goes on after a bad entry, so one pass gives four errors, each with its index in
    // the path: 1 is missing, 2 leaves the folder, 3 is a number and 4 repeats entry 0. With
    // errors there is no list.
    auto list = parseSceneList(
        R"({"scenes": ["scenes/boot.json", "scenes/none.json", "../x.json", 3, "scenes/boot.json"]})",
        "scenes.json", errors);
    EXPECT_FALSE(list);
    ASSERT_EQ(errors.size(), 4u);
    EXPECT_EQ(errors[0], "scenes.json: /scenes/1: scene file \"scenes/none.json\" not found under assets/");
    EXPECT_NE(errors[1].find("scenes.json: /scenes/2: an asset path may not leave assets/"),
              std::string::npos);
    EXPECT_EQ(errors[2], "scenes.json: /scenes/3: expected a string, got a whole number");
    EXPECT_EQ(errors[3], "scenes.json: /scenes/4: \"scenes/boot.json\" is listed twice");

    errors.clear();
    EXPECT_FALSE(parseSceneList(R"({"scenes": ["scenes/boot.json"], "scenes": ["scenes/level1.json"]})",
                                "scenes.json", errors));
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0], "scenes.json: /scenes: the key \"scenes\" appears twice in this object");

    errors.clear();
    auto good = readSceneList(root_ / "scenes.json", errors);
    ASSERT_TRUE(good);
    EXPECT_EQ(good->indexOf("scenes/level1.json"), 1);
    EXPECT_EQ(good->indexOf("scenes/other.json"), -1);
}

// Scenes read ahead of their loads: what the load makes, what it reports and
// what it writes back are those of a load that reads the file itself.

TEST_F(SceneManagerTest, APreparedLoadMakesAndWritesBackWhatAPlainLoadDoes) {
    writeLevelWithATemplate();
    SceneManager& m = installSceneManager(h.engine());
    m.loadScene(1);
    h.step();
    ASSERT_NE(h.scene().find("Level"), nullptr);
    // The baseline from a load without preparing. Going back to boot after this makes the next
    // visit to level1 a full load whose result can be compared with it.
    const std::string plain = written(m);
    const std::string plainText = m.activeSceneOrigin()->text;

    m.loadScene(0);
    h.step();
    EXPECT_TRUE(m.prepareScene(1));
    EXPECT_TRUE(m.isPrepared(1));
    EXPECT_FALSE(m.isPrepared(0));
    m.loadScene(1);
    h.step();
    EXPECT_FALSE(m.isPrepared(1)); // used up
    GameObject* level = h.scene().find("Level");
    ASSERT_NE(level, nullptr);
    auto* probe = level->getComponent<TestProbe>();
    ASSERT_NE(probe, nullptr);
    EXPECT_EQ(probe->label, "level");
    ASSERT_TRUE(probe->otherObject);
    EXPECT_EQ(probe->otherObject->name(), "Crate");
    EXPECT_EQ(probe->otherObject->getComponent<TestProbe>()->count, 3);
    EXPECT_EQ(m.activeSceneIndex(), 1);
    EXPECT_EQ(written(m), plain);
    EXPECT_EQ(m.activeSceneOrigin()->text, plainText);
    EXPECT_EQ(m.activeSceneOrigin()->file, root_ / "scenes/level1.json");
}

TEST_F(SceneManagerTest, AFileChangedAfterItWasPreparedLoadsAsItIsNow) {
    writeLevelWithATemplate();
    SceneManager& m = installSceneManager(h.engine());
    // The scene itself, then a template it uses (same size, so only the time tells).
    for (const char* changed : {"scenes/level1.json", "templates/crate.json"}) {
        m.loadScene(0);
        h.step();
        m.prepareScene(1);
        // Preparing has to be complete before the edit, or the early read could pick up the new
        // text and the test would prove nothing.
        m.finishPreparing();
        fs::path file = root_ / changed;
        std::ifstream in(file);
        std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        in.close();
        std::string edited = text;
        // Both edits keep the file's length: "level" to "LEVEL" is 7 characters with the quotes,
        // and 3} to 4} is 2. The search is case sensitive, so the id Level is not touched.
        if (std::string(changed) == "scenes/level1.json")
            edited.replace(edited.find("\"level\""), 7, "\"LEVEL\"");
        else
            edited.replace(edited.find("3}"), 2, "4}");
        write(changed, edited);
        // The rewrite may fall within the resolution of the file clock and keep the old time.
        // Moving it 2 seconds on makes the change visible.
        fs::last_write_time(file, fs::last_write_time(file) + std::chrono::seconds(2));
        m.loadScene(1);
        h.step();
        auto* probe = h.scene().find("Level")->getComponent<TestProbe>();
        if (std::string(changed) == "scenes/level1.json")
            EXPECT_EQ(probe->label, "LEVEL");
        else
            EXPECT_EQ(probe->otherObject->getComponent<TestProbe>()->count, 4);
        write(changed, text);
    }
}

TEST_F(SceneManagerTest, APreparedFileGoneByItsLoadIsSaidToBeGone) {
    SceneManager& m = installSceneManager(h.engine());
    m.prepareScene(1);
    m.finishPreparing();
    fs::remove(root_ / "scenes/level1.json");
    // The list was read at installation, so index 1 stays valid after the file is removed, and the
    // absence is found at the end of the frame. The prepared copy is not used in its place.
    m.loadScene(1);
    h.step();
    EXPECT_NE(h.scene().find("Boot"), nullptr);
    EXPECT_TRUE(h.log().contains(LogLevel::Error, "level1.json: /: no such file"));

    // Indices outside the list prepare nothing.
    EXPECT_FALSE(m.prepareScene(-1));
    EXPECT_FALSE(m.prepareScene(3));
}

// Scenes are dropped in the order they were first prepared: after 1, 2, 1 the order is still 1, 2,
// because asking again for 1 does not renew it. Preparing 0 then drops 1 and leaves 2 and 0. Scene
// 2 counts as prepared although its content is broken.
TEST_F(SceneManagerTest, TwoScenesAreKeptReadyAndAThirdDropsTheFirst) {
    SceneManager& m = installSceneManager(h.engine());
    m.prepareScene(1);
    m.prepareScene(2);
    m.prepareScene(1); // already ready: nothing changes
    EXPECT_TRUE(m.isPrepared(1));
    EXPECT_TRUE(m.isPrepared(2));
    m.prepareScene(0);
    EXPECT_FALSE(m.isPrepared(1));
    EXPECT_TRUE(m.isPrepared(2));
    EXPECT_TRUE(m.isPrepared(0));
}

} // namespace
} // namespace peel::scenetest
