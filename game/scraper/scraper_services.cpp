/*
 * Forwards the scraper's requests to the engine's services and to the audio and UI managers,
 * looking each up at the time of the call. The press queries also filter out presses that belong
 * to the UI: pressIsForTheUi() keeps its verdict in a PressOwner held by the engine, so callers
 * within one frame get the same answer.
 */
#include "game/scraper/scraper_services.h"

#include <memory>
#include <string>

#include "engine/core/device_info.h"
#include "engine/core/engine.h"
#include "engine/input/input.h"
#include "engine/services/camera_shake.h"
#include "engine/services/haptics.h"
#include "engine/services/tween.h"
#include "engine/ui/button.h"
#include "engine/ui/event_system.h"
#include "game/services/audio_manager.h"
#include "game/services/game_settings.h"
#include "game/services/ui_manager.h"

namespace peel::scraper {

namespace {
// Whether the current press began on a button (pause, shop): decided once,
// in the frame the press starts, and kept until the next press.
struct PressOwner {
    // A value no real frame count reaches, so the first query counts as a new frame.
    uint64_t frame = ~uint64_t(0);
    bool onButton = false;
};

bool startsOnButton(Engine& engine, Vec2 point) {
    EventSystem* events = engine.find<EventSystem>();
    if (!events) return false;
    GameObject* hit = events->raycast(point);
    // The ray may hit a label inside the button, so the parents are searched too.
    return hit && hit->getComponentInParent<Button>();
}

bool pressIsForTheUi(Engine& engine) {
    PressOwner* owner = engine.find<PressOwner>();
    // Owned by the engine, not static, so each engine keeps its own press state.
    if (!owner) owner = &engine.own(std::make_unique<PressOwner>());
    const uint64_t frame = engine.time().frameCount;
    if (owner->frame != frame) {
        owner->frame = frame;
        const Input& input = Input::of(engine);
        // Only a new press changes the verdict: sliding off a button does not hand the press to
        // the scraper, and the release still belongs to the press it ends. A query has to come in
        // the frame the press starts for its verdict to be taken.
        if (input.getKeyDown(KeyCode::Mouse0))
            owner->onButton = startsOnButton(engine, input.mousePosition());
    }
    return owner->onButton;
}
} // namespace

bool pressHeld(Engine& engine) {
    return Input::of(engine).getKey(KeyCode::Mouse0) && !pressIsForTheUi(engine);
}

bool pressReleased(Engine& engine) {
    return Input::of(engine).getKeyUp(KeyCode::Mouse0) && !pressIsForTheUi(engine);
}

void playSound(std::string_view name) {
    if (AudioManager::instance) AudioManager::instance->Play(std::string(name));
}

void playHit() {
    if (AudioManager::instance) AudioManager::instance->HitMethod();
}

void pauseSound(std::string_view name) {
    if (AudioManager::instance) AudioManager::instance->Pause(std::string(name));
}

bool isMobilePlatform() {
#if defined(__ANDROID__) || defined(PEELRUN_MOBILE)
    return true;
#else
    // A phone's browser says so at start.
    Engine* engine = Engine::current();
    // Without a current engine the answer is false.
    return engine && DeviceInfo::of(*engine).mobile;
#endif
}

void initHaptics(Engine& engine) {
    if (Haptics* h = engine.find<Haptics>()) h->initialize();
}

void vibrate(Engine& engine, int milliseconds) {
    // Read on each call, so switching the setting takes effect at once.
    if (!GameSettings::isOn(engine, GameSettings::Vibration)) return;
    if (Haptics* h = engine.find<Haptics>()) h->vibrate(milliseconds);
}

void shakeCamera(Engine& engine, float duration, float speed) {
    if (CameraShake* s = engine.find<CameraShake>()) s->shakeOnce(duration, speed);
}

void winRun() {
    if (UIManager::instance) UIManager::instance->_won();
}

void loseRun() {
    if (UIManager::instance) UIManager::instance->_lost();
}

bool lossPanelShown() {
    UIManager* ui = UIManager::instance.get();
    // Also false when a parent of the panel is hidden.
    return ui && ui->lost && ui->lost->activeInHierarchy();
}

TweenManager* tweens(Engine& engine) {
    return engine.find<TweenManager>();
}

} // namespace peel::scraper
