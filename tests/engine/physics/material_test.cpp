/*
 * Writes small JSON files into a scratch folder, loads them as surface materials and checks either
 * the resulting fields or the error text. The fixture points the global assets root at that folder
 * for the length of a test and restores it afterwards. The asset cache is cleared on both sides,
 * so an asset loaded under one root is not handed out under another.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/physics/physic_material.h"
#include "engine/reflect/type_registry.h"
#include "engine/scene/asset_loader.h"
#include "engine/scene/asset_paths.h"
#include "support/scratch_folder.h"

namespace peel {
namespace {

// Surface material files, read through the asset loader.
class MaterialFiles : public ::testing::Test {
protected:
    peel::test::ScratchFolder scratch;
    void SetUp() override {
        saved = assetsRoot();
        dir = scratch.path();
        setAssetsRoot(dir);
        clearAssetCache();
    }
    void TearDown() override {
        setAssetsRoot(saved);
        clearAssetCache();
    }
    // The stream is a temporary that closes at the end of the statement, so the text is on disk
    // before a test loads the file.
    void write(const std::string& name, const std::string& text) { std::ofstream(dir / name) << text; }
    std::filesystem::path saved, dir;
};

TEST_F(MaterialFiles, LoadsNamedSurfaces) {
    write("ice.json", R"({"name": "Ice", "dynamicFriction": 0.05, "bounciness": 0.2})");
    // Enum fields may be given by name or by number; the 3 is expected to read back as Maximum.
    write("mud.json", R"({"staticFriction": 0.9, "frictionCombine": "Minimum", "bounceCombine": 3})");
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
    // Every registered field is a key, by the rules of a scene's fields.
    EXPECT_EQ(mud->frictionCombine, PhysicMaterialCombine::Minimum);
    EXPECT_EQ(mud->bounceCombine, PhysicMaterialCombine::Maximum);
    EXPECT_EQ(PhysicMaterial::instanceOf(*mud)->name, "mud (Instance)");
}

TEST_F(MaterialFiles, BadFilesAreRefusedWithAMessage) {
    struct Case {
        const char* text;
        // Part of the expected message: a slash, the key at fault and the reason. A fault of the
        // whole file has no key after the slash.
        const char* fragment;
    };
    const Case cases[] = {
        {"not json", "/: not valid JSON"},
        {"[]", "/: expected an object of the material's fields, got an empty array"},
        {R"({"friction": 1})", "/friction: unknown key \"friction\""},
        {R"({"bounciness": "high"})", "/bounciness: expected a number, got a string"},
        {R"({"bounciness": 2})", "/bounciness: expected a number from 0 to 1, got 2"},
        {R"({"dynamicFriction": -0.1})", "/dynamicFriction: expected a number of 0 or more"},
        {R"({"frictionCombine": "Least"})", "/frictionCombine: PhysicMaterialCombine has no value \"Least\""},
        {R"({"bounceCombine": 9})", "/bounceCombine: PhysicMaterialCombine has no value 9"},
        {R"({"name": "A", "name": "B"})", "/name: the key \"name\" appears twice"},
    };
    for (const Case& c : cases) {
        write("bad.json", c.text);
        // Each case reuses the same file name, so the cache is emptied to make the loader read the
        // new text.
        clearAssetCache();
        std::string error;
        EXPECT_FALSE(loadAsset(TypeRegistry::of<PhysicMaterial>(), "bad.json", error));
        EXPECT_NE(error.find(c.fragment), std::string::npos) << error;
        EXPECT_NE(error.find("bad.json"), std::string::npos) << error;
    }
    std::string error;
    // An absent file also gives a null result and some message, whose wording is left open here.
    EXPECT_FALSE(loadAsset(TypeRegistry::of<PhysicMaterial>(), "missing.json", error));
    EXPECT_FALSE(error.empty());
}

} // namespace
} // namespace peel
