#include "game/scraper/follow_scraper.h"

#include "engine/reflect/type_builder.h"

namespace peel {

void FollowScraper::update() {
    if (Transform* target = scraper.get()) transform().setPosition(target->position() + offset);
}

PEEL_REFLECT(FollowScraper, "FollowScraper") {
    type.doc("Keeps this object at offset from the followed transform (position only; the rotation stays the "
             "object's own).");
    type.base<Component>()
        .field("scraper", &FollowScraper::scraper)
        .doc("The blade the object follows.")
        .field("offset", &FollowScraper::offset)
        .doc("The object's offset from the blade, world units.");
}

} // namespace peel
