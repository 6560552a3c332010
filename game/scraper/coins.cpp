/*
 * Spins the coin and collects it on touching a "brick" or "spirel" trigger. Each such contact
 * plays the sound, starts the move and refreshes the label, but collected_ lets the score, the pop
 * and the counter's flight happen only once. The total lives in LevelScore, so all coins of a
 * level share it.
 */
#include "game/scraper/coins.h"

#include <string>

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/physics/collider.h"
#include "engine/reflect/type_builder.h"
#include "engine/services/tween.h"
#include "game/scraper/coin_counter.h"
#include "game/scraper/level_score.h"
#include "game/scraper/scraper_services.h"

namespace peel {

int coins::collectedInLevel(Engine& engine) {
    return LevelScore::of(engine).coins();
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
    // Without a tween manager or a movepoint the coin stays put but still scores. The callback
    // holds a Ref because the coin may be destroyed before the move ends.
    if (TweenManager* tw = scraper::tweens(e); tw && movepoint) {
        Ref<GameObject> self(gameObject());
        tw->move(transform(), movepoint->position(), FlightTime).onComplete([self] {
            if (self) self->setActive(false);
        });
    }
    LevelScore& score = LevelScore::of(e);
    if (!collected_) {
        // Set before scoring, so a second collider touching the coin cannot pay again.
        collected_ = true;
        score.coinCollected();
        pop();
        CoinCounter::launchFrom(e, transform().position());
    }
    // Written after the count is raised, so the label includes this coin.
    if (cointext) cointext->setText(" " + std::to_string(score.coins()));
}

// Grows the look to 1.7 times its size in 0.1 s, then shrinks it to nothing in 0.15 s, together
// PopTime. The callbacks capture the Ref and the size by value because they run after this method
// has returned.
void coins::pop() {
    TweenManager* tw = scraper::tweens(engine());
    if (!tw || !look) return;
    Ref<Transform> shown = look;
    const Vec3 size = look->localScale();
    tw->scale(*look, size * 1.7f, PopTime * 0.4f).setEase(Ease::OutQuad).onComplete([shown, size] {
        if (!shown) return;
        if (TweenManager* again = scraper::tweens(shown->engine()))
            again->scale(*shown, Vec3(0), PopTime * 0.6f).setEase(Ease::InQuad).onComplete([shown, size] {
                if (!shown) return;
                shown->gameObject().setActive(false);
                // Restored only once hidden, so the full size does not flash up, yet the look is
                // right if activated again.
                shown->setLocalScale(size);
            });
    });
}

PEEL_REFLECT(coins, "coins") {
    type.doc("A spinning coin that the spiral, or a flying brick, sends to the collection point.");
    type.base<Component>()
        .field("movepoint", &coins::movepoint)
        .doc("Where a collected coin flies.")
        .field("cointext", &coins::cointext)
        .doc("The level's coin label.")
        .field("look", &coins::look)
        .doc("What the coin looks like (a child): popped and hidden when collected.")
        .field("coincount_", &coins::coincount_)
        .doc("The coin's counter (see Left to the implementer).");
}

} // namespace peel
