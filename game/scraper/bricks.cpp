#include "game/scraper/bricks.h"

#include "engine/reflect/type_builder.h"

namespace peel {

PEEL_REFLECT(bricks, "bricks") {
    type.doc("A brick wall: its loose pieces, which fly apart when a spiral bursts it, and the dust that "
             "bursts with them.");
    type.base<Component>()
        .field("childern", &bricks::childern)
        .doc("The wall's loose pieces, children of the wall.")
        .field("dust", &bricks::dust)
        .doc("Dust played when the wall bursts.")
        .field("toughness", &bricks::toughness)
        .doc("Seconds a coil must have peeled to burst the wall; a shorter coil is spent on it and the "
             "scraper crashes.");
}

} // namespace peel
