#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/inspector/inspector.h"
#include "engine/scene/asset_loader.h"
#include "engine/scene/asset_paths.h"
#include "engine/scene/scene_check.h"
#include "engine/scene/scene_files.h"
#include "engine/scene/scene_manager.h"
#include "support/harness.h"
#include "support/scratch_folder.h"

namespace peel::scenetest {
namespace {

namespace fs = std::filesystem;

// A game's own folder stacked over a stock one, both scratch copies: the
// stock folder has a scene list, a box template whose part is a template of
// its own, and a scene; the game brings its own scene and its own part.
class AssetRoots : public ::testing::Test {
protected:
    AssetRoots() : saved_(assetRoots()) {
        game = scratch / "game";
        stock = scratch / "stock";
        write(stock, "scenes.json", R"({"scenes": ["scenes/stock.json", "scenes/own.json"]})");
        write(stock, "templates/part.json", R"({"object": {"id": "part", "name": "StockPart"}})");
        write(
            stock, "templates/box.json",
            R"({"object": {"id": "box", "name": "Box", "children": [{"template": "templates/part.json"}]}})");
        write(stock, "scenes/stock.json", R"({"objects": [{"id": "s", "name": "FromStock"}]})");
        write(game, "templates/part.json", R"({"object": {"id": "part", "name": "GamePart"}})");
        write(game, "scenes/own.json",
              R"({"objects": [{"id": "o", "name": "Own"}, {"template": "templates/box.json", "id": "b"}]})");
        setAssetRoots({game, stock});
        clearAssetCache();
    }
    ~AssetRoots() override {
        setAssetRoots(saved_);
        clearAssetCache();
    }
    static void write(const fs::path& root, const std::string& name, const std::string& text) {
        fs::create_directories((root / name).parent_path());
        std::ofstream(root / name) << text;
    }
    static std::string read(const fs::path& file) {
        std::ifstream in(file);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    static fs::path resolved(const std::string& path) {
        std::string why;
        auto file = resolveAssetPath(path, why);
        EXPECT_TRUE(file) << why;
        return file ? *file : fs::path();
    }

    test::ScratchFolder scratch;
    fs::path game, stock;
    test::Harness h;

private:
    std::vector<fs::path> saved_;
};

TEST_F(AssetRoots, APathNamesTheFileInTheFirstFolderThatHoldsIt) {
    struct Case {
        const char* path;
        fs::path expected;
    };
    const Case cases[] = {
        {"scenes/own.json", game / "scenes/own.json"},         // the game's only
        {"scenes/stock.json", stock / "scenes/stock.json"},    // the stock's only
        {"templates/part.json", game / "templates/part.json"}, // both: the game's wins
        {"scenes/none.json", game / "scenes/none.json"},       // nowhere: the first folder
        {"scenes.json", stock / "scenes.json"},
    };
    for (const Case& c : cases)
        EXPECT_TRUE(fs::equivalent(resolved(c.path).parent_path(), c.expected.parent_path()) &&
                    resolved(c.path).filename() == c.expected.filename())
            << c.path << " -> " << resolved(c.path);
    EXPECT_EQ(assetRelativePath(stock / "templates/box.json"), "templates/box.json");
    EXPECT_EQ(assetRelativePath(game / "scenes/own.json"), "scenes/own.json");
    EXPECT_FALSE(assetRelativePath(scratch / "elsewhere.json"));
}

TEST_F(AssetRoots, ALinkMayLeadIntoAnotherFolderOfTheStackButNotOutOfIt) {
    write(scratch.path(), "outside.json", R"({"object": {"id": "x"}})");
    fs::create_directories(game / "linked");
    fs::create_symlink(stock / "templates/box.json", game / "linked/box.json");
    fs::create_symlink(scratch / "outside.json", game / "linked/outside.json");
    std::string why;
    EXPECT_TRUE(resolveAssetPath("linked/box.json", why)) << why;
    EXPECT_FALSE(resolveAssetPath("linked/outside.json", why));
    EXPECT_NE(why.find("leads outside the assets folders"), std::string::npos) << why;

    // With the game's folder alone, the stock folder is outside too.
    setAssetsRoot(game);
    EXPECT_FALSE(resolveAssetPath("linked/box.json", why));
}

// The game, `check` and the inspector: a scene of the game's folder uses the
// stock box unchanged, and the box's own part is the game's (one rule for
// every path, wherever the file naming it lies); each file is saved back into
// the folder it came from.
TEST_F(AssetRoots, TheGameCheckAndTheInspectorResolveByOneRule) {
    std::ostringstream out;
    EXPECT_EQ(runCheck({game.string()}, out), 0) << out.str();

    SceneBootOptions boot;
    boot.scene = "scenes/own.json";
    SceneManager& scenes = installSceneManager(h.engine(), boot);
    ASSERT_NE(h.scene().find("Own"), nullptr);
    EXPECT_NE(h.scene().find("Box/GamePart"), nullptr);
    EXPECT_EQ(scenes.activeSceneIndex(), 1); // the stock list names the game's scene

    Inspector inspector(h.engine());
    const std::string stockText = read(stock / "scenes/stock.json");
    ASSERT_TRUE(inspector.set(*h.scene().find("Own"), "name", Value("Renamed")).ok);
    ASSERT_TRUE(inspector.save({}).ok());
    EXPECT_NE(read(game / "scenes/own.json").find("Renamed"), std::string::npos);

    ASSERT_TRUE(scenes.loadNow(h.engine(), "scenes/stock.json"));
    ASSERT_TRUE(inspector.set(*h.scene().find("FromStock"), "name", Value("Edited")).ok);
    ASSERT_TRUE(inspector.save({}).ok());
    EXPECT_NE(read(stock / "scenes/stock.json").find("Edited"), std::string::npos);
    EXPECT_NE(read(stock / "scenes/stock.json"), stockText);
    EXPECT_FALSE(fs::exists(game / "scenes/stock.json")); // no copy made in the game's folder
}

// What is watched for changes is found by the same rule: the stock box and
// the game's own part, and a stock shader's two stages.
TEST_F(AssetRoots, TheFilesASceneLeadsToAreFoundThroughTheStack) {
    write(stock, "shaders/plain.vert", "void main() {}");
    write(stock, "shaders/plain.frag", "void main() {}");
    std::set<fs::path> found;
    for (const UsedFile& u :
         filesUsedBy(R"({"objects": [{"template": "templates/box.json"}], "//": "shaders/plain"})"))
        found.insert(fs::weakly_canonical(u.file));
    const std::set<fs::path> expected = {fs::weakly_canonical(stock / "templates/box.json"),
                                         fs::weakly_canonical(game / "templates/part.json"),
                                         fs::weakly_canonical(stock / "shaders/plain.vert"),
                                         fs::weakly_canonical(stock / "shaders/plain.frag")};
    EXPECT_EQ(found, expected);
}

TEST_F(AssetRoots, AMissingTemplateNamesEveryFolderLookedIn) {
    write(game, "scenes/broken.json", R"({"objects": [{"template": "templates/gone.json"}]})");
    std::ostringstream out;
    EXPECT_EQ(runCheck({(game / "scenes/broken.json").string()}, out), 1);
    EXPECT_NE(out.str().find("/objects/0/template: template file \"templates/gone.json\" not found under any "
                             "assets folder ("),
              std::string::npos)
        << out.str();
}

} // namespace
} // namespace peel::scenetest
