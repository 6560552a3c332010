#include "engine/services/services.h"

#include <memory>

#include "engine/core/engine.h"
#include "engine/services/analytics.h"
#include "engine/services/android_bridge.h"
#include "engine/services/camera_shake.h"
#include "engine/services/haptics.h"
#include "engine/services/local_ad_provider.h"
#include "engine/services/reachability.h"
#include "engine/services/settings_store.h"
#include "engine/services/thread_pool.h"
#include "engine/services/tween.h"

namespace peel {
namespace {
// Delivers finished thread-pool work at the start of every frame, before
// any hook runs, so that continuations see a settled scene.
class TaskQueueStage : public Stage {
public:
    explicit TaskQueueStage(ThreadPool& pool) : pool_(pool) {}
    void beginFrame(Engine&) override { pool_.drain(); }

private:
    ThreadPool& pool_;
};

// Every frame's settings writes reach the disk in one replace at its end, so
// keys written together ("level" and "levelnumber") cannot split.
class SettingsBatchStage : public Stage {
public:
    explicit SettingsBatchStage(SettingsStore& store) : store_(store) {}
    void beginFrame(Engine&) override {
        // A frame that never reached its end (a stage threw) still writes.
        if (open_) store_.endBatch();
        store_.beginBatch();
        open_ = true;
    }
    void endFrame(Engine&) override {
        if (open_) store_.endBatch();
        open_ = false;
    }

private:
    SettingsStore& store_;
    bool open_ = false;
};
} // namespace

void installServices(Engine& engine, const ServiceOptions& options) {
    auto& settings = engine.own(std::make_unique<SettingsStore>(options.settingsPath));
    engine.addStage(std::make_unique<SettingsBatchStage>(settings));
    engine.own(std::make_unique<Analytics>(options.analyticsPath, &engine.time()));
    auto& reach = engine.own(std::make_unique<Reachability>(options.offline));
    auto& haptics = engine.own(std::make_unique<Haptics>(&engine.time()));
    if (!options.headless) haptics.setRumble(makeGamepadRumble());
    engine.own<AndroidBridge>(std::make_unique<RecordingAndroidBridge>());

    auto& pool = engine.own(std::make_unique<ThreadPool>(options.threads));
    pool.setDeterministic(options.headless || options.deterministicTasks);
    engine.addStage(std::make_unique<TaskQueueStage>(pool));

    engine.addStage(std::make_unique<TweenManager>());
    engine.addStage(std::make_unique<CameraShake>());

    auto& ads = engine.addStage(std::make_unique<LocalAdProvider>(engine, &reach));
    engine.provide<Advertising>(&ads);
    ads.setFillDelay(options.adFillDelay);
    ads.setAutoClose(options.adAutoClose >= 0 ? options.adAutoClose : (options.headless ? 1.0f : 0.0f));
}

} // namespace peel
