/*
 * Turns the object by speed times the frame's scaled time, so the rate does not depend on frame
 * rate: at 50, a 0.02 s frame adds 1 degree.
 */
#include "game/scraper/diamond_rotate.h"

#include "engine/core/engine.h"
#include "engine/core/transform.h"
#include "engine/reflect/type_builder.h"

namespace peel {

void DiamondRotate::update() {
    transform().rotate(Vec3(0, speed * engine().time().deltaTime, 0), Space::Self);
}

PEEL_REFLECT(DiamondRotate, "DiamondRotate") {
    type.doc("A decoration spinning about its local y axis.");
    type.base<Component>().field("speed", &DiamondRotate::speed).doc("Spin rate.");
}

} // namespace peel
