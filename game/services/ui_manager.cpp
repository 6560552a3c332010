#include "game/services/ui_manager.h"

#include <algorithm>

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/reflect/type_builder.h"
#include "engine/scene/scene_manager.h"
#include "engine/services/settings_store.h"
#include "engine/ui/text.h"
#include "game/scraper/click_listener.h"
#include "game/scraper/level_score.h"
#include "game/services/audio_manager.h"
#include "game/services/coin_wallet.h"
#include "game/services/ga_script.h"
#include "game/services/is_manager.h"
#include "game/services/level_progression.h"
#include "game/services/level_stars.h"

namespace peel {

Ref<UIManager> UIManager::instance;

namespace {
SceneManager* sceneManager(Engine& engine) {
    return engine.find<SceneManager>();
}

SettingsStore* settings(Engine& engine) {
    auto* store = engine.find<SettingsStore>();
    if (!store) logWarning("UIManager: no settings store; progress is not kept");
    return store;
}

void playSound(const char* name) {
    if (AudioManager::instance) AudioManager::instance->Play(name);
}

// The level's press handler: the one that registered itself, else the first
// one in the scene (one that has not woken yet, on an inactive object).
Component* findClickListener(Scene& scene) {
    if (ClickListener::instance) return ClickListener::instance.get();
    Component* found = nullptr;
    scene.forEachObject([&](GameObject& go) {
        if (!found) found = go.getComponent("ClickListener");
    });
    return found;
}

// Both keys move on by one from the values the level was played with.
// Progress saturates at the largest integer instead of wrapping.
void storeCompletedLevel(SettingsStore& store, int level, int number) {
    store.setInt("level", LevelProgression::advanced(level));
    store.setInt("levelnumber", LevelProgression::advanced(number));
}

// A stored value as it stood when the scene began (`atStart`, 0 when it has
// not started), unless the store now holds less.
int asPlayed(int atStart, int now) {
    return atStart > 0 ? std::min(atStart, now) : now;
}

void showInterstitial() {
    if (ISManager::instance) ISManager::instance->ShowInterstitialAds();
}
} // namespace

void UIManager::awake() {
    // The last one to wake takes over, even from one that an earlier scene left set.
    instance = this;
}

void UIManager::start() {
    SettingsStore* store = settings(engine());
    int number = LevelProgression::shownNumber(store ? store->getInt("levelnumber", 1) : 1);
    levelAtStart_ = store ? store->getInt("level", 1) : 1;
    numberAtStart_ = store ? store->getInt("levelnumber", 1) : 1;
    label_ = "Level " + std::to_string(number);
    if (levelnum1) levelnum1->setText(label_);
    if (GAScript::Instance) GAScript::Instance->LevelStart(levelText());
    // The run's progress is measured from where the scraper stands now.
    LevelScore::of(engine()).progress(scene());
    // The run has all its length to read them in: a press on the panel then
    // finds them ready however soon it comes.
    prepareChoices(true);
}

std::string UIManager::levelText() const {
    return levelnum1 ? levelnum1->getText() : label_;
}

void UIManager::endRun() {
    if (Level_panel) Level_panel->setActive(false);
    if (Component* press = findClickListener(scene())) press->setEnabled(false);
}

int UIManager::bankCoins() {
    const int taken = LevelScore::of(engine()).coins();
    if (taken > bankedCoins_) {
        SettingsStore* store = settings(engine());
        if (!store) return bankedCoins_;
        CoinWallet::deposit(*store, taken - bankedCoins_);
        bankedCoins_ = taken;
    }
    return bankedCoins_;
}

void UIManager::keepProgress() {
    if (progressKept_) return;
    rated_ = LevelScore::of(engine()).tally(scene());
    stars_ = LevelScore::stars(rated_);
    bankCoins();
    SettingsStore* store = settings(engine());
    if (!store) return;
    levelBeforeWin_ = asPlayed(levelAtStart_, store->getInt("level", 1));
    storeCompletedLevel(*store, levelBeforeWin_, asPlayed(numberAtStart_, store->getInt("levelnumber", 1)));
    LevelStars::keep(*store, starsLevel(), stars_);
    progressKept_ = true;
}

int UIManager::starsLevel() const {
    const SceneManager* scenes = engine().find<SceneManager>();
    const int index = scenes ? scenes->activeSceneIndex() : -1;
    return index > 0 ? index : levelBeforeWin_;
}

void UIManager::_won() {
    keepProgress();
    if (win) win->setActive(true);
    endRun();
    playSound("win");
    prepareChoices(true);
}

Routine UIManager::delaypannel(Ref<GameObject> panel) {
    co_await WaitSeconds{1.5f};
    // What the rolling coil took since the crash is banked too.
    bankCoins();
    if (panel) panel->setActive(true);
}

void UIManager::_lost() {
    // What the run took is the player's, lost or not.
    bankCoins();
    startRoutine(delaypannel(lost));
    endRun();
    playSound("lost");
    if (GAScript::Instance) GAScript::Instance->LevelFail(levelText());
    prepareChoices(false);
}

void UIManager::restart() {
    bankCoins();
    if (SceneManager* scenes = sceneManager(engine())) {
        int index = scenes->activeSceneIndex();
        if (index >= 0)
            scenes->loadScene(index);
        else if (!scenes->activeScenePath().empty())
            scenes->loadScene(scenes->activeScenePath());
    }
    showInterstitial();
}

int UIManager::storedLevel(SettingsStore* store) const {
    // After a win the progress is already kept: choose from where it stood.
    return progressKept_ ? levelBeforeWin_ : store ? store->getInt("level", 1) : 1;
}

int UIManager::nextSceneIndex(const SceneManager& scenes, int level, Random& random) const {
    int count = scenes.sceneCount();
    int index = LevelProgression::nextIndex(level, scenes.activeSceneIndex(), count, random);
    // Past the end of the list (a level played out of order): the boot
    // scene sends the player to the stored level.
    if (index < 0 || index >= count) index = 0;
    return index;
}

void UIManager::prepareChoices(bool won) {
    SceneManager* scenes = sceneManager(engine());
    if (!scenes || scenes->sceneCount() == 0) return;
    if (won) {
        // The draw NEXT will make, on a copy: the stream itself moves on only when it is pressed.
        Random peek = engine().sessionRandom();
        scenes->prepareScene(nextSceneIndex(*scenes, storedLevel(engine().find<SettingsStore>()), peek));
    }
    scenes->prepareScene(scenes->activeSceneIndex());
}

void UIManager::next() {
    bankCoins();
    if (GAScript::Instance) GAScript::Instance->LevelCompleted(levelText());
    SettingsStore* store = settings(engine());
    int level = storedLevel(store);
    if (SceneManager* scenes = sceneManager(engine()); scenes && scenes->sceneCount() > 0)
        scenes->loadScene(nextSceneIndex(*scenes, level, engine().sessionRandom()));
    if (store && !progressKept_) storeCompletedLevel(*store, level, store->getInt("levelnumber", 1));
    showInterstitial();
}

PEEL_REFLECT(UIManager, "UIManager") {
    type.doc("The level's panels and its progression: shows the level number, the win and loss panels, and "
             "moves on to the next level or replays this one.");
    type.base<Component>()
        .field("win", &UIManager::win)
        .doc("Win panel, inactive while playing.")
        .field("lost", &UIManager::lost)
        .doc("Loss panel, inactive while playing.")
        .field("Level_panel", &UIManager::Level_panel)
        .doc("The in-play panel that carries the level label; hidden when the run ends.")
        .field("levelnum1", &UIManager::levelnum1)
        .doc("Shows \"Level \" + the level number.")
        .operation("_won", &UIManager::_won)
        .doc("The run is won: the progress moves on to the next level, the level's coins go into the wallet "
             "and its stars are kept (the best of every run), then the win panel shows at once.")
        .operation("_lost", &UIManager::_lost)
        .doc("The run is lost: the coins it took go into the wallet, the loss panel shows 1.5 s later; the "
             "failure is reported.")
        .operation("restart", &UIManager::restart)
        .doc("Plays the current level again; the coins the run took are kept.")
        .operation("next", &UIManager::next)
        .doc("Reports the completed level and goes on to the next one.");
}

} // namespace peel
