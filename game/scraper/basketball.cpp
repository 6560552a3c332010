/*
 * Pays out for a collider tagged "spirel" entering the trigger: the coin sound plays, LevelScore
 * is told of the hoop under this component's id, and the effects and the board respond. Every
 * reference is optional, and an unset one skips just its own step.
 */
#include "game/scraper/basketball.h"

#include "engine/core/engine.h"
#include "engine/physics/collider.h"
#include "engine/reflect/type_builder.h"
#include "engine/services/tween.h"
#include "game/scraper/level_score.h"
#include "game/scraper/scraper_services.h"

namespace peel {

void basketball::onTriggerEnter(Collider& other) {
    if (!other.gameObject().compareTag("spirel")) return;
    scraper::playSound("coin");
    LevelScore::of(engine()).hoopScored(id());
    if (coins) coins->Play();
    if (partypopers) partypopers->Play();
    if (basket)
        if (TweenManager* tw = scraper::tweens(engine())) {
            Ref<Transform> hoop(basket->transform());
            // The second tween starts only when the first completes, so the hoop goes to 5 and
            // ends at 2.5. The callback tests its Ref because the hoop may be gone by then.
            tw->scale(*hoop, 5.0f, 0.1f).onComplete([hoop] {
                if (!hoop) return;
                if (TweenManager* again = scraper::tweens(hoop->engine())) again->scale(*hoop, 2.5f, 0.1f);
            });
        }
    // The turn is relative, so a second entry adds another 90 degrees.
    if (board) board->rotate(Vec3(0, 0, 90), Space::Self);
}

PEEL_REFLECT(basketball, "basketball") {
    type.doc("A goal hoop that pays out when the spiral drops through it.");
    type.base<Component>()
        .field("basket", &basketball::basket)
        .doc("The hoop, pulsed on a score.")
        .field("board", &basketball::board)
        .doc("The backboard, turned on a score.")
        .field("coins", &basketball::coins)
        .doc("Coin burst.")
        .field("partypopers", &basketball::partypopers)
        .doc("Confetti.");
}

} // namespace peel
