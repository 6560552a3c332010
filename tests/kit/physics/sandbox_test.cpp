#include "engine/scene/scene_file.h"
#include "kit/behaviours/collision_material_controller.h"
#include "kit/behaviours/object_health_controller.h"
#include "kit/behaviours/object_raycast_physics.h"
#include "kit/behaviours/object_trigger_physics.h"
#include "kit_physics_fixture.h"
#include "support/scratch_folder.h"

namespace peel::test {
namespace {

// The physics sandbox scene, played headless: each sensor kind drives the
// responder the scene wires to it.
class Sandbox : public KitPhysicsTest {
protected:
    void SetUp() override {
        h.log().clear();
        auto result = loadSceneFile(h.scene(), PEELRUN_SOURCE_ASSETS "/scenes/physics-sandbox.json");
        for (auto& e : result.errors)
            ADD_FAILURE() << e;
        ASSERT_TRUE(result.ok());
    }
    GameObject& object(const char* name) {
        GameObject* go = h.scene().find(name);
        if (!go) throw std::runtime_error(std::string("no object ") + name);
        return *go;
    }
};

TEST_F(Sandbox, EverySensorFeedsItsResponder) {
    GameObject& victim = object("Victim");
    auto* victimHealth = victim.getComponent<ObjectHealthController>();
    GameObject& lamp = object("Victim/Victim Lamp");
    auto* bouncer = object("Bouncer").getComponent<Rigidbody>();
    auto* targetHealth = object("Sprinkler Target").getComponent<ObjectHealthController>();
    GameObject& passenger = object("Passenger");
    GameObject& platform = object("Snap Platform");
    auto* raySensor = object("Ray Sensor").getComponent<ObjectRaycastPhysics>();
    auto* zone = object("Damage Zone").getComponent<ObjectTriggerPhysics>();

    float highestBounce = 0;
    for (int i = 0; i < 200; ++i) {
        h.step();
        highestBounce = std::max(highestBounce, bouncer->transform().position().y);
    }
    // Trigger sensor -> continuous health change: the victim died in the zone and its lamp went out.
    EXPECT_TRUE(zone->IsColliding());
    EXPECT_EQ(victimHealth->Health(), 0.0f);
    EXPECT_FALSE(lamp.activeSelf());
    // The impulse pad keeps launching the ball (9 units a second reach about 4 units up).
    EXPECT_GT(highestBounce, 3.0f);
    // Contact sensor -> snap: the passenger rides on the platform.
    EXPECT_EQ(passenger.transform().parent(), &platform.transform());
    // Ray sensor -> material events: the target's default material lit the lamp; the marker sits on the hit.
    EXPECT_NEAR(raySensor->Distance(), 3.75f, 1e-3f);
    auto* material = object("Ray Sensor").getComponent<CollisionMaterialController>();
    EXPECT_EQ(material->Material(), "Default");
    GameObject* lit = nullptr; // inactive at the start, so not found by name
    for (Transform* r : h.scene().roots())
        if (r->gameObject().name() == "Ray Lamp") lit = &r->gameObject();
    ASSERT_NE(lit, nullptr);
    EXPECT_TRUE(lit->activeSelf());
    GameObject& marker = object("Hit Marker");
    EXPECT_NEAR(marker.transform().position().z, -2.25f, 1e-3f);
    // Particle sensor -> one-shot health change per hit.
    EXPECT_LT(targetHealth->Health(), 100.0f);
    EXPECT_GT(targetHealth->Health(), 0.0f);
    // The stack still stands.
    EXPECT_NEAR(object("Stack Box 4").transform().position().y, 4.5f, 0.1f);
    EXPECT_EQ(h.log().count(LogLevel::Error), 0);
}

} // namespace
} // namespace peel::test

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <unistd.h>

namespace peel::test {
namespace {

// The sandbox plays through the game program, headless and in an (offscreen) window.
TEST(SandboxProgram, PlaysHeadlessAndInAWindow) {
    for (bool headless : {true, false}) {
        SCOPED_TRACE(headless ? "headless" : "window");
        ScratchFolder scratch;
        std::string logFile = (scratch / "sandbox.log").string(), png = (scratch / "sandbox.png").string();
        std::string cmd =
            std::string("SDL_VIDEODRIVER=offscreen ALSOFT_DRIVERS=null ") + scratch.dataHomeVariable() +
            " '" + PEELRUN_BINARY +
            "' --scene scenes/physics-sandbox.json --frames 90 --dt 0.0166667 --log '" + logFile + "'" +
            (headless ? " --headless" : " --width 320 --height 240 --screenshot '" + png + "'") +
            " > /dev/null 2>&1";
        int rc = std::system(cmd.c_str());
        std::stringstream log;
        log << std::ifstream(logFile).rdbuf();
        EXPECT_EQ(rc, 0) << log.str();
        EXPECT_NE(log.str().find("physics-sandbox.json"), std::string::npos) << log.str();
        EXPECT_EQ(log.str().find("ERROR"), std::string::npos) << log.str();
        if (!headless) {
            EXPECT_GT(std::filesystem::file_size(png), 1000u);
        }
    }
}

} // namespace
} // namespace peel::test
