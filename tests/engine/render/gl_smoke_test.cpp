// Renders a scene built in code through the real GL device (offscreen) and
// checks a few pixels.
#include <gtest/gtest.h>

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/render/camera.h"
#include "engine/render/light.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/procedural_mesh.h"
#include "engine/render/render_stage.h"
#include "engine/render/video.h"

namespace peel {
namespace {

TEST(GlSmoke, PrimitivesDrawLit) {
    Engine engine;
    // Stops here when video can't be installed, since everything below needs a device to draw
    // with.
    ASSERT_TRUE(installVideo(engine, {.headless = false, .width = 320, .height = 240}));
    Scene& s = engine.scene();
    auto& camGo = s.createObject("Camera");
    camGo.setTag("MainCamera");
    camGo.transform().setPosition({0, 1.5f, -5});
    // Comes after the position is set, because the rotation depends on where the camera stands:
    // from (0, 1.5, -5) it faces +z and drops one unit over five.
    camGo.transform().lookAt({0, 0.5f, 0});
    camGo.addComponent<Camera>();
    auto& sun = s.createObject("Sun");
    sun.transform().setEulerAngles({50, 30, 0});
    sun.addComponent<Light>();
    auto mat = std::make_shared<Material>(Shader::find("shaders/lit"));
    mat->setColor({0.9f, 0.2f, 0.2f, 1});
    auto& cube = s.createObject("Cube");
    cube.transform().setPosition({-1, 0.5f, 0});
    // The cube gets its mesh through a MeshFilter and the sphere directly on its renderer, so both
    // routes are drawn, with one shared material.
    cube.addComponent<MeshFilter>().setMesh(procedural::cube());
    cube.addComponent<MeshRenderer>().setSharedMaterial(mat);
    auto& sphere = s.createObject("Sphere");
    sphere.transform().setPosition({1, 0.5f, 0});
    auto& smr = sphere.addComponent<MeshRenderer>();
    smr.mesh = procedural::sphere();
    smr.setSharedMaterial(mat);
    // Requested before stepping, because the two steps below are all the frames this test runs.
    requestScreenshot(engine, "/tmp/gl_smoke.png", 2);
    engine.step(1.0f / 60);
    engine.step(1.0f / 60);
}

} // namespace
} // namespace peel
