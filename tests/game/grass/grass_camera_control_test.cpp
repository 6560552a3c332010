// The camera-driven bend map: child cameras and renderers get the map, and
// each touching object gets one marker that follows it.
#include <gtest/gtest.h>

#include "engine/core/game_object.h"
#include "engine/physics/collision.h"
#include "engine/physics/sphere_collider.h"
#include "engine/render/camera.h"
#include "engine/render/mesh_renderer.h"
#include "game/scraper/grass_camera_control.h"
#include "support/harness.h"

namespace peel {
namespace {

// Builds Patch with a child Grass, and MapCamera below Grass, so the camera is found only by a
// search deeper than direct children. Marker stands outside this tree as the object to copy.
class GrassCameraControlTest : public ::testing::Test {
protected:
    void SetUp() override {
        patch = &h.scene().createObject("Patch");
        // Turned so that a marker taking the patch's rotation can be told from one left unrotated.
        patch->transform().setEulerAngles({0, 45, 0});
        ownRenderer = &patch->addComponent<MeshRenderer>();
        GameObject& grassChild = h.scene().createObject("Grass", &patch->transform());
        childRenderer = &grassChild.addComponent<MeshRenderer>();
        GameObject& camChild = h.scene().createObject("MapCamera", &grassChild.transform());
        childCamera = &camChild.addComponent<Camera>();
        // Starts disabled, so a camera found enabled later was enabled by the control.
        childCamera->setEnabled(false);
        templ = &h.scene().createObject("Marker");
        templ->addComponent<MeshRenderer>();
        control = &patch->addComponent<GrassCameraControl>();
        // Set before the first step, so the control has its template by the time it first runs.
        control->CollisionObject = Ref<GameObject>(templ);
    }
    // The collider is what touch() hands over, so an object without one could not be passed to it.
    GameObject& toucher(const char* name, Vec3 at) {
        GameObject& go = h.scene().createObject(name);
        go.transform().setPosition(at);
        go.addComponent<SphereCollider>();
        return go;
    }
    // The tests call the collision callbacks by hand with only the collider filled in. Code under
    // test that reads another member of Collision sees its default.
    static Collision touch(GameObject& other) {
        Collision c;
        c.collider = Ref<Collider>(other.getComponent<Collider>());
        return c;
    }

    test::Harness h;
    GameObject* patch = nullptr;
    GameObject* templ = nullptr;
    MeshRenderer* ownRenderer = nullptr;
    MeshRenderer* childRenderer = nullptr;
    Camera* childCamera = nullptr;
    GrassCameraControl* control = nullptr;
};

TEST_F(GrassCameraControlTest, ChildCamerasAreEnabledAndRenderTheMapThatChildRenderersRead) {
    // The map is read only after a frame, which gives the control its chance to create it.
    h.step();
    auto map = control->map();
    ASSERT_TRUE(map);
    EXPECT_EQ(map->width(), 128);
    EXPECT_EQ(map->depth(), 16);
    EXPECT_TRUE(childCamera->enabled());
    EXPECT_EQ(childCamera->targetTexture, map);
    EXPECT_EQ(childRenderer->material()->getTexture("_MainTex"), map);
    // The own object's renderer is not one of the children.
    EXPECT_FALSE(ownRenderer->isInstance(0));
}

TEST_F(GrassCameraControlTest, OneMarkerPerTouchingObjectFollowingIt) {
    h.step();
    GameObject& ball = toucher("Ball", {1, 2, 3});
    control->onCollisionEnter(touch(ball));
    // A repeated enter for the same object must not add a second marker, so the count stays at 1.
    control->onCollisionEnter(touch(ball));
    EXPECT_EQ(control->touchingCount(), 1u);
    GameObject* marker = control->markerOf(ball);
    ASSERT_NE(marker, nullptr);
    // The marker has to be a copy. If the template itself were used, the next touching object
    // would have nothing of its own to show.
    EXPECT_NE(marker, templ);
    EXPECT_TRUE(math::approximately(marker->transform().position(), Vec3(1, 2, 3)));
    EXPECT_TRUE(math::approximately(marker->transform().rotation(), patch->transform().rotation()));
    ball.transform().setPosition({-2, 0, 5});
    h.step();
    EXPECT_TRUE(math::approximately(marker->transform().position(), Vec3(-2, 0, 5)));
    // A Ref can be tested after its object is gone, which the raw pointer cannot.
    Ref<GameObject> markerRef(marker);
    control->onCollisionExit(touch(ball));
    h.step();
    EXPECT_FALSE(markerRef);
    EXPECT_EQ(control->touchingCount(), 0u);
}

TEST_F(GrassCameraControlTest, MarkerOfAnObjectDestroyedWhileTouchingGoesToo) {
    h.step();
    GameObject& ball = toucher("Ball", {1, 0, 0});
    control->onCollisionEnter(touch(ball));
    // Taken while the ball still exists, because markerOf needs the ball to look the marker up.
    Ref<GameObject> marker(control->markerOf(ball));
    // No exit callback is sent, so the control has to notice by itself that the object is gone.
    h.scene().destroyImmediate(ball);
    // Two frames are allowed here, one more than after an ordinary exit.
    h.step(2);
    EXPECT_FALSE(marker);
    EXPECT_EQ(control->touchingCount(), 0u);
}

} // namespace
} // namespace peel
