#pragma once
#include <vector>

#include "engine/core/object.h"

namespace peel {

class Engine;
class Scene;

// How the running level is going: the coins collected (each coin once) and
// the hoops scored (each hoop once). Kept by the engine for the level whose
// press handler is registered; a new level starts it again from zero.
class LevelScore {
public:
    // The tally of the running level.
    static LevelScore& of(Engine& engine);

    int coins() const { return coins_; }
    int hoops() const { return int(hoops_.size()); }

    void coinCollected() { ++coins_; }
    void hoopScored(ObjectId hoop);

    // One star for reaching the finish, a second for half of the level's
    // coins, a third for nearly all of them (85 %) with every hoop scored.
    // A level without coins counts as all collected.
    static int stars(int coins, int coinsInLevel, int hoops, int hoopsInLevel);
    // The same for this tally against what the scene holds.
    int stars(Scene& scene) const;

private:
    ObjectId level_;
    int coins_ = 0;
    std::vector<ObjectId> hoops_;
};

} // namespace peel
