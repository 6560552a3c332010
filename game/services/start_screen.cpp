/*
 * Switches its own object off at the first update that finds the time scale above zero, which also
 * ends its own updates.
 */
#include "game/services/start_screen.h"

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/reflect/type_builder.h"

namespace peel {

void StartScreen::update() {
    if (engine().time().timeScale > 0) gameObject().setActive(false);
}

PEEL_REFLECT(StartScreen, "StartScreen") {
    type.doc(
        "What a level shows while it waits, frozen, for the first press (the wallet, the way to the shop).");
    type.base<Component>();
}

} // namespace peel
