// The GL device itself, offscreen: blits through the grass shaders and the
// UI quads drawn over the frame.
#include <gtest/gtest.h>

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/render/camera.h"
#include "engine/render/render_device.h"
#include "engine/render/video.h"
#include "engine/ui/draw_list.h"

namespace peel {
namespace {

class GlDevice : public ::testing::Test {
protected:
    void SetUp() override {
        ok = installVideo(engine, {.headless = false, .width = 200, .height = 100, .vsync = false});
        device = engine.find<RenderDevice>();
    }
    // Red channel of a texel of a render texture.
    float red(const RenderTexture& t, int x, int y) {
        std::vector<uint8_t> px;
        device->readTexture(t, px);
        return px[(size_t(y) * size_t(t.width()) + size_t(x)) * 4] / 255.0f;
    }
    Engine engine;
    bool ok = false;
    RenderDevice* device = nullptr;
};

TEST_F(GlDevice, BendStampsAroundItsPositionAndRelaxFadesIt) {
    ASSERT_TRUE(ok);
    auto map = std::make_shared<RenderTexture>(128, 128, 16);
    Material bend(Shader::find("shaders/grass_bend"));
    bend.setFloat("_Radius", 0.1f);
    bend.setVector("_BendPos", {0.25f, -0.25f, 0, 0}); // patch units from its centre
    Material relax(Shader::find("shaders/grass_relax"));
    relax.setFloat("_Relax", 0.5f);
    device->beginFrame();
    device->blit(map.get(), map.get(), &bend);
    // (0.25, -0.25) from the centre is texel (96, 32).
    EXPECT_NEAR(red(*map, 96, 32), 1, 0.01f);
    EXPECT_NEAR(red(*map, 32, 96), 0, 0.01f);
    EXPECT_NEAR(red(*map, 96 + 16, 32), 0, 0.01f); // beyond the radius (12.8 texels)
    // A second stamp elsewhere keeps the first (the map is read while written).
    bend.setVector("_BendPos", {-0.25f, 0.25f, 0, 0});
    device->blit(map.get(), map.get(), &bend);
    EXPECT_NEAR(red(*map, 96, 32), 1, 0.01f);
    EXPECT_NEAR(red(*map, 32, 96), 1, 0.01f);
    device->blit(map.get(), map.get(), &relax);
    EXPECT_NEAR(red(*map, 96, 32), 0.5f, 0.01f);
    device->endFrame();
}

TEST_F(GlDevice, UiQuadsAreBlendedOverTheScene) {
    ASSERT_TRUE(ok);
    GameObject& c = engine.scene().createObject("Camera");
    auto& cam = c.addComponent<Camera>();
    cam.clearFlags = CameraClearFlags::SolidColor;
    cam.backgroundColor = Color(0, 0, 0, 1);
    UiDrawList ui;
    ui.screenSize = {200, 100};
    auto image = std::make_shared<UiImage>();
    image->width = 2;
    image->height = 1;
    image->rgba = {0, 255, 0, 255, 0, 0, 255, 255};
    ui.quads.push_back({{0, 0}, {50, 50}, {0, 0}, {1, 1}, Color(1, 0, 0, 1), nullptr});
    ui.quads.push_back({{100, 0}, {200, 50}, {0, 0}, {1, 1}, Color(1, 1, 1, 1), image});
    ui.quads.push_back({{0, 0}, {50, 50}, {0, 0}, {1, 1}, Color(1, 1, 1, 0.5f), nullptr}); // on top of the red
    engine.provide<UiDrawList>(&ui);
    engine.step(1.0f / 60);
    int w = 0, h = 0;
    std::vector<uint8_t> px;
    ASSERT_TRUE(device->readScreen(w, h, px));
    auto at = [&](int x, int y) { return &px[(size_t(y) * size_t(w) + size_t(x)) * 4]; }; // y from the bottom
    EXPECT_NEAR(at(25, 25)[0], 255, 2);
    EXPECT_NEAR(at(25, 25)[1], 128, 3); // half white over red
    EXPECT_GT(at(120, 25)[1], 200);     // the image's green half
    EXPECT_GT(at(180, 25)[2], 200);     // its blue half
    EXPECT_LT(at(120, 75)[1], 10);      // above the quads: the black background
    engine.provide<UiDrawList>(nullptr);
}

} // namespace
} // namespace peel
