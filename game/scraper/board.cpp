/*
 * Plays the confetti and switches on the coins when an object tagged "spirel" hits the board; an
 * unset reference is skipped.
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
    type.base<Component>().field("popers", &board::popers).field("coins", &board::coins);
}

} // namespace peel
