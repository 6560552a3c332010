#pragma once
#include <cstdint>
#include <string>

namespace peel {

class Engine;

// Everything a run needs from the platform, in the order the frame wants it:
// input first, then physics, services, UI, audio, video, and the scene
// manager last (it loads at the end of the frame).
struct PlatformOptions {
    bool headless = true;      // no window, no sound card, no network
    bool sound = false;        // headless, but still play through the audio device (a test of what is heard)
    std::string settingsPath;  // empty: the user's data folder
    std::string analyticsPath; // empty: the user's data folder
    std::string inputScript;   // play this input script instead of the devices
    std::string recordPath;    // record the session's input here
    bool offline = false;
    int width = 540;
    int height = 960;
    bool gles = false;
    std::string scene; // the first scene instead of build index 0
    bool loadFirstScene = true;
    // Frames of a fixed length (--dt): a replay, so work on other threads
    // arrives in the frame after it started, as it does headless.
    bool fixedFrames = false;
};

struct PlatformStatus {
    bool inputOk = true; // the input script could be played
    bool videoOk = true; // the window opened (else rendering falls back to nothing)
    bool sceneOk = true; // the first scene loaded
};

PlatformStatus installPlatform(Engine& engine, const PlatformOptions& options);

} // namespace peel
