/*
 * Slides the object along the fixed right and forward axes by the player's input, scaled by frame
 * time so that the pace does not depend on the frame rate.
 */
#include "game/scraper/move.h"

#include "engine/core/engine.h"
#include "engine/core/transform.h"
#include "engine/input/input.h"
#include "engine/reflect/type_builder.h"

namespace peel {

void Move::update() {
    const Input& input = Input::of(engine());
    const float dt = engine().time().deltaTime;
    Transform& t = transform();
    t.setPosition(t.position() + math::Right * input.getAxis("Horizontal") * Speed * dt);
    // Reads the position again, so the sideways step just written is kept.
    t.setPosition(t.position() + math::Forward * input.getAxis("Vertical") * Speed * dt);
}

PEEL_REFLECT(Move, "Move") {
    type.doc("Moves the object with the \"Horizontal\" and \"Vertical\" axes (a tester's mover).");
    type.base<Component>().stored("Speed", &Move::Speed).doc("Units per second per unit of axis input.");
}

} // namespace peel
