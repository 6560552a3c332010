// Two engines in one process, as tests and tools make them: each with its
// own scene of a camera, a renderer and a canvas. Each finds its own and
// never the other's, and what happens in one leaves the other alone.
#include <gtest/gtest.h>

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/physics/physics_world.h"
#include "engine/render/camera.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/particle_collision_world.h"
#include "engine/services/camera_shake.h"
#include "engine/ui/canvas.h"
#include "support/harness.h"

namespace peel {
namespace {

struct World {
    Camera* camera = nullptr;
    Renderer* renderer = nullptr;
    Canvas* canvas = nullptr;
};

World populate(test::Harness& h) {
    World w;
    GameObject& camera = h.scene().createObject("Main Camera");
    camera.setTag("MainCamera");
    w.camera = &camera.addComponent<Camera>();
    w.renderer = &h.scene().createObject("Thing").addComponent<MeshRenderer>();
    w.canvas = &h.scene().createObject("Canvas").addComponent<Canvas>();
    return w;
}

std::vector<Canvas*> canvasesOf(const Scene& scene) {
    std::vector<Canvas*> out;
    Canvas::enabledCanvases(scene, out);
    return out;
}

TEST(TwoEngines, EachFindsItsOwnSceneAndNeverTheOthers) {
    test::Harness a, b;
    const World inA = populate(a), inB = populate(b);

    for (auto [h, own] : {std::pair{&a, inA}, std::pair{&b, inB}}) {
        EXPECT_EQ(Camera::all(h->scene()), std::vector<Camera*>{own.camera});
        EXPECT_EQ(Camera::main(h->scene()), own.camera);
        EXPECT_EQ(Renderer::all(h->scene()), std::vector<Renderer*>{own.renderer});
        EXPECT_EQ(canvasesOf(h->scene()), std::vector<Canvas*>{own.canvas});
        // The shake of each engine moves that engine's main camera.
        auto& shake = h->engine().addStage(std::make_unique<CameraShake>());
        EXPECT_EQ(shake.camera(h->engine()), &own.camera->transform());
    }

    // Switched off in one, gone from that one's lists only.
    inA.camera->setEnabled(false);
    inA.canvas->setEnabled(false);
    EXPECT_TRUE(Camera::all(a.scene()).empty());
    EXPECT_TRUE(canvasesOf(a.scene()).empty());
    EXPECT_EQ(Camera::all(b.scene()), std::vector<Camera*>{inB.camera});
    EXPECT_EQ(canvasesOf(b.scene()), std::vector<Canvas*>{inB.canvas});

    // Each keeps its own clock, and only the engine with physics gives its
    // particles something to hit.
    a.step(3);
    b.step(1);
    EXPECT_EQ(a.time().frameCount, 3u);
    EXPECT_EQ(b.time().frameCount, 1u);
    installPhysics(a.engine());
    EXPECT_NE(a.engine().find<ParticleCollisionWorld>(), nullptr);
    EXPECT_EQ(b.engine().find<ParticleCollisionWorld>(), nullptr);
}

TEST(TwoEngines, OneGoingAwayLeavesTheOtherWhole) {
    test::Harness b;
    World inB;
    {
        test::Harness a;
        populate(a);
        inB = populate(b);
        a.step();
    }
    b.step();
    EXPECT_EQ(Camera::all(b.scene()), std::vector<Camera*>{inB.camera});
    EXPECT_EQ(Renderer::all(b.scene()), std::vector<Renderer*>{inB.renderer});
    EXPECT_EQ(canvasesOf(b.scene()), std::vector<Canvas*>{inB.canvas});
}

} // namespace
} // namespace peel
