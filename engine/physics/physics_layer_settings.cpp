/*
 * Switches off collisions between listed pairs of layers while the component lives, and puts the
 * earlier settings back afterwards. On awake each valid pair's present flag is saved in
 * `previous_` before the pair is set to ignored; onDestroy replays those saved flags onto the
 * world. Pairs that fail the check are logged and skipped, and leave nothing to undo.
 */
#include "engine/physics/physics_layer_settings.h"

#include <cmath>

#include "engine/core/engine.h"
#include "engine/physics/physics_world.h"
#include "engine/reflect/type_builder.h"

namespace peel {

void PhysicsLayerSettings::awake() {
    PhysicsWorld* world = physicsWorldOf(engine());
    if (!world) {
        logWarning(cat("PhysicsLayerSettings on '", gameObject().name(), "': no physics in this engine"));
        return;
    }
    for (size_t i = 0; i < ignoredPairs.size(); ++i) {
        const Vec2& p = ignoredPairs[i];
        int a = int(std::lround(p.x)), b = int(std::lround(p.y));
        // Comparing the rounded value with the original turns fractions away: 3.4 rounds to 3, and
        // 3 != 3.4.
        if (a < 0 || a > 31 || b < 0 || b > 31 || float(a) != p.x || float(b) != p.y) {
            logWarning(cat("PhysicsLayerSettings on '", gameObject().name(), "': ignoredPairs[", i,
                           "] is not a pair of layers 0 to 31"));
            continue;
        }
        // Read before the set below: a colliding pair listed twice saves false, then true.
        previous_.push_back({a, b, world->getIgnoreLayerCollision(a, b)});
        world->ignoreLayerCollision(a, b, true);
    }
}

void PhysicsLayerSettings::onDestroy() {
    PhysicsWorld* world = physicsWorldOf(engine());
    if (!world) return;
    // Undone in reverse, so a pair listed twice comes back to what it was.
    for (auto it = previous_.rbegin(); it != previous_.rend(); ++it)
        world->ignoreLayerCollision(it->a, it->b, it->ignored);
    previous_.clear();
}

PEEL_REFLECT(PhysicsLayerSettings, "PhysicsLayerSettings") {
    type.doc(
        "The collision matrix as scene data: each pair of layers listed here stops colliding while the "
        "component lives (a scene's own settings: when the scene goes, the matrix is as it was before).");
    type.base<Component>()
        .field("ignoredPairs", &PhysicsLayerSettings::ignoredPairs)
        .doc("(layer a, layer b) pairs, layers 0 to 31.");
}

} // namespace peel
