#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/physics/physic_material.h"
#include "engine/reflect/type_registry.h"
#include "engine/scene/asset_loader.h"
#include "engine/scene/asset_paths.h"

namespace peel {
namespace {

// Surface material files, read through the asset loader.
class MaterialFiles : public ::testing::Test {
protected:
    void SetUp() override {
        saved = assetsRoot();
        dir = std::filesystem::temp_directory_path() / ("peel-physic-material-" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir);
        setAssetsRoot(dir);
        clearAssetCache();
    }
    void TearDown() override {
        setAssetsRoot(saved);
        clearAssetCache();
        std::filesystem::remove_all(dir);
    }
    void write(const std::string& name, const std::string& text) { std::ofstream(dir / name) << text; }
    std::filesystem::path saved, dir;
};

TEST_F(MaterialFiles, LoadsNamedSurfaces) {
    write("ice.json", R"({"name": "Ice", "dynamicFriction": 0.05, "bounciness": 0.2})");
    write("mud.json", R"({"staticFriction": 0.9})");
    std::string error;
    const TypeInfo& type = TypeRegistry::of<PhysicMaterial>();
    auto ice = std::dynamic_pointer_cast<PhysicMaterial>(loadAsset(type, "ice.json", error));
    ASSERT_TRUE(ice) << error;
    EXPECT_EQ(ice->name, "Ice");
    EXPECT_FLOAT_EQ(ice->dynamicFriction, 0.05f);
    EXPECT_FLOAT_EQ(ice->bounciness, 0.2f);
    auto mud = std::dynamic_pointer_cast<PhysicMaterial>(loadAsset(type, "mud.json", error));
    ASSERT_TRUE(mud) << error;
    EXPECT_EQ(mud->name, "mud"); // named after the file
    EXPECT_EQ(PhysicMaterial::instanceOf(*mud)->name, "mud (Instance)");
}

TEST_F(MaterialFiles, BadFilesAreRefusedWithAMessage) {
    struct Case {
        const char* text;
        const char* fragment;
    };
    const Case cases[] = {
        {"not json", "not a JSON object"},
        {R"({"friction": 1})", "/friction"},
        {R"({"bounciness": "high"})", "/bounciness"},
    };
    for (const Case& c : cases) {
        write("bad.json", c.text);
        clearAssetCache();
        std::string error;
        EXPECT_FALSE(loadAsset(TypeRegistry::of<PhysicMaterial>(), "bad.json", error));
        EXPECT_NE(error.find(c.fragment), std::string::npos) << error;
        EXPECT_NE(error.find("bad.json"), std::string::npos) << error;
    }
    std::string error;
    EXPECT_FALSE(loadAsset(TypeRegistry::of<PhysicMaterial>(), "missing.json", error));
    EXPECT_FALSE(error.empty());
}

} // namespace
} // namespace peel
