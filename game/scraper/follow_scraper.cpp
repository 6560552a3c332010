/*
 * Sets the position to the target's plus an offset that the target's rotation does not turn;
 * without a target the object stays put.
 */
#include "game/scraper/follow_scraper.h"

#include "engine/reflect/type_builder.h"

namespace peel {

void FollowScraper::update() {
    if (Transform* target = scraper.get()) transform().setPosition(target->position() + offset);
}

PEEL_REFLECT(FollowScraper, "FollowScraper") {
    type.base<Component>().field("scraper", &FollowScraper::scraper).field("offset", &FollowScraper::offset);
}

} // namespace peel
