#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace peel::app {

// What the command line asked for.
struct Options {
    bool help = false;
    bool check = false;
    std::vector<std::string> checkPaths;
    bool types = false; // peelrun types [--json]
    bool typesJson = false;

    std::string scene; // empty: the scene list's boot scene
    // The assets folders, searched first to last (a game's own folder, then
    // the stock one); empty: the assets folder the build knows.
    std::vector<std::string> assets;
    bool headless = false;
    uint64_t frames = 0; // 0: until the game quits
    float dt = 0;        // 0: real time
    uint64_t seed = 1;
    std::string logFile;
    std::string settingsFile;
    std::string inputScript;
    std::string recordFile;
    std::string analyticsFile;
    bool offline = false;
    bool autoplay = false;
    std::string screenshot;
    int width = 540;
    int height = 960;
    bool gles = false;
    bool inspect = false;
    bool edit = false;  // --edit SCENE: the inspector's edit mode over `scene`
    bool watch = false; // reload files that change
    std::string select;
};

struct ParseResult {
    Options options;
    std::string error; // empty when the line was understood
};

ParseResult parseOptions(const std::vector<std::string>& args);
std::string helpText();

} // namespace peel::app
