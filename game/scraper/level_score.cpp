/*
 * Finds or creates the tally that the engine owns and works out the star rating. Each call to of()
 * compares the press handler's id with the one the tally was started for and resets the tally in
 * place when they differ, so counts never carry over between handlers.
 */
#include "game/scraper/level_score.h"

#include <algorithm>
#include <memory>

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/scene.h"
#include "game/scraper/basketball.h"
#include "game/scraper/click_listener.h"
#include "game/scraper/coins.h"

namespace peel {

LevelScore& LevelScore::of(Engine& engine) {
    LevelScore* score = engine.find<LevelScore>();
    if (!score) score = &engine.own(std::make_unique<LevelScore>());
    // Having no handler counts as an id of its own, the default one.
    const ObjectId level = ClickListener::instance ? ClickListener::instance.id() : ObjectId{};
    if (score->level_ != level) {
        *score = LevelScore{};
        score->level_ = level;
    }
    return *score;
}

void LevelScore::hoopScored(ObjectId hoop) {
    if (std::find(hoops_.begin(), hoops_.end(), hoop) == hoops_.end()) hoops_.push_back(hoop);
}

int LevelScore::stars(int coins, int coinsInLevel, int hoops, int hoopsInLevel) {
    // Coins from elsewhere (a hoop's burst, a later level's copy) never count past the whole.
    const double share = coinsInLevel > 0 ? std::min(1.0, double(coins) / coinsInLevel) : 1.0;
    int stars = 1;
    if (share >= 0.5) ++stars;
    // With 18 of 20 coins the share is 0.9: three stars if every hoop is scored, two if one is
    // missing.
    if (share >= 0.85 && hoops >= hoopsInLevel) ++stars;
    return stars;
}

int LevelScore::stars(Scene& scene) const {
    int coinsInLevel = 0, hoopsInLevel = 0;
    scene.forEachObject([&](GameObject& go) {
        coinsInLevel += go.getComponent<peel::coins>() != nullptr;
        hoopsInLevel += go.getComponent<basketball>() != nullptr;
    });
    return stars(coins_, coinsInLevel, hoops(), hoopsInLevel);
}

} // namespace peel
