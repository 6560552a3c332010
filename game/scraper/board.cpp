/*
 * Reacts to a collision with an object tagged "spirel" by playing the confetti and activating the
 * reward; no flag remembers an earlier hit, so another contact replays the confetti. Either
 * reference may be unset.
 */
#include "game/scraper/board.h"

#include "engine/physics/collision.h"
#include "engine/reflect/type_builder.h"

namespace peel {

void board::onCollisionEnter(const Collision& collision) {
    const GameObject* other = collision.gameObject();
    if (!other || !other->compareTag("spirel")) return;
    if (popers) popers->Play();
    if (coins) coins->setActive(true);
}

PEEL_REFLECT(board, "board") {
    type.doc("A board the spiral shoves aside: confetti and its reward when hit.");
    type.base<Component>()
        .field("popers", &board::popers)
        .doc("Confetti played when the spiral hits the board.")
        .field("coins", &board::coins)
        .doc("Reward shown when the spiral hits the board.");
}

} // namespace peel
