/*
 * Installs the engine's subsystems in a fixed order, copying the shared options into each one's
 * own settings. Headless mode is set on the engine before anything else is installed, and the
 * scene manager comes last, once input, physics, services, UI, audio and video are in place. A
 * failed input or video install is only recorded in the returned status; the remaining steps still
 * run.
 */
#include "engine/platform.h"

#include "engine/audio/audio_system.h"
#include "engine/core/engine.h"
#include "engine/input/install_input.h"
#include "engine/physics/physics_world.h"
#include "engine/render/video.h"
#include "engine/scene/scene_manager.h"
#include "engine/services/services.h"
#include "engine/ui/install_ui.h"

namespace peel {

PlatformStatus installPlatform(Engine& engine, const PlatformOptions& o) {
    PlatformStatus status;
    engine.setHeadless(o.headless);

    InputOptions input;
    input.scriptPath = o.inputScript;
    input.recordPath = o.recordPath;
    input.headless = o.headless;
    input.screenSize = Vec2(float(o.width), float(o.height));
    status.inputOk = installInput(engine, input);

    installPhysics(engine);

    ServiceOptions services;
    services.settingsPath = o.settingsPath;
    services.analyticsPath = o.analyticsPath;
    services.offline = o.offline;
    services.headless = o.headless;
    services.deterministicTasks = o.fixedFrames;
    installServices(engine, services);

    installUi(engine);

    AudioOptions audio;
    // A headless run is silent unless sound is asked for; a windowed run ignores the sound flag.
    audio.silent = o.headless && !o.sound;
    installAudio(engine, audio);

    VideoOptions video;
    video.headless = o.headless;
    video.width = o.width;
    video.height = o.height;
    video.gles = o.gles;
    status.videoOk = installVideo(engine, video);

    SceneBootOptions boot;
    boot.scene = o.scene;
    boot.loadFirst = o.loadFirstScene;
    SceneManager& scenes = installSceneManager(engine, boot);
    // Not asking for a first scene counts as success.
    status.sceneOk = !o.loadFirstScene || !scenes.activeScenePath().empty();
    return status;
}

} // namespace peel
