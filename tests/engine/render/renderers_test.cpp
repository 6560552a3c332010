// Renderers on the null device: what they build for drawing, how they run,
// and what the render stage would submit.
#include <gtest/gtest.h>

#include <cstdlib>

#include "engine/core/game_object.h"
#include "engine/physics/box_collider.h"
#include "engine/physics/physics_world.h"
#include "engine/render/camera.h"
#include "engine/render/line_renderer.h"
#include "engine/render/lod_group.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/particle_system.h"
#include "engine/render/procedural_mesh.h"
#include "engine/render/render_stage.h"
#include "engine/render/trail_renderer.h"
#include "engine/render/video.h"
#include "support/harness.h"

namespace peel {
namespace {

// Each point gives a pair of vertices and each segment two triangles: three points make 6 vertices
// and 2 x 6 = 12 indices, and closing the loop adds a third segment for 18.
TEST(LineRenderer, BuildsTwoVerticesPerPointWithWidthAndColourAlongTheLine) {
    test::Harness h;
    auto& line = h.scene().createObject("Line").addComponent<LineRenderer>();
    line.positions = {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}};
    line.startWidth = 0.2f;
    line.endWidth = 0.6f;
    line.startColor = Color(1, 0, 0, 1);
    line.endColor = Color(0, 0, 1, 1);
    line.prepare();
    const Mesh* m = line.source().mesh;
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->vertexCount(), 6);
    EXPECT_EQ(m->getTriangles(0).size(), 12u);
    // Vertices come in pairs, so index 2 is the first vertex of the middle point. Halfway along,
    // the width carried in the tangent's w is 0.2 + (0.6 - 0.2) / 2 = 0.4, and the colour is mixed
    // in the same proportion.
    EXPECT_NEAR(m->tangents()[2].w, 0.4f, 1e-5f); // width halfway
    EXPECT_EQ(m->colors()[2], Color(0.5f, 0, 0.5f, 1));
    line.loop = true;
    line.prepare();
    EXPECT_EQ(line.source().mesh->getTriangles(0).size(), 18u); // the closing segment
    // One point spans no segment, even with loop still set. The mesh must then come out empty
    // instead of keeping the vertices built before.
    line.setPositionCount(1);
    line.prepare();
    EXPECT_EQ(line.source().mesh->vertexCount(), 0);
}

// The harness steps 0.1 s at a time, so the trail's 0.5 s lifetime is five steps. Points depend on
// movement while emitting, and they age whether or not the object moves.
TEST(TrailRenderer, RecordsPointsOnlyWhileEmittingAndForgetsThemAfterItsTime) {
    test::Harness h(0.1f);
    GameObject& go = h.scene().createObject("Blade");
    auto& trail = go.addComponent<TrailRenderer>();
    trail.time = 0.5f;
    trail.emitting = false;
    for (int i = 0; i < 3; ++i) {
        go.transform().translate({1, 0, 0});
        h.step();
    }
    EXPECT_EQ(trail.positionCount(), 0);
    trail.setEmitting(true);
    for (int i = 0; i < 3; ++i) {
        go.transform().translate({1, 0, 0});
        h.step();
    }
    EXPECT_EQ(trail.positionCount(), 3);
    // Standing still adds nothing.
    h.step();
    EXPECT_EQ(trail.positionCount(), 3);
    trail.setEmitting(false);
    // Six steps are 0.6 s, longer than the trail's time, so even the newest point has run out
    // although emission stopped before.
    h.step(6);
    EXPECT_EQ(trail.positionCount(), 0);
}

class ParticleTest : public ::testing::Test {
protected:
    ParticleSystem& make() {
        GameObject& go = h.scene().createObject("Sparks");
        // The object stays inactive while the fields are set, so the system starts up with
        // playOnAwake already false and these rates instead of the defaults.
        go.setActive(false);
        auto& ps = go.addComponent<ParticleSystem>();
        ps.emissionRate = 10;
        ps.startLifetime = 1;
        ps.startSpeed = 2;
        ps.playOnAwake = false;
        go.setActive(true);
        return ps;
    }
    test::Harness h{0.1f};
};

TEST_F(ParticleTest, PlayEmitsAtItsRateAndStopLetsTheLastOnesDie) {
    auto& ps = make();
    h.step(5);
    EXPECT_FALSE(ps.isPlaying());
    EXPECT_EQ(ps.particleCount(), 0);
    ps.burstCount = 4;
    // The burst comes out in Play itself, so four particles are there before the first step.
    ps.Play();
    EXPECT_EQ(ps.particleCount(), 4);
    h.step(5); // 0.5 s at 10 per second
    EXPECT_EQ(ps.particleCount(), 4 + 5);
    // By now 1.5 s have passed since Play and the burst has outlived its 1 s lifetime. What
    // remains is 10 per second x 1 s = 10, give or take one particle at the edge of a step.
    h.step(10); // steady state: a second's worth alive
    EXPECT_NEAR(ps.particleCount(), 10, 1);
    ps.Stop();
    // Stop ends emission at once, but the system counts as playing until its last particle dies.
    // The 11 steps below are 1.1 s, enough for one born just before Stop.
    EXPECT_TRUE(ps.isPlaying());
    EXPECT_FALSE(ps.isEmitting());
    h.step(11);
    EXPECT_EQ(ps.particleCount(), 0);
    EXPECT_FALSE(ps.isPlaying());
}

TEST_F(ParticleTest, ParticlesMoveAlongTheConeAndFallWithGravity) {
    auto& ps = make();
    // With no cone angle and no radius, the particle starts at the emitter and flies straight
    // forward, so its path can be worked out: 2 units per second x 0.5 s = 1 along x. The fall is
    // checked with a loose bound.
    ps.shapeAngle = 0;
    ps.shapeRadius = 0;
    ps.gravityModifier = 1;
    ps.transform().setEulerAngles({0, 90, 0}); // forward is +x
    ps.Emit(1);
    h.step(5);
    ASSERT_EQ(ps.particleCount(), 1);
    const auto& p = ps.particles()[0];
    EXPECT_NEAR(p.position.x, 1.0f, 1e-3f);
    EXPECT_LT(p.position.y, -0.5f);
    ps.prepare();
    EXPECT_EQ(ps.source().mesh->vertexCount(), 4);
}

// A collision hook on the hit object and on the emitter, as a sensor reads them.
struct HitRecorder : Component {
    // One entry per call, so the length shows how often the hook ran as well as for whom.
    std::vector<std::string> from;
    void onParticleCollision(GameObject& other) override { from.push_back(other.name()); }
};

TEST_F(ParticleTest, CollisionsWithCollidersReachBothObjectsWithTheirEvents) {
    installPhysics(h.engine());
    GameObject& wall = h.scene().createObject("Wall");
    wall.transform().setPosition({0, 0, 3});
    wall.addComponent<BoxCollider>().size = Vec3(10, 10, 0.5f);
    auto& wallHits = wall.addComponent<HitRecorder>();
    auto& ps = make();
    auto& emitterHits = ps.gameObject().addComponent<HitRecorder>();
    ps.collision = true;
    ps.shapeAngle = 0;
    ps.shapeRadius = 0;
    ps.startSpeed = 10;
    ps.bounce = 1;
    ps.Emit(3);
    std::vector<ParticleCollisionEvent> events;
    bool sawEvents = false;
    // Particles cover 10 x 0.1 = 1 unit a step and should meet the wall in the third. The loop
    // ends at the first hit because events belong to the step that made them and must be read
    // before the next one.
    for (int i = 0; i < 5 && !sawEvents; ++i) {
        h.step();
        if (!wallHits.from.empty()) {
            sawEvents = true;
            EXPECT_EQ(ps.getCollisionEvents(wall, events), 3);
            // The wall is centred at z = 3 and 0.5 thick, so its near face lies at 3 - 0.25 =
            // 2.75, with the normal pointing back at the emitter.
            EXPECT_NEAR(events[0].intersection.z, 2.75f, 1e-3f);
            EXPECT_TRUE(math::approximately(events[0].normal, Vec3(0, 0, -1)));
            EXPECT_EQ(events[0].other.get(), &wall);
            EXPECT_EQ(events[0].colliderComponent.get(), wall.getComponent<BoxCollider>());
        }
    }
    ASSERT_TRUE(sawEvents);
    EXPECT_EQ(wallHits.from, std::vector<std::string>{"Sparks"}); // once per step, not per particle
    EXPECT_EQ(emitterHits.from, std::vector<std::string>{"Wall"});
    // They bounced back.
    EXPECT_LT(ps.particles()[0].velocity.z, 0);
    // The next step without hits has no events.
    h.step();
    EXPECT_EQ(ps.getCollisionEvents(wall, events), 0);
}

// Runs the render stage without a window and turns its draw calls back into object names, so tests
// can compare what is drawn and in which order. The camera sits at z = -10 looking along +z, which
// makes an object's depth its z plus 10.
class StageTest : public ::testing::Test {
protected:
    void SetUp() override {
        installVideo(h.engine(), {.headless = true});
        stage = h.engine().find<RenderStage>();
        GameObject& c = h.scene().createObject("Camera");
        c.setTag("MainCamera");
        c.transform().setPosition({0, 0, -10});
        camera = &c.addComponent<Camera>();
        opaque = std::make_shared<Material>(Shader::find("shaders/lit"));
        glass = std::make_shared<Material>(Shader::find("shaders/particle"));
    }
    MeshRenderer& thing(const char* name, Vec3 at, std::shared_ptr<Material> m, int layer = 0) {
        GameObject& go = h.scene().createObject(name);
        go.transform().setPosition(at);
        go.setLayer(layer);
        auto& r = go.addComponent<MeshRenderer>();
        r.mesh = procedural::cube();
        r.setSharedMaterial(std::move(m));
        return r;
    }
    std::vector<std::string> submitted() {
        std::vector<DrawCall> calls;
        // Renderers have to be prepared first, since collecting and the matching below both use
        // the mesh and model matrix they hold.
        stage->prepare(h.engine());
        stage->collect(h.engine(), *camera, 16.0f / 9.0f, calls);
        std::vector<std::string> names;
        for (auto& c : calls)
            for (Renderer* r : Renderer::all(h.scene()))
                if (r->source().mesh == c.mesh && r->source().model == c.model)
                    names.push_back(r->gameObject().name());
        return names;
    }
    test::Harness h;
    RenderStage* stage = nullptr;
    Camera* camera = nullptr;
    std::shared_ptr<Material> opaque, glass;
};

// NearGlass is created first, so the expected order must come from sorting: the opaque wall, then
// glass at depth 30 before glass at depth 11. Hidden stands in plain view and is dropped by its
// layer bit alone.
TEST_F(StageTest, OpaqueFirstThenTransparentFarToNearAndHiddenLayersLeftOut) {
    thing("NearGlass", {0, 0, 1}, glass);
    thing("Wall", {0, 0, 5}, opaque);
    thing("FarGlass", {0, 0, 20}, glass);
    thing("Hidden", {0, 0, 3}, opaque, 8);
    thing("Behind", {0, 0, -20}, opaque);
    thing("FarOff", {0, 0, 2000}, opaque); // beyond the far plane
    thing("Aside", {40, 0, 5}, opaque);
    camera->cullingMask = ~(1 << 8);
    EXPECT_EQ(submitted(), (std::vector<std::string>{"Wall", "FarGlass", "NearGlass"}));
    EXPECT_EQ(Camera::main(camera->scene()), camera);
}

TEST_F(StageTest, LevelOfDetailDrawsOneLevelBySizeOnScreen) {
    GameObject& tree = h.scene().createObject("Tree");
    auto& lod = tree.addComponent<LODGroup>();
    auto& high = thing("High", {0, 0, 0}, opaque);
    auto& low = thing("Low", {0, 0, 0}, opaque);
    high.transform().setParent(&tree.transform(), false);
    low.transform().setParent(&tree.transform(), false);
    lod.size = 2;
    // Each level holds down to its screen size. At distance 3 the tree is above 0.3, at 10 it lies
    // between 0.05 and 0.3, and at 100 it is below the last level, so nothing is drawn.
    lod.lods = {LOD{0.3f, 0, {Ref<Renderer>(&high)}}, LOD{0.05f, 0, {Ref<Renderer>(&low)}}};
    struct Case {
        float distance;
        std::vector<std::string> drawn;
    };
    const Case cases[] = {{3, {"High"}}, {10, {"Low"}}, {100, {}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.distance);
        camera->transform().setPosition({0, 0, -c.distance});
        EXPECT_EQ(submitted(), c.drawn);
    }
}

TEST(Video, NoDisplayFallsBackToTheNullDeviceWithAReason) {
    test::Harness h;
    const char* old = std::getenv("SDL_VIDEODRIVER");
    // The value is copied because setenv may invalidate the pointer getenv returned. Afterwards
    // the variable is put back, or unset if it was absent, so later tests in this process see the
    // same environment.
    std::string saved = old ? old : "";
    setenv("SDL_VIDEODRIVER", "no-such-driver", 1);
    EXPECT_FALSE(installVideo(h.engine(), {.headless = false}));
    if (old)
        setenv("SDL_VIDEODRIVER", saved.c_str(), 1);
    else
        unsetenv("SDL_VIDEODRIVER");
    EXPECT_TRUE(h.log().contains(LogLevel::Error, "Video: cannot"));
    EXPECT_TRUE(h.engine().headless());
    ASSERT_NE(h.engine().find<RenderDevice>(), nullptr);
    EXPECT_TRUE(h.engine().find<RenderDevice>()->isNull());
    h.step(2); // runs on as a headless engine
}

TEST(Video, HeadlessHasNoScreenToCapture) {
    test::Harness h;
    EXPECT_TRUE(installVideo(h.engine(), {.headless = true}));
    EXPECT_TRUE(h.engine().headless());
    // The request is refused with an error straight away, so stepping past the third frame must
    // leave no screenshot pending.
    requestScreenshot(h.engine(), "/tmp/never.png", 3);
    EXPECT_TRUE(h.log().contains(LogLevel::Error, "needs a window"));
    h.step(3);
    EXPECT_FALSE(h.engine().find<RenderStage>()->screenshotPending());
}

} // namespace
} // namespace peel
