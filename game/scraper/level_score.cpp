/*
 * Counts what the running level has yielded, rates a run in stars and measures the way to the
 * finish. of finds or creates the engine's score and is the place where a change of level is
 * noticed. tally scans the scene and fills the counts that stars then judges, while progress
 * remembers the start and the finish between calls.
 */
#include "game/scraper/level_score.h"

#include <algorithm>
#include <memory>

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/scene.h"
#include "engine/physics/box_collider.h"
#include "game/scraper/basketball.h"
#include "game/scraper/bricks.h"
#include "game/scraper/click_listener.h"
#include "game/scraper/coins.h"
#include "game/scraper/scraper_movement.h"

namespace peel {

LevelScore& LevelScore::of(Engine& engine) {
    LevelScore* score = engine.find<LevelScore>();
    if (!score) score = &engine.own(std::make_unique<LevelScore>());
    const ObjectId level = ClickListener::instance ? ClickListener::instance.id() : ObjectId{};
    // Assigning a fresh object clears coins, hoops, start and finish together; the level id must
    // be stored after it, or the next call would clear again.
    if (score->level_ != level) {
        *score = LevelScore{};
        score->level_ = level;
    }
    return *score;
}

void LevelScore::hoopScored(ObjectId hoop) {
    if (std::find(hoops_.begin(), hoops_.end(), hoop) == hoops_.end()) hoops_.push_back(hoop);
}

LevelScore::Tally LevelScore::tally(Scene& scene) const {
    Tally t;
    t.coins = coins_;
    t.hoops = hoops();
    scene.forEachObject([&](GameObject& go) {
        t.coinsInLevel += go.getComponent<peel::coins>() != nullptr;
        t.hoopsInLevel += go.getComponent<basketball>() != nullptr;
        if (go.getComponent<bricks>()) {
            ++t.wallsInLevel;
            const auto* box = go.getComponent<BoxCollider>();
            // A wall without a box collider counts in the whole but not as burst.
            t.walls += box && !box->enabled();
        }
    });
    return t;
}

int LevelScore::stars(const Tally& t) {
    // What was taken from elsewhere (a hoop's burst, a later level's copy) never counts past the whole.
    const auto share = [](int got, int of) { return of > 0 ? std::min(1.0, double(got) / of) : 1.0; };
    const double coins = share(t.coins, t.coinsInLevel), walls = share(t.walls, t.wallsInLevel);
    int stars = 1;
    // With 10 of 20 coins and 2 of 4 walls a run gets two stars; 17 of 20 coins with all walls and
    // hoops gets three.
    if (coins >= 0.5 && walls >= 0.5) ++stars;
    if (coins >= 0.85 && walls >= 1 && t.hoops >= t.hoopsInLevel) ++stars;
    return stars;
}

std::optional<float> LevelScore::progress(Scene& scene) {
    const ClickListener* press = ClickListener::instance.get();
    const ScraperMovement* body = press ? press->_scrapermovement.get() : nullptr;
    GameObject* finish = finish_.get();
    if (!finish) {
        finish = scene.findWithTag("endpoint");
        finish_ = Ref<GameObject>(finish);
    }
    if (!body || !finish) return std::nullopt;
    const float z = body->transform().position().z;
    // The first call that finds both scraper and finish fixes the start: from z = 10 with the
    // finish at 110, standing at 35 gives 0.25.
    if (!startZ_) startZ_ = z;
    const float length = finish->transform().position().z - *startZ_;
    if (length <= 0) return std::nullopt;
    return std::clamp((z - *startZ_) / length, 0.0f, 1.0f);
}

} // namespace peel
