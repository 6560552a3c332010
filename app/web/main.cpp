// peelrun in the browser. The page hands over its query as the command line
// ("?dt=0.0166&autoplay" is "--dt=0.0166 --autoplay"); the player's folder is
// filled from the browser's storage before the game starts, then the browser
// runs the frames.
#include <emscripten/emscripten.h>

#include <algorithm>
#include <cstdio>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "app/options.h"
#include "app/run.h"
#include "engine/core/device_info.h"
#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/input/input.h"
#include "engine/render/render_stage.h"
#include "engine/scene/scene_manager.h"
#include "engine/services/analytics.h"
#include "engine/services/settings_store.h"
#include "engine/services/web_storage.h"
#include "engine/ui/canvas.h"
#include "engine/web_frame_loop.h"
#include "game/services/coin_wallet.h"
#include "game/services/pause_menu.h"
#include "game/services/stored_progress.h"
#include "game/services/ui_manager.h"

namespace {

using namespace peel;

app::Options g_options;
WebStorage* g_storage = nullptr;

// A phone's or tablet's browser, as the browser tells it (or, where it does
// not, a coarse pointer that touches).
// clang-format off
EM_JS(int, peel_page_is_mobile, (), {
    var ua = navigator.userAgentData;
    if (ua && typeof ua.mobile === "boolean") return ua.mobile ? 1 : 0;
    var coarse = window.matchMedia && window.matchMedia("(pointer: coarse)").matches;
    return navigator.maxTouchPoints > 0 && coarse ? 1 : 0;
});
// clang-format on

void tellPage(const std::string& message) {
    EM_ASM(
        {
            if (Module.onGameStopped) Module.onGameStopped(UTF8ToString($0));
        },
        message.c_str());
}

void start(bool) {
    int exitCode = 0;
    std::unique_ptr<Engine> engine = app::startGame(g_options, exitCode);
    if (!engine) {
        tellPage("the game could not start (exit code " + std::to_string(exitCode) + "; see the console)");
        return;
    }
    // A phone's page: the game's haptics go to its vibrator.
    DeviceInfo::of(*engine).mobile = peel_page_is_mobile() != 0;
    // The canvas spans the screen: turned on its side (or on a desktop) the
    // game is a 9:16 view in the middle, its UI over the whole width.
    if (auto* render = engine->find<RenderStage>()) render->setScreenAspectLimit(9.0f / 16.0f);
    // Last in the frame: after a scene load has stored the progress.
    g_storage = &engine->addStage(std::make_unique<WebStorage>(SettingsStore::userDataDirectory()));
    // Another tab may have stored progress since this one loaded: the
    // settings are joined with the stored copy in every write.
    if (SettingsStore* settings = engine->find<SettingsStore>()) {
        declareStoredProgress(*settings);
        g_storage->mergeBeforeWriting(
            settings->path(), [settings](const std::string& stored) { settings->mergeStored(stored); },
            [settings](bool ok) { settings->storedWritten(ok); });
    }
    // Each tab appends its own analytics events: both tabs' are kept.
    if (Analytics* analytics = engine->find<Analytics>()) g_storage->appendOnly(analytics->path());
    runInBrowser(std::move(engine), g_options.frames, g_options.dt);
}

bool shown(const Ref<GameObject>& panel) {
    return panel && panel->activeInHierarchy();
}

} // namespace

extern "C" {

// What the page and its tests can see of the game, as JSON.
EMSCRIPTEN_KEEPALIVE const char* peelrun_status() {
    static std::string text;
    nlohmann::json s = nlohmann::json::object();
    BrowserLoopStats loop = browserLoopStats();
    s["frame"] = loop.frames;
    s["stepMs"] = loop.stepMilliseconds;
    s["fps"] = loop.framesPerSecond;
    s["stepMsTotal"] = loop.totalStepMilliseconds;
    for (int i = 0; i < framePhaseCount; ++i)
        s["phaseMsTotal"][framePhaseName(FramePhase(i))] = loop.phaseMilliseconds[size_t(i)];
    s["running"] = browserEngine() != nullptr;
    if (Engine* engine = browserEngine()) {
        if (auto* scenes = engine->find<SceneManager>()) {
            s["scene"] = scenes->activeScenePath();
            s["sceneIndex"] = scenes->activeSceneIndex();
        }
        if (auto* settings = engine->find<SettingsStore>()) {
            s["level"] = settings->getInt("level", 1);
            s["levelnumber"] = settings->getInt("levelnumber", 1);
            s["coins"] = CoinWallet::balance(*settings);
        }
        UIManager* ui = UIManager::instance.get();
        s["won"] = ui && shown(ui->win);
        s["lost"] = ui && shown(ui->lost);
        s["timeScale"] = engine->time().timeScale;
        const Input& input = Input::of(*engine);
        s["pressed"] = input.touchCount() > 0 || input.getMouseButton(0);
        bool paused = false;
        engine->scene().forEachObject([&](GameObject& go) {
            if (auto* menu = go.getComponent<PauseMenu>(); menu && menu->paused()) paused = true;
        });
        s["paused"] = paused;
        // Drawing-buffer pixels per unit of the smallest-drawn UI canvas.
        std::vector<Canvas*> canvases;
        Canvas::enabledCanvases(engine->scene(), canvases);
        double uiScale = 0;
        for (Canvas* c : canvases)
            if (c->isRootCanvas()) {
                double k = c->effectiveScale(uiScreenSize(*engine));
                uiScale = uiScale > 0 ? std::min(uiScale, k) : k;
            }
        s["uiScale"] = uiScale;
    }
    s["stored"] = g_storage && browserEngine() ? g_storage->settled() : false;
    s["keeping"] = g_storage && browserEngine() ? g_storage->keeping() : false;
    s["writing"] = g_storage && browserEngine() ? g_storage->writing() : false;
    s["storageChanges"] = WebStorage::changes();
    s["abandonedWrites"] = g_storage ? g_storage->abandoned() : 0;
    text = s.dump();
    return text.c_str();
}

EMSCRIPTEN_KEEPALIVE void peelrun_hold_at(double frame) {
    holdBrowserLoopAt(frame > 0 ? uint64_t(frame) : 0);
}

} // extern "C"

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    app::ParseResult parsed = app::parseOptions(args);
    if (!parsed.error.empty()) {
        std::fprintf(stderr, "peelrun: %s\n", parsed.error.c_str());
        tellPage(parsed.error);
        return 2;
    }
    g_options = parsed.options;
    if (g_options.help) {
        std::fputs(app::helpText().c_str(), stdout);
        return 0;
    }
    if (std::string error = app::useAssetsFolder(g_options); !error.empty()) {
        std::fprintf(stderr, "peelrun: %s\n", error.c_str());
        tellPage(error);
        return 2;
    }
    // WebGL 2 is OpenGL ES 3.0; the page has a screen, a speaker and a network.
    g_options.gles = true;
    g_options.headless = false;
    WebStorage::open(SettingsStore::userDataDirectory(), start);
    return 0;
}
