// What a drawn frame asks of GL, counted on the way to the driver: repeats
// of a mesh go in one draw and look as drawn one by one, a frame that
// changes nothing sends nothing again, and only a kept frame can be read.
#include <gtest/gtest.h>

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/render/camera.h"
#include "engine/render/gl_counts.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/procedural_mesh.h"
#include "engine/render/render_device.h"
#include "engine/render/video.h"

namespace peel {
namespace {

class GlFrameCost : public ::testing::Test {
protected:
    void SetUp() override {
        ok = installVideo(engine, {.headless = false, .width = 160, .height = 120, .vsync = false});
        device = engine.find<RenderDevice>();
        if (device) device->keepScreenReadable(true);
        GameObject& c = engine.scene().createObject("Camera");
        c.transform().setPosition({0, 2, -12});
        c.addComponent<Camera>().clearFlags = CameraClearFlags::Skybox;
    }
    // A row of cubes of one mesh; the materials take turns.
    void cubes(const std::vector<std::shared_ptr<Material>>& materials, int n) {
        auto mesh = procedural::cube();
        for (int i = 0; i < n; ++i) {
            GameObject& o = engine.scene().createObject("Cube");
            o.transform().setPosition({float(i % 6) * 1.5f - 3.75f, float(i / 6) * 1.5f, 0});
            o.transform().setEulerAngles({10.0f * float(i), 30, 0});
            auto& r = o.addComponent<MeshRenderer>();
            r.mesh = mesh;
            r.setSharedMaterial(materials[size_t(i) % materials.size()]);
        }
    }
    static std::shared_ptr<Material> lit(Color color, Color emission = Color(0, 0, 0, 1)) {
        auto m = std::make_shared<Material>(Shader::find("shaders/lit"));
        m->setColor(color);
        m->setColor("_EmissionColor", emission);
        return m;
    }
    GlCounts frame(std::vector<uint8_t>* screen = nullptr) {
        const GlCounts before = glCounts();
        engine.step(1.0f / 60);
        const GlCounts f = glCounts() - before;
        int w = 0, h = 0;
        if (screen) {
            EXPECT_TRUE(device->readScreen(w, h, *screen));
        }
        return f;
    }
    Engine engine;
    bool ok = false;
    RenderDevice* device = nullptr;
};

// Materials that differ only in their colours share one instanced draw; the
// same cubes given materials that cannot share one (a property apart) are
// drawn one by one, and both frames are the same to the last bit.
TEST_F(GlFrameCost, RepeatsOfAMeshAreOneDrawAndLookAsDrawnOneByOne) {
    ASSERT_TRUE(ok);
    const Color colours[] = {{1, 0.3f, 0.2f, 1}, {0.2f, 0.4f, 1, 1}, {0.9f, 0.9f, 0.3f, 1}};
    std::vector<std::shared_ptr<Material>> alike;
    for (int i = 0; i < 3; ++i)
        alike.push_back(lit(colours[i], i == 2 ? Color(0.3f, 0, 0, 1) : Color(0, 0, 0, 1)));
    cubes(alike, 12);
    std::vector<uint8_t> batched, oneByOne;
    frame();
    const GlCounts together = frame(&batched);
    EXPECT_EQ(together.draws, 2u) << "the cubes and the sky";
    // Each its own copy, with a property (read by no shader) that sets it apart.
    float apart = 0;
    for (auto* r : engine.scene().findObjectsOfType<MeshRenderer>()) {
        auto own = std::make_shared<Material>(*r->sharedMaterial());
        own->setFloat("_Apart", apart++);
        r->setSharedMaterial(own);
    }
    frame();
    const GlCounts single = frame(&oneByOne);
    EXPECT_EQ(single.draws, 13u);
    ASSERT_EQ(batched.size(), oneByOne.size());
    EXPECT_TRUE(batched == oneByOne);
    // Something was drawn: the middle of the screen is not the sky's colour.
    const size_t mid = (size_t(60) * 160 + 80) * 4, corner = (size_t(119) * 160 + 2) * 4;
    EXPECT_NE(std::vector<uint8_t>(batched.begin() + long(mid), batched.begin() + long(mid) + 3),
              std::vector<uint8_t>(batched.begin() + long(corner), batched.begin() + long(corner) + 3));
}

// With the camera and the scene standing still, a frame sets no uniform and
// uploads nothing: every value is on the device already.
TEST_F(GlFrameCost, AStillFrameSendsNothingAgain) {
    ASSERT_TRUE(ok);
    cubes({lit({1, 0, 0, 1}), lit({0, 1, 0, 1})}, 8);
    frame();
    frame();
    const GlCounts still = frame();
    EXPECT_EQ(still.uniforms, 0u);
    EXPECT_EQ(still.bufferUploads, 1u) << "only the instances' matrices";
    EXPECT_EQ(still.textureUploads, 0u);
    EXPECT_EQ(still.draws, 2u);
    EXPECT_EQ(still.fullscreenPasses, 2u) << "the sky, and the copy of a kept frame to the window";
}

// A frame goes straight to the window, with nothing to read back once shown;
// one asked for beforehand (a screenshot) is kept and read.
TEST_F(GlFrameCost, OnlyAKeptFrameCanBeReadAndOnlyItIsCopied) {
    ASSERT_TRUE(ok);
    device->keepScreenReadable(false);
    cubes({lit({1, 0, 0, 1})}, 1);
    int w = 0, h = 0;
    std::vector<uint8_t> px;
    EXPECT_EQ(frame().fullscreenPasses, 1u) << "the sky only";
    EXPECT_FALSE(device->readScreen(w, h, px));
    device->keepNextFrame();
    EXPECT_EQ(frame().fullscreenPasses, 2u);
    EXPECT_TRUE(device->readScreen(w, h, px));
    EXPECT_EQ(w, 160);
    EXPECT_EQ(h, 120);
    EXPECT_EQ(frame().fullscreenPasses, 1u);
    EXPECT_FALSE(device->readScreen(w, h, px));
}

} // namespace
} // namespace peel
