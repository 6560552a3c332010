// Watching the files of the running scene: a scene file changed restarts the
// scene from it, a material changed is swapped in place, and a file that
// stops loading leaves the last good version running with the reason on
// screen and in the log until it is fixed.
#include <gtest/gtest.h>

#include <fstream>

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/transform.h"
#include "engine/inspector/inspector.h"
#include "engine/inspector/inspector_stage.h"
#include "engine/inspector/live_reload.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/shader.h"
#include "engine/scene/asset_loader.h"
#include "engine/scene/asset_paths.h"
#include "engine/scene/scene_manager.h"
#include "engine/ui/scene_load_notice.h"
#include "engine/ui/text.h"
#include "support/harness.h"
#include "support/scratch_folder.h"

namespace peel {
namespace {

namespace fs = std::filesystem;

// The z goes in through std::to_string, so 5 becomes "5.000000", which JSON still reads as a
// number. The material is named by its path, so the lamp's colour comes from the tint file and the
// two can be changed separately.
std::string lampAt(float z) {
    return R"({"objects": [{"id": "lamp", "name": "Lamp", "position": [0, 0, )" + std::to_string(z) +
           R"(], "components": [{"type": "MeshRenderer", "fields": {"materials": [{"asset": "materials/tint.json"}]}}]}]})";
}

// The colour is pasted in as raw JSON text, which lets a test write a value the loader refuses,
// such as [2, 0, 0].
std::string tint(const char* rgb) {
    return std::string(R"({"shader": "shaders/lit", "color": )") + rgb + "}";
}

class LiveReloadTest : public ::testing::Test {
protected:
    // Order matters: the old root is saved first, the files are written before anything loads
    // them, and the root is switched and the cache emptied before the scene manager goes in, so
    // the lamp is loaded from the scratch copies and not from assets cached by an earlier test.
    LiveReloadTest() {
        saved = assetsRoot();
        for (const char* dir : {"scenes", "materials", "shaders"})
            fs::create_directories(scratch / dir);
        // The real shader sources are copied so that a test can edit or remove them without
        // touching the source tree.
        for (const char* part : {"lit.vert", "lit.frag"})
            fs::copy_file(fs::path(PEELRUN_SOURCE_ASSETS) / "shaders" / part, scratch / "shaders" / part);
        write("scenes/lamp.json", lampAt(1));
        write("materials/tint.json", tint("[1, 0, 0]"));
        setAssetsRoot(scratch.path());
        clearAssetCache();
        installSceneManager(h.engine(), {.sceneList = scratch / "none.json", .scene = "scenes/lamp.json"});
        watch = &installLiveReload(h.engine());
    }
    // The root and the cache are global to the process, so both are put back for the tests that
    // follow.
    ~LiveReloadTest() override {
        clearAssetCache();
        setAssetsRoot(saved);
    }

    // Each write moves the file's time on, as a later save would.
    void write(const std::string& path, const std::string& text) {
        fs::path file = scratch / path;
        // The temporary stream closes at the end of this statement, so the text is on disk before
        // the next line sets the time; a stream still open could stamp the file again when it
        // closed.
        std::ofstream(file) << text;
        // The count grows with each write, so two writes within one clock tick still differ. The
        // constructor makes two, so a test's first write is stamped three seconds ahead.
        fs::last_write_time(file, fs::file_time_type::clock::now() + std::chrono::seconds(++writes));
    }
    // Looked up at every call, because a restart builds the scene again and a pointer taken before
    // it must not be used after.
    GameObject* lamp() { return Inspector(h.engine()).findByPath("Lamp"); }
    std::shared_ptr<Material> lampMaterial() {
        return lamp()->getComponent<MeshRenderer>()->sharedMaterial();
    }
    // Gives the text of the notice among the scene's root objects, or an empty string when there
    // is none.
    std::string notice() {
        for (Transform* root : h.scene().roots())
            if (root->gameObject().name() == sceneLoadNoticeName)
                return root->gameObject().getComponentInChildren<Text>()->text;
        return "";
    }

    // Declared first and so destroyed last: the folder outlives the harness and its engine.
    test::ScratchFolder scratch;
    fs::path saved;
    test::Harness h;
    LiveReload* watch = nullptr;
    int writes = 0;
};

TEST_F(LiveReloadTest, AChangedSceneRestartsAndAChangedMaterialIsSwappedInPlace) {
    ASSERT_NE(lamp(), nullptr);
    // Holding the pointer across the reload is what tells a change in place from a replacement.
    std::shared_ptr<Material> material = lampMaterial();
    ASSERT_EQ(material->color(), Color(1, 0, 0, 1));
    auto* scenes = h.engine().find<SceneManager>();
    int loads = scenes->loadCount();

    write("materials/tint.json", tint("[0, 1, 0]"));
    watch->check();
    EXPECT_EQ(material->color(), Color(0, 1, 0, 1)) << "the material every holder has changed";
    EXPECT_EQ(scenes->loadCount(), loads) << "a material does not restart the scene";

    h.step(3);
    write("scenes/lamp.json", lampAt(5));
    // The restart happens inside check(): no frame is stepped before the new count and position
    // are read.
    watch->check();
    EXPECT_EQ(scenes->loadCount(), loads + 1);
    ASSERT_NE(lamp(), nullptr);
    EXPECT_EQ(lamp()->transform().localPosition(), Vec3(0, 0, 5));
    EXPECT_EQ(lampMaterial(), material) << "the scene's material is still the one in use";
    EXPECT_TRUE(watch->problems().empty());
}

TEST_F(LiveReloadTest, AFileThatNoLongerLoadsKeepsTheLastGoodVersionUntilItIsFixed) {
    struct Case {
        const char* what;
        std::string file, broken, fixed;
        const char* says;
    };
    // Both broken texts are well-formed JSON with one refused value, so the message can name the
    // file and the path to the field.
    Case cases[] = {
        {"a scene", "scenes/lamp.json", R"({"objects": [{"name": "Lamp", "layer": 99}]})", lampAt(7),
         "lamp.json: /objects/0/layer"},
        {"a material", "materials/tint.json", tint("[2, 0, 0]"), tint("[0, 0, 1]"), "tint.json: /color"},
    };
    // The cases share one world, so the material case starts with the lamp at z = 7, where the
    // scene case left it.
    for (auto& c : cases) {
        SCOPED_TRACE(c.what);
        Vec3 where = lamp()->transform().localPosition();
        Color colour = lampMaterial()->color();
        write(c.file, c.broken);
        watch->check();
        // This must stop the test, since front() on an empty list is undefined.
        ASSERT_FALSE(watch->problems().empty());
        EXPECT_NE(watch->problems().front().find(c.says), std::string::npos) << watch->problems().front();
        EXPECT_NE(notice().find(c.says), std::string::npos) << notice();
        EXPECT_TRUE(h.log().contains(LogLevel::Error, c.says));
        ASSERT_NE(lamp(), nullptr) << "the last good scene runs on";
        EXPECT_EQ(lamp()->transform().localPosition(), where);
        EXPECT_EQ(lampMaterial()->color(), colour);

        write(c.file, c.fixed);
        watch->check();
        // The streamed message is evaluated only if the expectation fails, so front() is not
        // called on an empty list.
        EXPECT_TRUE(watch->problems().empty()) << watch->problems().front();
        EXPECT_EQ(notice(), "");
    }
    EXPECT_EQ(lamp()->transform().localPosition(), Vec3(0, 0, 7));
    EXPECT_EQ(lampMaterial()->color(), Color(0, 0, 1, 1));
}

TEST_F(LiveReloadTest, AChangedShaderIsReadAgainInPlaceAndAMissingOneLeavesTheLastGood) {
    std::shared_ptr<Shader> shader = lampMaterial()->shader;
    ASSERT_NE(shader, nullptr);
    // A copy, since the reload overwrites the shader's own string.
    const std::string before = shader->fragmentSource;
    const uint64_t version = shader->version();
    int loads = h.engine().find<SceneManager>()->loadCount();

    write("shaders/lit.frag", before + "\n// tuned\n");
    watch->check();
    EXPECT_EQ(shader->fragmentSource, before + "\n// tuned\n");
    EXPECT_GT(shader->version(), version) << "the device builds it again";
    EXPECT_EQ(h.engine().find<SceneManager>()->loadCount(), loads);

    fs::remove(scratch / "shaders" / "lit.frag");
    watch->check();
    ASSERT_FALSE(watch->problems().empty());
    EXPECT_NE(watch->problems().front().find("lit.frag"), std::string::npos) << watch->problems().front();
    // The last good text is the tuned one, not the one first loaded.
    EXPECT_EQ(shader->fragmentSource, before + "\n// tuned\n");
}

TEST_F(LiveReloadTest, InEditModeAChangedSceneComesInUnlessTheAuthorHasUnsavedEdits) {
    auto& stage = h.engine().addStage(std::make_unique<InspectorStage>(h.engine()));
    Inspector& inspector = stage.inspector();
    inspector.beginEditing();
    auto* scenes = h.engine().find<SceneManager>();
    int loads = scenes->loadCount();

    write("scenes/lamp.json", lampAt(2));
    watch->check();
    EXPECT_EQ(scenes->loadCount(), loads + 1);
    EXPECT_EQ(lamp()->transform().localPosition(), Vec3(0, 0, 2));
    EXPECT_TRUE(inspector.editing() && h.engine().held()) << "still standing still";

    // Setting a field through the inspector counts as an unsaved edit, which makes the next
    // check() leave the changed file alone.
    ASSERT_TRUE(inspector.set(lamp()->transform(), "localPosition", Value(Vec3(3, 3, 3))).ok);
    write("scenes/lamp.json", lampAt(9));
    watch->check();
    EXPECT_EQ(scenes->loadCount(), loads + 1);
    EXPECT_EQ(lamp()->transform().localPosition(), Vec3(3, 3, 3));
    EXPECT_TRUE(h.log().contains(LogLevel::Warning, "unsaved edit"));

    // Reverting reads the file from disk, so the lamp lands at the skipped z = 9, not at the 2
    // loaded before the edit.
    ASSERT_TRUE(inspector.revert().ok);
    EXPECT_EQ(lamp()->transform().localPosition(), Vec3(0, 0, 9)) << "the file as it is now";
    EXPECT_EQ(inspector.unsavedEdits(), 0);
    EXPECT_TRUE(inspector.editing());
}

} // namespace
} // namespace peel
