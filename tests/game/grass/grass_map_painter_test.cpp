// The bend map painter, on the null video device: which blits a frame asks
// for, with which stamp positions, for which touching objects.
#include <gtest/gtest.h>

#include <algorithm>

#include "engine/core/game_object.h"
#include "engine/physics/collision.h"
#include "engine/physics/sphere_collider.h"
#include "engine/reflect/type_registry.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/render_device.h"
#include "engine/render/video.h"
#include "game/scraper/grass_map_painter.h"
#include "support/harness.h"

namespace peel {
namespace {

// Drives a grass patch's painter through a headless engine and checks it by the blits the null
// device records. SetUp builds the patch, its renderer and the painter but runs no frame, so a
// test steps the harness once before it relies on the map. Collisions are not simulated: tests
// hand enter and exit calls straight to the painter, then step a frame and read what was blitted.
// The recorded list keeps growing across frames, so the helpers clear it before the frame they
// measure.
class GrassMapPainterTest : public ::testing::Test {
protected:
    void SetUp() override {
        installVideo(h.engine(), {.headless = true});
        device = h.engine().find<NullRenderDevice>();
        device->recordBlits = true;
        relax = std::make_shared<Material>();
        relax->name = "relax";
        bend = std::make_shared<Material>();
        bend->name = "bend";
        grassMaterial = std::make_shared<Material>();
        grassMaterial->name = "grass";
        // The patch is moved off the origin and turned 90 degrees about y, so a painter that
        // confused world and local space would give wrong stamp positions.
        patch = &h.scene().createObject("Patch");
        patch->transform().setPosition({10, 2, -4});
        patch->transform().setEulerAngles({0, 90, 0});
        grass = &patch->addComponent<MeshRenderer>();
        grass->setSharedMaterial(grassMaterial);
        // The painter comes after the renderer because addPainter stores the renderer's id. The
        // size {8, 4} differs per axis, so swapped axes show up in the expected numbers.
        painter = &addPainter(*patch, {8, 4});
    }

    // Sets the fields through reflection by name, since they are not public. A renamed field
    // breaks this helper as well as the lookup test at the end.
    GrassMapPainter& addPainter(GameObject& go, Vec2 meshScale) {
        auto& p = go.addComponent<GrassMapPainter>();
        const TypeInfo& t = *p.type();
        t.findField("MeshScale")->set(&static_cast<Object&>(p), Value(meshScale));
        t.findField("MapMaterial")
            ->set(&static_cast<Object&>(p), Value(std::static_pointer_cast<Asset>(relax)));
        t.findField("BendMaterial")
            ->set(&static_cast<Object&>(p), Value(std::static_pointer_cast<Asset>(bend)));
        t.findField("GrassRenderer")->set(&static_cast<Object&>(p), Value(grass->id()));
        return p;
    }

    // A touching object with a collider, placed at a point given in the patch's local frame.
    GameObject& toucher(const char* name, Vec3 local) {
        // The collider must be there before touch() is called on the object, as touch() looks it
        // up to fill the collision.
        GameObject& go = h.scene().createObject(name);
        go.transform().setPosition(patch->transform().transformPoint(local));
        go.addComponent<SphereCollider>();
        return go;
    }
    // Fills in the collider alone; the other members of the collision keep their defaults.
    static Collision touch(GameObject& other) {
        Collision c;
        c.collider = Ref<Collider>(other.getComponent<Collider>());
        return c;
    }

    // The stamp positions of the blits of the last frame, after its relax pass.
    std::vector<Vec4> stampsOfFrame() {
        device->blits.clear();
        h.step();
        std::vector<Vec4> out;
        EXPECT_FALSE(device->blits.empty());
        // EXPECT_FALSE records a failure but carries on, so this return keeps blits[0] from being
        // read on an empty list. ASSERT macros cannot be used here because the function returns a
        // value.
        if (device->blits.empty()) return out;
        EXPECT_EQ(device->blits[0].material.name, "relax");
        for (size_t i = 1; i < device->blits.size(); ++i) {
            EXPECT_EQ(device->blits[i].material.name, "bend");
            out.push_back(device->blits[i].material.getVector("_BendPos"));
        }
        return out;
    }

    // Declared first, so it is destroyed last. The raw pointers below point at things the engine
    // and scene hold, and are valid only while it lives.
    test::Harness h;
    NullRenderDevice* device = nullptr;
    std::shared_ptr<Material> relax, bend, grassMaterial;
    GameObject* patch = nullptr;
    MeshRenderer* grass = nullptr;
    GrassMapPainter* painter = nullptr;
};

TEST_F(GrassMapPainterTest, StartMakesTheMapAndHandsItToTheGrassInstanceOnly) {
    h.step();
    auto map = painter->map();
    ASSERT_TRUE(map);
    EXPECT_EQ(map->width(), 128);
    EXPECT_EQ(map->height(), 128);
    EXPECT_EQ(map->depth(), 16);
    EXPECT_EQ(map->format(), RenderTextureFormat::ARGB32);
    EXPECT_TRUE(map->isCreated());
    // material() gives this renderer its own copy, while grassMaterial is the shared one. The map
    // must land on the copy alone, or other renderers with the same material would show this
    // patch's bends.
    EXPECT_EQ(grass->material()->getTexture("_MainTex"), map);
    EXPECT_EQ(grass->material()->name, "grass (Instance)");
    EXPECT_EQ(grassMaterial->getTexture("_MainTex"), nullptr);
    // Every blit reads and writes the map itself.
    for (auto& b : device->blits) {
        EXPECT_EQ(b.source, map.get());
        EXPECT_EQ(b.target, map.get());
    }
}

// The relax pass runs while the map can change: something touches it, or a
// pressed map is in view. A flat map, or a pressed one no camera draws, is
// left as it is.
TEST_F(GrassMapPainterTest, RelaxesWhileTouchedOrWhileAPressedMapIsSeen) {
    // Runs exactly one frame and counts its relax blits, so the calls below depend on their order:
    // each one moves the painter on by a frame.
    auto relaxesNextFrame = [&] {
        device->blits.clear();
        h.step();
        return std::count_if(device->blits.begin(), device->blits.end(),
                             [](const NullRenderDevice::Blit& b) { return b.material.name == "relax"; });
    };
    // Marks the renderer as drawn in the current frame, which counts for the next step only. That
    // is why the last check expects 0 with no further mark.
    auto drawnNow = [&] { grass->markDrawn(h.engine().time().frameCount); };
    h.step();
    EXPECT_EQ(relaxesNextFrame(), 0) << "flat, out of view";
    drawnNow();
    EXPECT_EQ(relaxesNextFrame(), 0) << "flat, in view";
    GameObject& a = toucher("A", {0, 0, 0});
    painter->onCollisionEnter(touch(a));
    EXPECT_EQ(relaxesNextFrame(), 1) << "touched, out of view";
    painter->onCollisionExit(touch(a));
    EXPECT_EQ(relaxesNextFrame(), 0) << "pressed, out of view";
    drawnNow();
    EXPECT_EQ(relaxesNextFrame(), 1) << "pressed, in view";
    EXPECT_EQ(relaxesNextFrame(), 0) << "pressed, out of view again";
}

TEST_F(GrassMapPainterTest, StampPositionIsInUnitsOfThePatchSizeWhateverTheHeight) {
    struct Case {
        Vec3 local;
        Vec2 expected;
    };
    // Local x is divided by 8 and local z by 4, and y is ignored: {-2, -1, 1} gives -2/8 = -0.25
    // and 1/4 = 0.25.
    const Case cases[] = {
        {{0, 0, 0}, {0, 0}},
        {{4, 3, 2}, {0.5f, 0.5f}}, // half the patch along x (8) and z (4), well above it
        {{-2, -1, 1}, {-0.25f, 0.25f}},
        {{8, 0, -4}, {1, -1}}, // outside the patch: still mapped, the shader clamps
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "local " << c.local.x << ", " << c.local.y << ", " << c.local.z);
        Vec2 p = painter->bendPosition(patch->transform().transformPoint(c.local));
        EXPECT_NEAR(p.x, c.expected.x, 1e-4f);
        EXPECT_NEAR(p.y, c.expected.y, 1e-4f);
    }
}

TEST_F(GrassMapPainterTest, OneStampPerTouchingObjectInEntryOrder) {
    GameObject& a = toucher("A", {4, 1, 2});
    GameObject& b = toucher("B", {-2, 0, 0});
    h.step();
    painter->onCollisionEnter(touch(a));
    painter->onCollisionEnter(touch(b));
    painter->onCollisionEnter(touch(a)); // entering again changes nothing
    // A entered first and keeps its place despite the repeated enter, so stamps[0] is A at 4/8 =
    // 0.5 and stamps[1] is B at -2/8 = -0.25.
    auto stamps = stampsOfFrame();
    ASSERT_EQ(stamps.size(), 2u);
    EXPECT_NEAR(stamps[0].x, 0.5f, 1e-4f);
    EXPECT_NEAR(stamps[0].y, 0.5f, 1e-4f);
    EXPECT_EQ(stamps[0].z, 0);
    EXPECT_EQ(stamps[0].w, 0);
    EXPECT_NEAR(stamps[1].x, -0.25f, 1e-4f);
    // The stamp follows the object as it moves.
    a.transform().setPosition(patch->transform().transformPoint({0, 0, 0}));
    stamps = stampsOfFrame();
    ASSERT_EQ(stamps.size(), 2u);
    EXPECT_NEAR(stamps[0].x, 0, 1e-4f);
    // Leaving stops its stamps; leaving twice is harmless.
    painter->onCollisionExit(touch(a));
    painter->onCollisionExit(touch(a));
    stamps = stampsOfFrame();
    ASSERT_EQ(stamps.size(), 1u);
    EXPECT_NEAR(stamps[0].x, -0.25f, 1e-4f);
}

TEST_F(GrassMapPainterTest, AnObjectDestroyedWhileTouchingIsDroppedNotRead) {
    GameObject& a = toucher("A", {4, 0, 2});
    GameObject& b = toucher("B", {-2, 0, 0});
    h.step();
    painter->onCollisionEnter(touch(a));
    painter->onCollisionEnter(touch(b));
    // No exit call is made for A, so the painter has to notice by itself that the object is gone.
    // The reference a dangles from here on and must not be used again.
    h.scene().destroyImmediate(a);
    auto stamps = stampsOfFrame();
    ASSERT_EQ(stamps.size(), 1u);
    EXPECT_NEAR(stamps[0].x, -0.25f, 1e-4f);
    // The dead entry must leave the list itself, not merely be skipped when stamping.
    EXPECT_EQ(painter->touching().size(), 1u);
    EXPECT_EQ(h.log().count(LogLevel::Error), 0);
}

TEST_F(GrassMapPainterTest, SceneFileSetsThePrivateInspectorFields) {
    const TypeInfo& t = *painter->type();
    for (const char* name : {"MeshScale", "MapMaterial", "BendMaterial", "GrassRenderer"}) {
        const FieldInfo* f = t.findField(name);
        ASSERT_NE(f, nullptr) << name;
        EXPECT_FALSE(f->isPublic) << name;
    }
}

} // namespace
} // namespace peel
