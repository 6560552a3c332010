/*
 * Registers the wall's fields by name for reflection; the component adds no behaviour here.
 */
#include "game/scraper/bricks.h"

#include "engine/reflect/type_builder.h"

namespace peel {

PEEL_REFLECT(bricks, "bricks") {
    type.base<Component>()
        .field("childern", &bricks::childern)
        .field("dust", &bricks::dust)
        .field("toughness", &bricks::toughness);
}

} // namespace peel
