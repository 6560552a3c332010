#pragma once
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/input/input_stage.h"
#include "engine/platform.h"
#include "engine/render/video.h"
#include "engine/scene/scene_manager.h"
#include "engine/services/settings_store.h"
#include "game/bot/autoplay.h"
#include "game/services/ui_manager.h"
#include "support/scratch_folder.h"

namespace peel::test {

// The shipped levels: the scene list's entries after the boot scene.
inline int shippedLevelCount() {
    std::ifstream in(std::string(PEELRUN_SOURCE_ASSETS) + "/scenes.json");
    const auto list = nlohmann::json::parse(in, nullptr, false);
    if (!list.is_object() || !list.contains("scenes") || !list["scenes"].is_array()) return 0;
    int n = 0;
    for (const auto& entry : list["scenes"])
        n += entry.is_string() && entry.get<std::string>().rfind("scenes/level", 0) == 0;
    return n;
}

// The committed input scripts of a level: the winning one and the losing one.
inline std::string replayOf(int level) {
    return std::string(PEELRUN_SOURCE_ASSETS) + "/replays/level" + std::to_string(level) + ".json";
}
inline std::string lossReplayOf(int level) {
    return std::string(PEELRUN_SOURCE_ASSETS) + "/replays/level" + std::to_string(level) + "_loss.json";
}

// A whole game run in this process, as `peelrun --headless --dt 1/60` would
// make it: the platform from the boot scene, a private settings and analytics
// file, optionally an input script, a recording or the bot.
class LevelRun {
public:
    static constexpr float FrameLength = 1.0f / 60.0f;

    struct Options {
        std::string script; // input script to play
        std::string record; // record the session's input here
        bool autoplay = false;
        bool clickThroughInput = false; // the bot presses buttons with the mouse (recorded)
        bool missLastWall = false;      // the bot runs into the level's last wall
        int storedLevel = 0; // > 0: the settings file starts with "level" and "levelnumber" at this
        std::string scene;   // the first scene instead of the boot scene
        bool window = false; // render (SDL_VIDEODRIVER=offscreen for no display), for screenshots
        bool sound = false;  // play through the audio device (ALSOFT_DRIVERS picks which)
        uint32_t seed = 1;   // of the engine's random generator, as --seed
    };

    LevelRun(const std::string& name, const Options& o) : dir_(scratch_ / name) {
        Log::setConsoleEnabled(false);
        std::filesystem::create_directories(dir_);
        settings_ = dir_ / "settings.json";
        analytics_ = dir_ / "analytics.jsonl";
        if (o.storedLevel > 0) {
            std::ofstream(settings_)
                << nlohmann::json{{"level", o.storedLevel}, {"levelnumber", o.storedLevel}}.dump();
        }
        engine_ = std::make_unique<Engine>();
        engine_->setSeed(o.seed);
        PlatformOptions p;
        p.headless = !o.window;
        p.sound = o.sound;
        p.settingsPath = settings_.string();
        p.analyticsPath = analytics_.string();
        p.inputScript = o.script;
        p.recordPath = o.record;
        p.scene = o.scene;
        status_ = installPlatform(*engine_, p);
        if (o.autoplay) installAutoplay(*engine_, AutoplayOptions{o.clickThroughInput, o.missLastWall});
    }
    ~LevelRun() {
        engine_.reset();
        Log::setConsoleEnabled(true);
    }

    Engine& engine() { return *engine_; }
    const PlatformStatus& status() const { return status_; }
    LogCapture& log() { return log_; }
    uint64_t frame() const { return frames_; }

    void step(int frames = 1) {
        for (int i = 0; i < frames; ++i) {
            engine_->step(FrameLength);
            ++frames_;
        }
    }
    // Steps until `done` holds, at most `limit` frames; true when it held.
    bool stepUntil(const std::function<bool()>& done, int limit) {
        for (int i = 0; i < limit; ++i) {
            step();
            if (done()) return true;
        }
        return false;
    }

    UIManager* ui() const { return UIManager::instance.get(); }
    bool winShown() const { return ui() && ui()->win && ui()->win->activeInHierarchy(); }
    bool lossShown() const { return ui() && ui()->lost && ui()->lost->activeInHierarchy(); }
    int activeScene() const {
        auto* scenes = engine_->find<SceneManager>();
        return scenes ? scenes->activeSceneIndex() : -1;
    }

    // The stored integers as the file holds them now.
    int stored(const std::string& key) const {
        std::ifstream in(settings_);
        if (!in) return -1;
        auto j = nlohmann::json::parse(in, nullptr, false);
        return j.is_object() && j.contains(key) && j[key].is_number_integer() ? j[key].get<int>() : -1;
    }
    // The analytics events, one JSON object per line.
    std::vector<nlohmann::json> analytics() const {
        std::vector<nlohmann::json> out;
        std::ifstream in(analytics_);
        std::string line;
        while (std::getline(in, line))
            if (auto j = nlohmann::json::parse(line, nullptr, false); !j.is_discarded()) out.push_back(j);
        return out;
    }
    const std::filesystem::path& folder() const { return dir_; }

private:
    ScratchFolder scratch_;
    LogCapture log_;
    std::filesystem::path dir_, settings_, analytics_;
    std::unique_ptr<Engine> engine_;
    PlatformStatus status_;
    uint64_t frames_ = 0;
};

} // namespace peel::test
