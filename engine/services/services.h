#pragma once
#include <filesystem>

namespace peel {

class Engine;

struct ServiceOptions {
    std::filesystem::path settingsPath{};  // --settings FILE; empty: the user data directory
    std::filesystem::path analyticsPath{}; // --analytics FILE; empty: the user data directory
    bool offline = false;                  // --offline: the network is never reachable
    bool headless = false;                 // no gamepad rumble, ads close by themselves, deterministic tasks
    bool deterministicTasks = false;       // also with a window: work on other threads arrives in the
                                           // frame after it started (a replay at a fixed frame length)
    unsigned threads = 0;                  // thread-pool workers; 0: the machine's count less one
    float adFillDelay = 1.0f;              // real seconds before a load of the local ad provider fills
    float adAutoClose = -1; // real seconds until a shown ad closes itself; < 0: 1 s headless, else never
};

// Installs the platform services into the engine, each found through
// engine.find<T>(): SettingsStore, TweenManager, CameraShake, Haptics,
// Analytics, Reachability, Advertising (a LocalAdProvider), ThreadPool and
// AndroidBridge (a RecordingAndroidBridge). The stages among them (tweens,
// camera shake, the ad provider and the thread pool's main-thread queue)
// join the frame in the order they are installed here.
void installServices(Engine& engine, const ServiceOptions& options = {});

} // namespace peel
