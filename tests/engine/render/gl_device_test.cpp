// The GL device itself, offscreen: blits through the grass shaders and the
// UI quads drawn over the frame.
#include <gtest/gtest.h>

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/render/camera.h"
#include "engine/render/gl_render_device.h"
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
        // These tests look at the screen after a frame: every frame is kept.
        if (device) device->keepScreenReadable(true);
    }
    // Red channel of a texel of a render texture.
    float red(const RenderTexture& t, int x, int y) {
        std::vector<uint8_t> px;
        device->readTexture(t, px);
        return px[(size_t(y) * size_t(t.width()) + size_t(x)) * 4] / 255.0f;
    }
    // A camera that clears the screen to `background`.
    void clearingCamera(const Color& background) {
        auto& cam = engine.scene().createObject("Camera").addComponent<Camera>();
        cam.clearFlags = CameraClearFlags::SolidColor;
        cam.backgroundColor = background;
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

TEST_F(GlDevice, AFrameWithoutACameraSaysWhyItIsBlack) {
    ASSERT_TRUE(ok);
    LogCapture log;
    engine.step(1.0f / 60);
    engine.step(1.0f / 60);
    EXPECT_EQ(log.count(LogLevel::Warning), 1);
    EXPECT_TRUE(log.contains(LogLevel::Warning, "no enabled camera draws to the screen"));
}

TEST_F(GlDevice, UiQuadsAreBlendedOverTheScene) {
    ASSERT_TRUE(ok);
    clearingCamera(Color(0, 0, 0, 0));
    UiDrawList ui;
    ui.screenSize = {200, 100};
    auto image = std::make_shared<UiImage>();
    image->width = 2;
    image->height = 1;
    image->pixels = {0, 255, 0, 255, 0, 0, 255, 255};
    ui.quads.push_back({{0, 0}, {50, 50}, {0, 0}, {1, 1}, Color(1, 0, 0, 1), nullptr});
    ui.quads.push_back({{100, 0}, {200, 50}, {0, 0}, {1, 1}, Color(1, 1, 1, 1), image});
    ui.quads.push_back(
        {{0, 0}, {50, 50}, {0, 0}, {1, 1}, Color(1, 1, 1, 0.5f), nullptr}); // on top of the red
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
    EXPECT_EQ(at(120, 75)[3], 255);     // the screen is opaque though the background colour is not
    EXPECT_EQ(at(25, 25)[3], 255);
    engine.provide<UiDrawList>(nullptr);
}

// Text and plain rectangles read one coverage atlas (the rectangles its white
// patch): one draw for all of them; an image with a texture of its own is a
// draw of its own. A glyph drawn into the atlas later is sent alone.
TEST_F(GlDevice, UiTextAndRectanglesAreOneDrawAndANewGlyphIsSentAlone) {
    ASSERT_TRUE(ok);
    clearingCamera(Color(0, 0, 0, 1));
    auto* gl = dynamic_cast<GlRenderDevice*>(device);
    ASSERT_TRUE(gl);
    // An 8x8 atlas: white patch at (1..2, 1..2), a "glyph" of coverage 128 at (4..5, 4..5).
    auto atlas = std::make_shared<UiImage>();
    atlas->width = atlas->height = 8;
    atlas->channels = 1;
    atlas->emptyButItsChanges = true;
    atlas->pixels.assign(64, 0);
    auto fill = [&](int x0, int y0, int side, uint8_t v) {
        for (int y = y0; y < y0 + side; ++y)
            for (int x = x0; x < x0 + side; ++x)
                atlas->pixels[size_t(y) * 8 + size_t(x)] = v;
        atlas->changed({x0 - 1, y0 - 1, side + 2, side + 2});
    };
    fill(1, 1, 2, 255);
    fill(4, 4, 2, 128);
    UiDrawList ui;
    ui.screenSize = {200, 100};
    ui.atlas = atlas;
    ui.whiteUv = {2 / 8.0f, 2 / 8.0f};
    const Vec2 glyphMin{4.5f / 8, 4.5f / 8}, glyphMax{5.5f / 8, 5.5f / 8};
    ui.quads.push_back({{0, 0}, {50, 50}, {0, 0}, {1, 1}, Color(1, 0, 0, 1), nullptr});
    ui.quads.push_back({{50, 0}, {100, 50}, glyphMin, glyphMax, Color(0, 1, 0, 1), atlas});
    ui.quads.push_back({{100, 0}, {150, 50}, {0, 0}, {1, 1}, Color(0, 0, 1, 1), nullptr});
    engine.provide<UiDrawList>(&ui);
    GlRenderDevice::UiCounts before = gl->uiCounts();
    engine.step(1.0f / 60);
    GlRenderDevice::UiCounts after = gl->uiCounts();
    EXPECT_EQ(after.draws - before.draws, 1u);
    EXPECT_EQ(after.wholeImageUploads, before.wholeImageUploads);
    EXPECT_EQ(after.textureBytes - before.textureBytes, 16u + 16u) << "the two changes, borders and all";
    int w = 0, h = 0;
    std::vector<uint8_t> px;
    ASSERT_TRUE(device->readScreen(w, h, px));
    auto at = [&](int x, int y) { return &px[(size_t(y) * size_t(w) + size_t(x)) * 4]; };
    EXPECT_GT(at(25, 25)[0], 250);      // red, from the white patch
    EXPECT_NEAR(at(75, 25)[1], 128, 3); // green at half coverage over black
    EXPECT_LT(at(75, 25)[0], 5);
    EXPECT_GT(at(125, 25)[2], 250);
    EXPECT_LT(at(175, 25)[2], 5); // nothing drawn there

    // A frame standing still sends nothing.
    before = gl->uiCounts();
    engine.step(1.0f / 60);
    after = gl->uiCounts();
    EXPECT_EQ(after.textureBytes, before.textureBytes);
    EXPECT_EQ(after.vertexBytes, before.vertexBytes);
    EXPECT_EQ(after.draws - before.draws, 1u);

    // A new glyph: only its rectangle goes; an RGBA image between is its own draw.
    fill(1, 5, 1, 255);
    auto sprite = std::make_shared<UiImage>();
    sprite->width = sprite->height = 1;
    sprite->pixels = {255, 255, 0, 255};
    ui.quads.insert(ui.quads.begin() + 1, {{150, 0}, {200, 50}, {0, 0}, {1, 1}, Color(1, 1, 1, 1), sprite});
    ui.quads.push_back(
        {{0, 50}, {50, 100}, {1.5f / 8, 5.5f / 8}, {1.5f / 8, 5.5f / 8}, Color(1, 1, 1, 1), atlas});
    before = gl->uiCounts();
    engine.step(1.0f / 60);
    after = gl->uiCounts();
    EXPECT_EQ(after.draws - before.draws, 3u); // atlas, sprite, atlas
    EXPECT_EQ(after.wholeImageUploads - before.wholeImageUploads, 1u) << "the sprite, new";
    EXPECT_EQ(after.textureBytes - before.textureBytes, 9u + 4u);
    ASSERT_TRUE(device->readScreen(w, h, px));
    EXPECT_GT(at(175, 25)[1], 250); // the sprite's yellow
    EXPECT_GT(at(25, 75)[0], 250);  // the new glyph, drawn white
    engine.provide<UiDrawList>(nullptr);
}

} // namespace
} // namespace peel

#include "engine/physics/collision.h"
#include "engine/physics/sphere_collider.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/procedural_mesh.h"
#include "game/scraper/grass_camera_control.h"

namespace peel {
namespace {

// The camera way of keeping a bend map: a camera under the patch looks down
// at the touch markers and draws them into the map, u along the patch's x
// and v along its z, as the grass reads it.
TEST_F(GlDevice, GrassCamerasDrawTouchMarkersWhereTheObjectsAre) {
    ASSERT_TRUE(ok);
    Scene& s = engine.scene();
    const int markerLayer = 8;
    GameObject& patch = s.createObject("Patch");
    patch.transform().setPosition({10, 0, 20});
    GameObject& grass = s.createObject("Grass", &patch.transform());
    grass.addComponent<MeshRenderer>().mesh = procedural::grass();
    GameObject& eye = s.createObject("MapCamera", &patch.transform());
    eye.transform().setLocalPosition({0, 5, 0});
    eye.transform().setLocalEulerAngles({90, 0, 0}); // looking down, image up along +z
    auto& cam = eye.addComponent<Camera>();
    cam.orthographic = true;
    cam.orthographicSize = 2; // the 4 x 4 patch
    cam.clearFlags = CameraClearFlags::SolidColor;
    cam.backgroundColor = Color(0, 0, 0, 1);
    cam.cullingMask = 1 << markerLayer;
    cam.setEnabled(false);
    GameObject& marker = s.createObject("Marker");
    marker.setLayer(markerLayer);
    marker.transform().setLocalScale(Vec3(0.5f));
    auto& mr = marker.addComponent<MeshRenderer>();
    mr.mesh = procedural::sphere();
    auto red = std::make_shared<Material>(Shader::find("shaders/unlit"));
    red->setColor({1, 0, 0, 1});
    mr.setSharedMaterial(red);
    marker.setActive(false); // a template
    auto& control = patch.addComponent<GrassCameraControl>();
    control.CollisionObject = Ref<GameObject>(marker);
    engine.step(1.0f / 60);

    GameObject& ball = s.createObject("Ball");
    ball.transform().setPosition({11, 0.3f, 19}); // patch-local (1, -1): right and near
    ball.addComponent<SphereCollider>();
    Collision touch;
    touch.collider = Ref<Collider>(ball.getComponent<Collider>());
    control.onCollisionEnter(touch);
    control.markerOf(ball)->setActive(true);
    engine.step(1.0f / 60);
    ASSERT_TRUE(control.map());
    std::vector<uint8_t> px;
    ASSERT_TRUE(device->readTexture(*control.map(), px));
    auto redAt = [&](float u, float v) {
        int x = int(u * 127), y = int(v * 127);
        return px[(size_t(y) * 128 + size_t(x)) * 4] / 255.0f;
    };
    EXPECT_GT(redAt(0.75f, 0.25f), 0.9f); // (1, -1) on a 4 x 4 patch
    EXPECT_LT(redAt(0.25f, 0.75f), 0.1f);
    EXPECT_LT(redAt(0.25f, 0.25f), 0.1f);
    EXPECT_LT(redAt(0.75f, 0.75f), 0.1f);
}

// Quads side by side along x, each its own four vertices and six indices.
// A camera ten units back over black, and an object drawn in unlit red
// before it, its mesh still to be given.
MeshRenderer& redStripBeforeACamera(Engine& engine) {
    GameObject& c = engine.scene().createObject("Camera");
    c.transform().setPosition({0, 0, -10});
    auto& cam = c.addComponent<Camera>();
    cam.clearFlags = CameraClearFlags::SolidColor;
    cam.backgroundColor = Color(0, 0, 0, 1);
    auto red = std::make_shared<Material>(Shader::find("shaders/unlit"));
    red->setColor({1, 0, 0, 1});
    auto& renderer = engine.scene().createObject("Strip").addComponent<MeshRenderer>();
    renderer.setSharedMaterial(red);
    return renderer;
}

struct Quads {
    std::vector<Vec3> vertices, normals;
    std::vector<uint32_t> indices;
    void add(float x0, float x1) {
        const uint32_t v = uint32_t(vertices.size());
        vertices.insert(vertices.end(), {{x0, -0.5f, 0}, {x0, 0.5f, 0}, {x1, 0.5f, 0}, {x1, -0.5f, 0}});
        normals.insert(normals.end(), 4, Vec3(0, 0, -1));
        indices.insert(indices.end(), {v, v + 1, v + 2, v, v + 2, v + 3});
    }
};

// A mesh that grows by appending is brought up to date on the device by
// sending what it gained, and is drawn exactly as the same mesh sent whole;
// its placement moves it like a transform would.
TEST_F(GlDevice, AGrowingMeshSendsWhatItGainedAndDrawsLikeOneSentWhole) {
    ASSERT_TRUE(ok);
    auto* gl = dynamic_cast<GlRenderDevice*>(device);
    ASSERT_TRUE(gl);
    MeshRenderer& renderer = redStripBeforeACamera(engine);

    Quads q;
    for (float x : {-4.5f, -3.5f, -2.5f})
        q.add(x, x + 0.8f);
    auto growing = std::make_shared<Mesh>();
    growing->dynamic = true;
    growing->setVertices(std::span<const Vec3>(q.vertices));
    growing->setTriangles(std::span<const uint32_t>(q.indices), 0, false);
    growing->setNormals(std::span<const Vec3>(q.normals));
    renderer.mesh = growing;
    engine.step(1.0f / 60);

    const size_t had = q.vertices.size(), hadIndices = q.indices.size();
    q.add(-1, 1);
    const uint64_t before = gl->meshBytesUploaded();
    growing->setVertices(had, std::span<const Vec3>(q.vertices).subspan(had));
    growing->appendTriangles(std::span<const uint32_t>(q.indices).subspan(hadIndices));
    growing->setNormals(had, std::span<const Vec3>(q.normals).subspan(had));
    growing->setPlacement(glm::translate(Mat4(1), Vec3(0, 2, 0)));
    engine.step(1.0f / 60);
    EXPECT_EQ(gl->meshBytesUploaded() - before, 4 * sizeof(Vec3) * 2 + 6 * sizeof(uint16_t));
    int w = 0, h = 0;
    std::vector<uint8_t> grown, whole;
    ASSERT_TRUE(device->readScreen(w, h, grown));

    auto fresh = std::make_shared<Mesh>();
    fresh->setVertices(std::span<const Vec3>(q.vertices));
    fresh->setTriangles(std::span<const uint32_t>(q.indices), 0, false);
    fresh->setNormals(std::span<const Vec3>(q.normals));
    fresh->setPlacement(growing->placement());
    renderer.mesh = fresh;
    engine.step(1.0f / 60);
    ASSERT_TRUE(device->readScreen(w, h, whole));
    EXPECT_TRUE(grown == whole);
    // The new quad is drawn, two units up: above the middle of the screen, not at it.
    auto redAt = [&](int x, int y) { return grown[(size_t(y) * size_t(w) + size_t(x)) * 4] > 200; };
    EXPECT_FALSE(redAt(w / 2, h / 2));
    int y = h / 2;
    while (y < h && !redAt(w / 2, y))
        ++y;
    EXPECT_LT(y, h);
}

} // namespace
} // namespace peel

namespace peel {
namespace {

// A context the browser took away and gave back: nothing is drawn while it is
// gone, and the next frame makes every mesh, texture and program again and
// draws what it drew before.
TEST_F(GlDevice, ARestoredContextMakesEverythingAgainAndDrawsTheSameFrame) {
    ASSERT_TRUE(ok);
    auto* gl = dynamic_cast<GlRenderDevice*>(device);
    ASSERT_TRUE(gl);
    MeshRenderer& renderer = redStripBeforeACamera(engine);
    Quads q;
    q.add(-3, -1);
    auto mesh = std::make_shared<Mesh>();
    mesh->setVertices(std::span<const Vec3>(q.vertices));
    mesh->setTriangles(std::span<const uint32_t>(q.indices), 0, false);
    mesh->setNormals(std::span<const Vec3>(q.normals));
    renderer.mesh = mesh;
    UiDrawList ui;
    ui.screenSize = {200, 100};
    auto image = std::make_shared<UiImage>(); // as the font atlas is: coverage, drawn in place
    image->width = 1;
    image->height = 1;
    image->channels = 1;
    image->emptyButItsChanges = true;
    image->pixels = {255};
    image->changed({0, 0, 1, 1});
    ui.quads.push_back({{150, 0}, {200, 50}, {0, 0}, {1, 1}, Color(0, 1, 0, 1), image});
    engine.provide<UiDrawList>(&ui);

    int w = 0, h = 0;
    std::vector<uint8_t> before, after, none;
    engine.step(1.0f / 60);
    ASSERT_TRUE(device->readScreen(w, h, before));
    const uint64_t sent = gl->meshBytesUploaded();

    gl->contextLost();
    EXPECT_TRUE(device->lost());
    engine.step(1.0f / 60);
    EXPECT_FALSE(device->readScreen(w, h, none)) << "nothing is drawn without a context";
    EXPECT_EQ(gl->meshBytesUploaded(), sent);

    gl->contextRestored();
    EXPECT_FALSE(device->lost());
    engine.step(1.0f / 60);
    ASSERT_TRUE(device->readScreen(w, h, after));
    EXPECT_GE(gl->meshBytesUploaded() - sent, sent) << "the meshes were sent again";
    EXPECT_TRUE(before == after) << "the restored frame is the one before";
    auto at = [&](int x, int y) { return &after[(size_t(y) * size_t(w) + size_t(x)) * 4]; };
    EXPECT_GT(at(175, 25)[1], 200) << "the UI image is uploaded again";
    engine.provide<UiDrawList>(nullptr);
}

} // namespace
} // namespace peel
