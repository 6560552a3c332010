/*
 * Tips a figure over when an object tagged spirel enters its trigger: the handler hands a short
 * rotation to the tween service and returns, and the confetti starts later from the tween's
 * completion callback.
 */
#include "game/scraper/stickman.h"

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/physics/collider.h"
#include "engine/reflect/type_builder.h"
#include "engine/services/tween.h"
#include "game/scraper/scraper_services.h"

namespace peel {

void stickman::onTriggerEnter(Collider& other) {
    if (!other.gameObject().compareTag("spirel")) return;
    Engine& e = engine();
    if (scraper::isMobilePlatform()) scraper::vibrate(e, 10);
    Transform* part = moveup.get();
    TweenManager* tw = scraper::tweens(e);
    if (!part || !tw) return;
    // The quaternion's x and y taken as degrees keep the tip within a degree of upright sideways.
    const Quat q = transform().rotation();
    // The callback holds its own reference instead of this component, and tests it again when the
    // tween ends, since the particle system may be gone by then.
    Ref<ParticleSystem> confetti = partypopers;
    tw->rotate(*part, Vec3(q.x, q.y, TippedAngle), 0.1f).onComplete([confetti] {
        if (confetti) confetti->Play();
    });
}

PEEL_REFLECT(stickman, "stickman") {
    type.doc("A stick figure that tips over when a spiral reaches it.");
    type.base<Component>()
        .field("moveup", &stickman::moveup)
        .doc("The part of the figure that is tipped over.")
        .field("partypopers", &stickman::partypopers)
        .doc("Confetti played once the figure has tipped.");
}

} // namespace peel
