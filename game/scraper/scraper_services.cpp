#include "game/scraper/scraper_services.h"

#include <string>

#include "engine/core/engine.h"
#include "engine/input/input.h"
#include "engine/services/camera_shake.h"
#include "engine/services/haptics.h"
#include "engine/services/tween.h"
#include "game/services/audio_manager.h"
#include "game/services/ui_manager.h"

namespace peel::scraper {

bool pressHeld(Engine& engine) { return Input::of(engine).getKey(KeyCode::Mouse0); }

bool pressReleased(Engine& engine) { return Input::of(engine).getKeyUp(KeyCode::Mouse0); }

void playSound(std::string_view name) {
    if (AudioManager::instance) AudioManager::instance->Play(std::string(name));
}

void pauseSound(std::string_view name) {
    if (AudioManager::instance) AudioManager::instance->Pause(std::string(name));
}

bool isMobilePlatform() {
#if defined(__ANDROID__) || defined(PEELRUN_MOBILE)
    return true;
#else
    return false;
#endif
}

void initHaptics(Engine& engine) {
    if (Haptics* h = engine.find<Haptics>()) h->initialize();
}

void vibrate(Engine& engine, int milliseconds) {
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

TweenManager* tweens(Engine& engine) { return engine.find<TweenManager>(); }

} // namespace peel::scraper
