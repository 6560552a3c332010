/*
 * Chains two x tweens: one leg out from the start, then an endless yoyo between the far point and
 * the start.
 */
#include "game/scraper/saw.h"

#include "engine/core/engine.h"
#include "engine/reflect/type_builder.h"
#include "engine/services/tween.h"
#include "game/scraper/scraper_services.h"

namespace peel {

void saw::start() {
    TweenManager* tw = scraper::tweens(engine());
    if (!tw) return;
    // The callback may outlive the saw, so it holds a Ref and checks it.
    Ref<Transform> self(transform());
    tw->moveX(transform(), transform().position().x - Swing, Leg).setEase(Ease::Linear).onComplete([self] {
        if (!self) return;
        TweenManager* again = scraper::tweens(self->engine());
        if (!again) return;
        // From x = 4 the first leg ends at 1.5; this one swings between 1.5 and 4.
        again->moveX(*self, self->position().x + Swing, Leg)
            .setEase(Ease::Linear)
            .setLoops(-1, LoopType::Yoyo);
    });
}

PEEL_REFLECT(saw, "saw") {
    type.doc(
        "A saw swinging back and forth along x: from its start to 2.5 units left and back, 0.5 s a leg.");
    type.base<Component>();
}

} // namespace peel
