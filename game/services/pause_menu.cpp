/*
 * Freezes and resumes a level by saving the time scale and the press handler's state in Pause and
 * putting them back in Resume. update triggers these from the keys and from AppPresence's count of
 * departures, so it has to keep running at time scale 0. Restart and Home both resume first, so
 * neither the frozen time nor the disabled handler outlives the pause.
 */
#include "game/services/pause_menu.h"

#include "engine/core/app_presence.h"
#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/input/input.h"
#include "engine/reflect/type_builder.h"
#include "engine/scene/scene_manager.h"
#include "engine/scene/scene_path.h"
#include "game/scraper/click_listener.h"
#include "game/services/ui_manager.h"

namespace peel {

// Blockers that are unset or gone are skipped; one that is active in the hierarchy is enough to
// refuse a pause.
bool PauseMenu::blocked() const {
    for (const Ref<GameObject>& b : blockers)
        if (b && b->activeInHierarchy()) return true;
    return false;
}

void PauseMenu::start() {
    // Takes the current count as the starting point, so departures from before this level do not
    // pause it.
    departures_ = AppPresence::of(engine()).departures();
}

void PauseMenu::update() {
    // The player left (the page hidden, the phone put away): the run waits
    // for them behind the panel.
    const uint64_t departures = AppPresence::of(engine()).departures();
    if (departures != departures_) {
        // Noted even if Pause then refuses, so one departure is acted on once and does not pause
        // the game later, when a blocker closes.
        departures_ = departures;
        Pause();
    }
    const Input& input = Input::of(engine());
    if (!input.getKeyDown(KeyCode::Escape) && !input.getKeyDown(KeyCode::P)) return;
    if (paused_)
        Resume();
    else
        Pause();
}

void PauseMenu::Pause() {
    // The paused_ test protects the saved state: a second Pause would store a time scale of 0, and
    // Resume would then leave time stopped.
    if (paused_ || blocked() || (pauseButton && !pauseButton->activeInHierarchy())) return;
    paused_ = true;
    Time& time = engine().time();
    timeScale_ = time.timeScale;
    time.timeScale = 0;
    ClickListener* press = ClickListener::instance.get();
    // Remembered so that a handler that was already off before the pause stays off after Resume.
    pressEnabled_ = press && press->enabled();
    if (press) press->setEnabled(false);
    if (panel) panel->setActive(true);
}

void PauseMenu::Resume() {
    if (!paused_) return;
    paused_ = false;
    engine().time().timeScale = timeScale_;
    if (ClickListener* press = ClickListener::instance.get()) press->setEnabled(pressEnabled_);
    if (panel) panel->setActive(false);
}

void PauseMenu::Restart() {
    Resume();
    if (UIManager::instance) UIManager::instance->restart();
}

void PauseMenu::Home() {
    Resume();
    // A run left for home keeps the coins it took.
    if (UIManager::instance) UIManager::instance->bankCoins();
    // The home screen has no press handler to start time again.
    engine().time().timeScale = 1;
    // Loaded last, once the coins are banked and time runs again.
    if (auto* scenes = engine().find<SceneManager>()) scenes->loadScene(homeScene);
}

PEEL_REFLECT(PauseMenu, "PauseMenu") {
    type.doc("Pauses a level: the pause button, Escape, P or the Android back key (the platform reports it "
             "as Escape) freeze time, switch the press handler off and show the panel with the settings "
             "switches and resume, restart and home; the same keys resume.");
    type.base<Component>()
        .field("panel", &PauseMenu::panel)
        .doc("The pause panel shown while paused.")
        .field("pauseButton", &PauseMenu::pauseButton)
        .doc("The button that pauses, hidden while paused.")
        .field("blockers", &PauseMenu::blockers)
        .doc("Panels that take the keys while they are open.")
        .field("homeScene", &PauseMenu::homeScene)
        .doc("Path of the home screen's scene, relative to assets/.")
        .mark(ScenePath())
        .operation("Pause", &PauseMenu::Pause)
        .doc("Stops time and shows the panel.")
        .operation("Resume", &PauseMenu::Resume)
        .doc("Hides the panel and lets time run again.")
        .operation("Restart", &PauseMenu::Restart)
        .doc("Back to the level's start, or to the home screen.")
        .operation("Home", &PauseMenu::Home)
        .doc("Loads the home screen's scene.");
}

} // namespace peel
