#pragma once
#include <optional>
#include <vector>

#include "engine/core/object.h"

namespace peel {

class Engine;
class GameObject;
class Scene;

// How the running level is going: the coins collected (each coin once), the
// hoops scored (each hoop once) and how far the scraper has come. Kept by
// the engine for the level whose press handler is registered; a new level
// starts it again from zero.
class LevelScore {
public:
    // The tally of the running level.
    static LevelScore& of(Engine& engine);

    int coins() const { return coins_; }
    int hoops() const { return int(hoops_.size()); }

    void coinCollected() { ++coins_; }
    void hoopScored(ObjectId hoop);

    // What a run took against what its course holds.
    struct Tally {
        int coins = 0, coinsInLevel = 0;
        int walls = 0, wallsInLevel = 0; // walls burst
        int hoops = 0, hoopsInLevel = 0;
    };
    // This run so far against what the scene holds (a wall whose collider is
    // off has been burst).
    Tally tally(Scene& scene) const;

    // The stars a won run earns: one for reaching the finish, a second for
    // half of the course's coins with half of its walls burst, a third for
    // nearly all the coins (85 %) with every wall burst and every hoop
    // scored. A course without coins or walls counts them as all taken.
    static int stars(const Tally& tally);

    // How far the scraper has come from where it stood when first asked (the
    // level's start) to the finish (the object tagged "endpoint"): 0 to 1.
    // None without a scraper or a finish ahead of the start.
    std::optional<float> progress(Scene& scene);

private:
    ObjectId level_;
    int coins_ = 0;
    std::vector<ObjectId> hoops_;
    std::optional<float> startZ_;
    // The finish, looked up once a level rather than by a scan of the scene every frame.
    Ref<GameObject> finish_;
};

} // namespace peel
