/*
 * Answers the touch of an object tagged spirel by freeing the listed bodies and giving each the
 * same three forces.
 */
#include "game/scraper/ragdoll.h"

#include "engine/core/game_object.h"
#include "engine/physics/collider.h"
#include "engine/reflect/type_builder.h"
#include "game/scraper/scraper_services.h"

namespace peel {

void ragdoll::onTriggerEnter(Collider& other) {
    if (!other.gameObject().compareTag("spirel")) return;
    for (const Ref<Rigidbody>& body : rb) {
        scraper::playSound("stickman");
        if (!body) continue;
        // Comes before the forces, since a kinematic body does not respond to them.
        body->isKinematic = false;
        // Nothing remembers an earlier hit, so another spiral shoves the bodies again.
        body->addForce(math::Forward * 5000.0f, ForceMode::Force);
        body->addForce(math::Up * 2000.0f, ForceMode::Force);
        body->addForce(-math::Right * 3000.0f, ForceMode::Force);
    }
}

PEEL_REFLECT(ragdoll, "ragdoll") {
    type.doc("A ragdoll figure whose bodies are flung forward, up and left by a spiral.");
    type.base<Component>().field("rb", &ragdoll::rb).doc("The bodies that are flung.");
}

} // namespace peel
