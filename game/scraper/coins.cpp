#include "game/scraper/coins.h"

#include <string>

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/physics/collider.h"
#include "engine/reflect/type_builder.h"
#include "engine/services/tween.h"
#include "game/scraper/click_listener.h"
#include "game/scraper/scraper_services.h"

namespace peel {

namespace {
// The count of one level, kept by the engine that runs it: a new level (a
// new press handler) starts it again from zero.
struct LevelCoinTally {
    ObjectId level;
    int count = 0;
};

LevelCoinTally& tallyFor(Engine& engine) {
    LevelCoinTally* tally = engine.find<LevelCoinTally>();
    if (!tally) tally = &engine.own(std::make_unique<LevelCoinTally>());
    const ObjectId level = ClickListener::instance ? ClickListener::instance.id() : ObjectId{};
    if (tally->level != level) *tally = {level, 0};
    return *tally;
}
} // namespace

int coins::collectedInLevel() {
    Engine* e = Engine::current();
    return e ? tallyFor(*e).count : 0;
}

void coins::update() {
    transform().rotate(Vec3(0, 0, SpinSpeed * engine().time().deltaTime), Space::Self);
    ++coincount_;
}

void coins::onTriggerEnter(Collider& other) {
    const GameObject& hit = other.gameObject();
    if (hit.compareTag("brick")) collect();
    if (hit.compareTag("spirel")) {
        // Off its platform at once, so it no longer rides along.
        transform().setParent(nullptr, true);
        collect();
    }
}

void coins::collect() {
    Engine& e = engine();
    scraper::playSound("coin");
    if (TweenManager* tw = scraper::tweens(e); tw && movepoint) {
        Ref<GameObject> self(gameObject());
        tw->move(transform(), movepoint->position(), FlightTime).onComplete([self] {
            if (self) self->setActive(false);
        });
    }
    LevelCoinTally& tally = tallyFor(e);
    if (!collected_) {
        collected_ = true;
        ++tally.count;
    }
    if (cointext) cointext->setText(" " + std::to_string(tally.count));
}

PEEL_REFLECT(coins, "coins") {
    type.base<Component>()
        .field("movepoint", &coins::movepoint)
        .field("cointext", &coins::cointext)
        .field("coincount_", &coins::coincount_);
}

} // namespace peel
