/*
 * Checks which paths count as lying inside the assets folder, and the asset loading that builds on
 * that rule. The fixture lays out a small tree with symbolic links on disk and points the
 * process-wide assets root at it. The tests then pass relative paths to the resolver, or to
 * loadAsset with counting loaders registered, and compare the error text. Root and asset cache
 * outlive a test, so teardown puts the old root back and empties the cache.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/scene/asset_loader.h"
#include "engine/scene/asset_paths.h"
#include "support/scratch_folder.h"
#include "test_components.h"

namespace peel::scenetest {
namespace {

namespace fs = std::filesystem;

// A scratch assets folder with a link that leads out of it and one that stays in.
class AssetPathTest : public ::testing::Test {
protected:
    peel::test::ScratchFolder scratch_;
    void SetUp() override {
        // Read before setAssetsRoot replaces it below, or TearDown would have nothing but the
        // scratch root to put back.
        saved_ = assetsRoot();
        base_ = scratch_.path();
        fs::create_directories(base_ / "assets" / "meshes");
        fs::create_directories(base_ / "outside");
        std::ofstream(base_ / "outside" / "secret.txt") << "secret";
        std::ofstream(base_ / "assets" / "meshes" / "cube.obj") << "v 0 0 0";
        // By its text "escape/secret.txt" stays under assets/, so it takes following the link to
        // see that it ends in outside/.
        fs::create_directory_symlink(base_ / "outside", base_ / "assets" / "escape");
        fs::create_directory_symlink(base_ / "assets" / "meshes", base_ / "assets" / "alias");
        // Deeper down: a relative link up and out, and a file that is a link out.
        fs::create_directory_symlink("../../outside", base_ / "assets" / "meshes" / "up");
        fs::create_symlink(base_ / "outside" / "secret.txt", base_ / "assets" / "meshes" / "leak.obj");
        setAssetsRoot(base_ / "assets");
    }
    void TearDown() override {
        setAssetsRoot(saved_);
        clearAssetCache();
    }
    fs::path base_;

private:
    fs::path saved_;
};

// The message is checked as well as the refusal, so a path turned down for the wrong reason fails
// here too. "meshes/.." is refused although it would end at assets/ itself and not beyond it.
TEST_F(AssetPathTest, RejectsPathsThatLeaveTheAssetsFolder) {
    struct Case {
        const char* path;
        const char* message;
    } cases[] = {
        {"", "empty"},
        {"/etc/passwd", "not absolute"},
        {"../outside/secret.txt", "may not leave assets/"},
        {"meshes/../../outside/secret.txt", "may not leave assets/"},
        {"meshes/..", "may not leave assets/"},
        {"meshes//cube.obj", "empty or \".\" segment"},
        {"./meshes/cube.obj", "empty or \".\" segment"},
        {"meshes/", "empty or \".\" segment"},
        {"meshes\\cube.obj", "use \"/\""},
        {"C:/Windows", "not absolute"},
        {"escape/secret.txt", "leads outside assets/"},
        {"escape", "leads outside assets/"},
        {"meshes/up/secret.txt", "leads outside assets/"},
        {"meshes/leak.obj", "leads outside assets/"},
        {"alias/leak.obj", "leads outside assets/"}, // in through one link, out through the next
        {"alias/up", "leads outside assets/"},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.path);
        std::string error;
        EXPECT_FALSE(resolveAssetPath(c.path, error));
        EXPECT_NE(error.find(c.message), std::string::npos) << error;
    }
}

TEST_F(AssetPathTest, ResolvesPathsInsideTheAssetsFolder) {
    std::string error;
    auto cube = resolveAssetPath("meshes/cube.obj", error);
    ASSERT_TRUE(cube) << error;
    EXPECT_TRUE(fs::exists(*cube));
    // A link that stays inside is fine, and so is a file that does not exist yet.
    EXPECT_TRUE(resolveAssetPath("alias/cube.obj", error)) << error;
    EXPECT_TRUE(resolveAssetPath("meshes/new.obj", error)) << error;
    // The way back, from a full path to the name used in scenes. A file outside the root has no
    // such name, and the result is empty.
    EXPECT_EQ(assetRelativePath(base_ / "assets" / "meshes" / "cube.obj"), "meshes/cube.obj");
    EXPECT_FALSE(assetRelativePath(base_ / "outside" / "secret.txt"));
}

// The loader is registered for "TestMesh" while the requests ask for TestSpecialMesh, so a hit
// proves that the lookup climbs to the base class.
TEST_F(AssetPathTest, LoadersAreFoundThroughTheBaseChainAndCached) {
    int loads = 0;
    registerAssetLoader("TestMesh",
                        [&loads](const std::string& path, std::string&) -> std::shared_ptr<Asset> {
                            ++loads;
                            return std::make_shared<TestSpecialMesh>();
                        });
    std::string error;
    auto a = loadAsset(TypeRegistry::of<TestSpecialMesh>(), "meshes/cube.obj", error);
    ASSERT_TRUE(a) << error;
    auto b = loadAsset(TypeRegistry::of<TestSpecialMesh>(), "meshes/cube.obj", error);
    EXPECT_EQ(a, b);
    EXPECT_EQ(loads, 1);
    // The loader sets neither path nor name, so both come from loadAsset; the name is the file
    // name without folder and extension.
    EXPECT_EQ(a->path, "meshes/cube.obj");
    EXPECT_EQ(a->name, "cube");
    EXPECT_FALSE(loadAsset(TypeRegistry::of<TestSpecialMesh>(), "escape/secret.txt", error));
    EXPECT_NE(error.find("leads outside"), std::string::npos);
    EXPECT_EQ(loads, 1); // the loader never sees a path that leaves assets/
    clearAssetCache();
    // The old asset is still held by a, so a new one cannot land on its address, and unequal
    // pointers prove a fresh load.
    EXPECT_NE(loadAsset(TypeRegistry::of<TestSpecialMesh>(), "meshes/cube.obj", error), a);
    EXPECT_EQ(loads, 2);

    // The lookup climbs towards the base and does not descend: a loader for TestMesh does not
    // serve a request for Asset.
    EXPECT_FALSE(loadAsset(TypeRegistry::of<Asset>(), "meshes/cube.obj", error));
    EXPECT_NE(error.find("no loader is registered for assets of type Asset"), std::string::npos) << error;

    // Registering the same type name again replaces the loader. What this one throws has to come
    // back as error text with an empty result, not as an exception.
    registerAssetLoader("TestMesh", [](const std::string&, std::string&) -> std::shared_ptr<Asset> {
        throw std::runtime_error("disk on fire");
    });
    clearAssetCache();
    EXPECT_FALSE(loadAsset(TypeRegistry::of<TestMesh>(), "meshes/cube.obj", error));
    EXPECT_NE(error.find("disk on fire"), std::string::npos) << error;
}

} // namespace
} // namespace peel::scenetest
