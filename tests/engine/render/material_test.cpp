/*
 * Exercises materials from three sides: values stored by property name, the per-renderer instance
 * split off from a shared material, and loading from JSON through the asset loader. The loading
 * tests check both the result and the failure message, which has to name the file or path at
 * fault. Built-in meshes go through the same loader, and a texture is written to a scratch folder
 * and read back. Nothing here needs a GL device.
 */
#include <gtest/gtest.h>

#include "engine/core/game_object.h"
#include "engine/reflect/type_registry.h"
#include "engine/render/material.h"
#include "engine/render/mesh_renderer.h"
#include "engine/scene/asset_loader.h"
#include "support/harness.h"

namespace peel {
namespace {

TEST(Material, PropertiesByNameWithDefaults) {
    Material m;
    // A new material answers with white although no colour was set, while hasProperty stays false
    // for a name that nothing has set.
    EXPECT_EQ(m.color(), Color::white());
    EXPECT_FALSE(m.hasProperty("_Glow"));
    m.setColor("_EmissionColor", {1, 0, 0, 1});
    m.setVector("_BendPos", {0.25f, -0.5f, 0, 0});
    m.setFloat("_Relax", 0.9f);
    m.setTextureOffset("_MainTex", {0, 0.4f});
    m.setTextureScale("_MainTex", {1, 0.2f});
    EXPECT_EQ(m.getColor("_EmissionColor"), Color(1, 0, 0, 1));
    EXPECT_EQ(m.getVector("_BendPos"), Vec4(0.25f, -0.5f, 0, 0));
    EXPECT_FLOAT_EQ(m.getFloat("_Relax"), 0.9f);
    // The main-texture accessor reads the same entry that was written under the name "_MainTex".
    EXPECT_EQ(m.mainTextureOffset(), Vec2(0, 0.4f));
    EXPECT_EQ(m.getTextureScale("_MainTex"), Vec2(1, 0.2f));
    EXPECT_TRUE(m.hasProperty("_BendPos"));
}

TEST(Material, RendererInstancesAreOwnCopiesNamedAfterTheAsset) {
    test::Harness h;
    auto shared = std::make_shared<Material>();
    shared->name = "Brick";
    shared->setColor({0.5f, 0.5f, 0.5f, 1});
    auto& a = h.scene().createObject("A").addComponent<MeshRenderer>();
    auto& b = h.scene().createObject("B").addComponent<MeshRenderer>();
    a.setSharedMaterial(shared);
    b.setSharedMaterial(shared);
    // Asking for material() is what makes the instance; sharedMaterial() on the other renderer
    // still returns the asset itself. Later calls must return the same pointer, or edits made
    // through an earlier one would be lost.
    auto inst = a.material();
    EXPECT_EQ(inst->name, "Brick (Instance)");
    EXPECT_EQ(a.material(), inst); // made once
    inst->setColor({1, 0, 0, 1});
    EXPECT_EQ(shared->color(), Color(0.5f, 0.5f, 0.5f, 1));
    EXPECT_EQ(b.sharedMaterial(), shared);
    EXPECT_EQ(inst->color(), Color(1, 0, 0, 1));
    // Setting a new shared material drops the instance.
    a.setSharedMaterial(shared);
    EXPECT_FALSE(a.isInstance(0));
    // An index past the renderer's materials gives null instead of failing.
    EXPECT_EQ(a.materialAt(3), nullptr);
}

TEST(Material, LoadsFromFilesAndNamesWhatIsWrong) {
    std::string error;
    // The loader returns a general asset pointer, so the cast is null both when loading fails and
    // when the asset is of another type; the error text tells why.
    auto m = std::dynamic_pointer_cast<Material>(
        loadAsset(TypeRegistry::of<Material>(), "materials/render/strip.json", error));
    ASSERT_TRUE(m) << error;
    EXPECT_EQ(m->name, "strip");
    ASSERT_TRUE(m->shader);
    EXPECT_EQ(m->shader->name, "shaders/unlit");
    ASSERT_TRUE(m->mainTexture());
    EXPECT_EQ(m->getTextureScale("_MainTex"), Vec2(1, 0.2f));

    struct Case {
        const char* text;
        const char* message;
    };
    // Each message starts from the place in the JSON, such as "/floats/_Relax" for a nested key,
    // and is matched as a part of the logged line. A repeated key is an error in its own right, so
    // neither of the two queue values wins quietly.
    const Case bad[] = {
        {"[1, 2]", "/: expected a material (an object), got an array of 2 items"},
        {R"({"colour": [1, 0, 0]})", "/colour: unknown key"},
        {R"({"color": [1, 0]})", "/color: expected a colour [r, g, b]"},
        {R"({"color": [2, 0, 0]})", "/color: expected colour components from 0 to 1"},
        {R"({"queue": 2000, "queue": 3000})", "/queue: the key \"queue\" appears twice"},
        {R"({"shader": "shaders/none"})", "/shader: cannot load"},
        {R"({"floats": {"_Relax": "high"}})", "/floats/_Relax: expected a number"},
        {R"({"texture": "procedural:plaid"})", "unknown procedural texture"},
        {R"({"texture": "../outside.png"})", "/texture: an asset path may not leave assets/"},
    };
    for (const Case& c : bad) {
        SCOPED_TRACE(c.text);
        // A new capture for each case keeps an earlier case's error from satisfying this one.
        LogCapture log;
        EXPECT_EQ(Material::fromJson(c.text, "materials/x.json"), nullptr);
        EXPECT_TRUE(log.contains(LogLevel::Error, "materials/x.json"))
            << (log.lines().empty() ? "" : log.lines().back().text);
        EXPECT_TRUE(log.contains(LogLevel::Error, c.message))
            << (log.lines().empty() ? "" : log.lines().back().text);
    }
}

TEST(Material, MeshAssetsComeFromBuiltInPaths) {
    std::string error;
    auto cube = loadAsset(TypeRegistry::of<Mesh>(), "meshes/cube", error);
    EXPECT_TRUE(cube) << error;
    EXPECT_FALSE(loadAsset(TypeRegistry::of<Mesh>(), "meshes/teapot", error));
    // An unknown built-in name fails with the requested path in the error.
    EXPECT_NE(error.find("meshes/teapot"), std::string::npos) << error;
}

} // namespace
} // namespace peel

#include <filesystem>

#include "engine/render/render_stage.h"
#include "support/scratch_folder.h"

namespace peel {
namespace {

TEST(Texture, PngRoundTripKeepsPixelsAndOrientation) {
    test::ScratchFolder scratch;
    auto file = (scratch / "texture.png").string();
    // Rows bottom first: a red bottom row and a blue top row.
    std::vector<uint8_t> px = {255, 0, 0, 255, 255, 0, 0, 255, 0, 0, 255, 255, 0, 0, 255, 128};
    ASSERT_TRUE(writePng(file, 2, 2, px));
    auto t = Texture::loadPng(file);
    ASSERT_TRUE(t);
    EXPECT_EQ(t->width(), 2);
    EXPECT_EQ(t->getPixel(0, 0), Color(1, 0, 0, 1));
    // Pixel (1, 1) starts at byte (1 * 2 + 1) * 4 = 12, the blue one with alpha 128. Its partial
    // alpha shows that the channel survives the file, and its row that the image isn't flipped.
    Color top = t->getPixel(1, 1);
    EXPECT_EQ(top.b, 1);
    EXPECT_NEAR(top.a, 128 / 255.0f, 1e-6f);
    std::filesystem::remove(file);
    // Starts after the file is removed, so the error it holds comes from loading a missing file.
    LogCapture log;
    EXPECT_EQ(Texture::loadPng(file), nullptr);
    EXPECT_TRUE(log.contains(LogLevel::Error, file));
}

} // namespace
} // namespace peel
