/*
 * Builds, for each test, a headless engine with a sound catalogue, a canvas and its panels. A test
 * then adds a rig with makeRun and obstacles with box, injects presses and steps the harness, and
 * reads the outcome through the counting helpers. The constructor installs input, physics,
 * services and audio before it creates objects, and the accessors depend on those installs.
 * Everything a test creates lives in the scene of the one shared harness, and the fixture holds
 * plain pointers into it.
 */
#pragma once
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_source.h"
#include "engine/audio/audio_system.h"
#include "engine/core/engine.h"
#include "engine/input/input_stage.h"
#include "engine/input/install_input.h"
#include "engine/physics/box_collider.h"
#include "engine/physics/capsule_collider.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigidbody.h"
#include "engine/render/camera.h"
#include "engine/render/mesh_filter.h"
#include "engine/render/particle_system.h"
#include "engine/render/trail_renderer.h"
#include "engine/services/camera_shake.h"
#include "engine/services/haptics.h"
#include "engine/services/services.h"
#include "engine/services/tween.h"
#include "game/scraper/click_listener.h"
#include "game/scraper/follow_scraper.h"
#include "game/scraper/mesh_generator.h"
#include "game/scraper/scraper_movement.h"
#include "game/scraper/spirel_.h"
#include "game/services/audio_manager.h"
#include "game/services/ui_manager.h"
#include "support/harness.h"

namespace peel::test {

// A headless engine with input, physics and the platform services, one
// fixed step per frame at 60 frames a second.
class ScraperTest : public ::testing::Test {
public:
    ScraperTest() {
        InputOptions input;
        input.headless = true;
        installInput(h.engine(), input);
        installPhysics(h.engine());
        // The process id keeps test processes that run side by side from writing the same settings
        // and analytics files. Tests within one process share the directory.
        const std::string dir = ::testing::TempDir() + "scraper_" + std::to_string(::getpid());
        std::filesystem::create_directories(dir);
        ServiceOptions services;
        services.headless = true;
        services.offline = true;
        services.settingsPath = dir + "/settings.json";
        services.analyticsPath = dir + "/analytics.jsonl";
        installServices(h.engine(), services);
        installAudio(h.engine(), AudioOptions{true});
        h.time().fixedDeltaTime = 1.0f / 60.0f;
        makeManagers();
        // The spiral is peeled at the blade: it never pushes the scraper itself.
        physics().ignoreLayerCollision(SpiralLayer, ScraperLayer);
    }
    // The constructor switches off contacts between these two layers, spiralTemplate puts the
    // strip on the first and makeRun puts the body on the second. An object left on another layer
    // is not covered by that exemption.
    static constexpr int SpiralLayer = 8;
    static constexpr int ScraperLayer = 9;

    // The catalogue with every sound the game plays, and the level's panels.
    void makeManagers() {
        {
            // The catalogue is read in the creation hook: fill it first.
            Scene::ConstructionScope scope(h.scene());
            GameObject& audio = object("Audio");
            // The construction scope lasts until the inner brace closes, after the loop. Filling
            // the catalogue beyond that brace would be too late for the creation hook.
            auto& manager = audio.addComponent<AudioManager>();
            for (const char* name :
                 {"cut", "jump", "boost", "dead", "lost", "win", "brick", "refuse", "stickman", "coin"}) {
                Sound s;
                s.name = name;
                s.clip = AudioClip::create(name, 4410, 1, 44100);
                s.volumeVariance = 0;
                s.pitchVariance = 0;
                manager.sounds.push_back(s);
            }
        }
        GameObject& ui = object("Canvas");
        winPanel = &object("Win", Vec3(0), &ui.transform());
        // Win and lost start hidden while the level panel stays active, so a panel's active state
        // shows whether the game has switched it.
        winPanel->setActive(false);
        lostPanel = &object("Lost", Vec3(0), &ui.transform());
        lostPanel->setActive(false);
        levelPanel = &object("LevelPanel", Vec3(0), &ui.transform());
        auto& manager2 = ui.addComponent<UIManager>();
        // Unlike the catalogue, the panels are assigned with no construction scope held here, so
        // nothing in the manager's creation hook should count on them.
        manager2.win = winPanel;
        manager2.lost = lostPanel;
        manager2.Level_panel = levelPanel;
    }
    // Steps until `done` holds (at most `limit` frames); the frames stepped, or -1.
    template <class F> int stepUntil(F&& done, int limit = 1200) {
        // Steps first and checks afterwards, so a condition that already holds still costs one
        // frame and returns 1. The default limit of 1200 frames is 20 seconds at 60 frames a
        // second. A limit of 0 steps nothing and returns -1.
        for (int i = 1; i <= limit; ++i) {
            h.step();
            if (done()) return i;
        }
        return -1;
    }
    // How often a sound has been started.
    int played(const std::string& name) {
        Sound* s = AudioManager::instance ? AudioManager::instance->find(name) : nullptr;
        // -1 means there is no manager, no such sound or no source, which keeps a broken setup
        // apart from 0, a sound that exists but was never started.
        return s && s->source ? s->source->playCount() : -1;
    }
    bool paused(const std::string& name) {
        Sound* s = AudioManager::instance ? AudioManager::instance->find(name) : nullptr;
        // A missing manager, sound or source also gives false, so false alone does not prove that
        // the sound is running.
        return s && s->source && s->source->isPaused();
    }

    // This and the accessors below dereference the result of find unchecked, so they work only for
    // what the constructor has installed.
    InputStage& inputStage() { return *h.engine().find<InputStage>(); }
    // Neither press nor release steps a frame. The caller does, and the frames stepped between the
    // two set how long the button is held.
    void press() { inputStage().inject(InputEvent::mouseButton(0, true)); }
    void release() { inputStage().inject(InputEvent::mouseButton(0, false)); }
    Haptics& haptics() { return *h.engine().find<Haptics>(); }
    CameraShake& shakes() { return *h.engine().find<CameraShake>(); }
    TweenManager& tweens() { return *h.engine().find<TweenManager>(); }
    PhysicsWorld& physics() { return *h.engine().find<PhysicsWorld>(); }

    // Info lines that read exactly `text`.
    int logLines(const std::string& text) {
        int n = 0;
        for (const auto& line : h.log().lines())
            n += line.level == LogLevel::Info && line.text == text;
        return n;
    }
    int vibrations(int milliseconds) {
        int n = 0;
        // The comparison adds 1 or 0, so only exact durations count: for requests of 20, 50 and
        // 20, vibrations(20) gives 2.
        for (const auto& r : haptics().requests())
            n += r.milliseconds == milliseconds;
        return n;
    }

    GameObject& object(const std::string& name, const Vec3& position = Vec3(0), Transform* parent = nullptr) {
        GameObject& go = h.scene().createObject(name, parent);
        go.transform().setPosition(position);
        return go;
    }
    // A static box (a trigger when asked), tagged.
    GameObject& box(const std::string& name, const std::string& tag, const Vec3& position, const Vec3& size,
                    bool trigger = false) {
        GameObject& go = object(name, position);
        go.setTag(tag);
        // The size goes on the collider and the transform keeps its scale. No Rigidbody is added,
        // so the box stays static.
        auto& c = go.addComponent<BoxCollider>();
        c.size = size;
        c.isTrigger = trigger;
        return go;
    }

    // The spiral generator's template, kept under an inactive holder so it never runs.
    GameObject& spiralTemplate(float unitLength = 0.05f, float thickness = 0.02f,
                               const Vec3& curl = Vec3(-10, 0, 0)) {
        // One holder serves every template of a test. It is made inactive before the child is
        // created, so the components below are added under an inactive parent and do not wake.
        if (!templates_) templates_ = &object("[templates]");
        templates_->setActive(false);
        GameObject& t = object("Spiral", Vec3(0), &templates_->transform());
        t.setTag("spirel");
        t.setLayer(SpiralLayer);
        auto& g = t.addComponent<MeshGenerator>();
        g.unitLength = unitLength;
        g.thickness = thickness;
        g.rotationEulerAngles = curl;
        g.spiralVelocity = {0, 0, 8};
        g.spiralLifeSpan = 3;
        t.addComponent<MeshFilter>();
        auto& capsule = t.addComponent<CapsuleCollider>();
        capsule.direction = 0; // the strip's width runs along x
        capsule.height = 1;
        // The collider starts disabled, so the strip touches nothing until some code enables it.
        capsule.setEnabled(false);
        auto& body = t.addComponent<Rigidbody>();
        body.useGravity = false;
        t.addComponent<FollowScraper>();
        t.addComponent<Spirel_>().forwardforce_brick = 50;
        return t;
    }

    // The scraper rig of a level: body, blade, parts, camera, effects and the press handler.
    struct Run {
        // These pointers own nothing, and none is cleared when its object is destroyed, so do not
        // use one after the game has removed that object.
        GameObject* body;
        Rigidbody* rigidbody;
        ScraperMovement* movement;
        Transform* blade;
        GameObject* partA;
        GameObject* partB;
        Camera* camera;
        FollowScraper* cameraFollow;
        ParticleSystem* effect;
        ParticleSystem* shock;
        GameObject* grass;
        Transform* movepoint;
        TrailRenderer* trail;
        ClickListener* listener;
        GameObject* spiralTemplate;
    };
    Run makeRun(float bladeHeight = 2, float bodyHeight = 0.5f) {
        Run r{};
        r.body = &object("Scraper", {0, bodyHeight, 0});
        r.body->setLayer(ScraperLayer);
        r.rigidbody = &r.body->addComponent<Rigidbody>();
        r.rigidbody->useGravity = false;
        r.rigidbody->freezeRotation = true;
        // With the default body height of 0.5, this unit box spans y 0 to 1 and so rests on ground
        // at y 0.
        r.body->addComponent<BoxCollider>().size = Vec3(1);
        r.movement = &r.body->addComponent<ScraperMovement>();
        r.movement->scraper = r.rigidbody;
        r.blade = &object("Blade", {0, bladeHeight, 1}, &r.body->transform()).transform();
        r.trail = &r.blade->gameObject().addComponent<TrailRenderer>();
        r.trail->emitting = false;
        // The parts add bodyHeight themselves, giving y 1.1 by default, while the blade is given
        // bladeHeight as it stands. Changing one argument therefore does not shift the other's
        // objects.
        r.partA = &object("PartA", {-0.3f, bodyHeight + 0.6f, 0}, &r.body->transform());
        r.partB = &object("PartB", {0.3f, bodyHeight + 0.6f, 0}, &r.body->transform());
        r.movement->rb = {r.partA, r.partB};

        GameObject& cam = object("Camera", {0, 5, -8});
        cam.setTag("MainCamera");
        r.camera = &cam.addComponent<Camera>();
        r.cameraFollow = &cam.addComponent<FollowScraper>();
        r.cameraFollow->scraper = r.body->transform();
        r.cameraFollow->offset = {0, 5, -8};
        r.movement->cam = r.camera;
        r.movement->_camScript = r.cameraFollow;

        r.effect = &object("Boost", {0, 0, 0}, &r.body->transform()).addComponent<ParticleSystem>();
        // Both particle systems are stopped at once, so one found playing later was started by the
        // game.
        r.effect->Stop();
        r.shock = &object("Shock", {0, 0, 0}, &r.body->transform()).addComponent<ParticleSystem>();
        r.shock->Stop();
        r.movement->effect = r.effect;
        r.movement->shockeffect = r.shock;
        r.grass = &object("Grass", {0, 0, 0}, &r.body->transform());
        r.grass->setActive(false);
        r.movement->grasseffect = r.grass;
        // This has no parent, unlike the effects above, so it stays in place while the scraper
        // moves.
        r.movepoint = &object("FinishView", {3, 6, 40}).transform();
        r.movement->movepoint = r.movepoint;

        // Uses the default strip. A test that needs another length, thickness or curl can call
        // spiralTemplate itself and give the result to the listener.
        r.spiralTemplate = &spiralTemplate();
        GameObject& control = object("Control");
        r.listener = &control.addComponent<ClickListener>();
        // Here scraper is the blade's transform, whereas the movement's field of that name is the
        // body's Rigidbody and the camera's is the body's transform.
        r.listener->scraper = *r.blade;
        r.listener->spiralGeneratorTemplate = r.spiralTemplate;
        r.listener->trail = r.trail;
        r.listener->_scrapermovement = r.movement;
        r.listener->maincam = r.camera;
        return r;
    }

    Harness h;
    // The null initialisers run before the constructor body, so the values makeManagers stores are
    // kept.
    GameObject* winPanel = nullptr;
    GameObject* lostPanel = nullptr;
    GameObject* levelPanel = nullptr;

private:
    // Null until the first spiralTemplate call, then reused by later ones.
    GameObject* templates_ = nullptr;
};

} // namespace peel::test
