#pragma once
#include <string>

#include "engine/core/component.h"
#include "engine/core/routine.h"
#include "game/scraper/level_score.h"

namespace peel {

class GameObject;
class Random;
class RichTextLabel;
class SceneManager;
class SettingsStore;

// The level's panels and its progression: shows the level number, the win
// and loss panels, and moves on to the next level or replays this one.
// Put it on an object that stays active when the level panel is hidden (the
// canvas root): the loss panel's delay runs on it.
class UIManager : public Component {
public:
    static Ref<UIManager> instance;

    Ref<GameObject> win;
    Ref<GameObject> lost;
    Ref<GameObject> Level_panel;
    Ref<RichTextLabel> levelnum1;

    // The run is won: the progress moves on to the next level, the level's
    // coins go into the wallet and its stars are kept (the best of every
    // run), then the win panel shows at once.
    void _won();
    // The run is lost: the coins it took go into the wallet, the loss panel
    // shows 1.5 s later; the failure is reported.
    void _lost();
    // Plays the current level again; the coins the run took are kept.
    void restart();
    // Reports the completed level and goes on to the next one.
    void next();

    void awake() override;
    void start() override;

    // The coins the run took that are not in the wallet yet go in (a run
    // lost, or left for home or a restart, keeps what it took); every coin
    // banked so far.
    int bankCoins();
    // What the run banked: its coins, and its stars (0 before a win).
    int bankedCoins() const { return bankedCoins_; }
    int stars() const { return stars_; }
    // What the stars were given for: the won run against its course.
    const LevelScore::Tally& rated() const { return rated_; }

private:
    // Stores what NEXT would store, once per level, so that quitting on the
    // win panel loses nothing.
    void keepProgress();

    // The scenes the panels' buttons lead to (NEXT's, unless the run was
    // lost, and this one again) are read ahead, from the level's start, so
    // that a press only makes them.
    void prepareChoices(bool won);
    // The stored "level" NEXT moves on from, and the scene it then loads.
    int storedLevel(SettingsStore* store) const;
    int nextSceneIndex(const SceneManager& scenes, int level, Random& random) const;

    // The level the stars are kept for: the scene's build index, or the
    // stored level it was played as.
    int starsLevel() const;
    Routine delaypannel(Ref<GameObject> panel);
    std::string levelText() const;
    void endRun();

    std::string label_; // what the level label was set to, for a scene without one
    bool progressKept_ = false;
    int levelBeforeWin_ = 1; // the stored "level" the win moved on from
    // The stored "level" this scene began with. A second tab's progress
    // joined into the store during the run is not counted again: the win
    // moves on from the level that was played.
    int levelAtStart_ = 0;  // 0: not started
    int numberAtStart_ = 0; // the stored "levelnumber" it began with, likewise
    int bankedCoins_ = 0;
    int stars_ = 0;
    LevelScore::Tally rated_;
};

} // namespace peel
