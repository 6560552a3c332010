#pragma once
// Benchmarks that play a whole level headless as the game does: settings that
// store the level, the boot scene loading it and its committed winning script
// playing it, in a fresh engine each time.
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "engine/core/engine.h"
#include "engine/platform.h"

namespace peel::bench {

// The folder a level's runs keep their settings and analytics in.
inline std::filesystem::path levelRunFolder(const std::string& name, int level) {
    auto dir = std::filesystem::temp_directory_path() / ("peelrun-bench-" + name + std::to_string(level));
    std::filesystem::create_directories(dir);
    return dir;
}

// A new engine booted into `level`, its winning script ready to play;
// drawn into a window (offscreen with SDL_VIDEODRIVER=offscreen) when `drawn`.
inline std::unique_ptr<Engine> levelFromItsReplay(const std::filesystem::path& dir, int level,
                                                  bool drawn = false) {
    std::ofstream(dir / "settings.json") << "{\"level\": " << level << ", \"levelnumber\": " << level << "}";
    std::filesystem::remove(dir / "analytics.jsonl");
    auto engine = std::make_unique<Engine>();
    PlatformOptions p;
    p.headless = !drawn;
    p.offline = true;
    p.settingsPath = (dir / "settings.json").string();
    p.analyticsPath = (dir / "analytics.jsonl").string();
    p.inputScript = std::string(PEELRUN_SOURCE_ASSETS) + "/replays/level" + std::to_string(level) + ".json";
    installPlatform(*engine, p);
    return engine;
}

} // namespace peel::bench
