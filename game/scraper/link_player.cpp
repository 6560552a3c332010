/*
 * Adds scrapers to the rig when its trigger meets a gate tagged "multiply", and sends them to
 * their places by tweens. Each clone is parented to the rig and appended to spwand_scraper, and
 * its index there decides its goal: the first two go to the two points through moveOut, later ones
 * to the place that placeBehind works out. With an empty list, one gate fills both points and the
 * first place behind.
 */
#include "game/scraper/link_player.h"

#include "engine/core/engine.h"
#include "engine/core/scene.h"
#include "engine/physics/collider.h"
#include "engine/reflect/type_builder.h"
#include "engine/services/tween.h"
#include "game/scraper/scraper_services.h"

namespace peel {

void Link_Player::onTriggerEnter(Collider& other) {
    GameObject& gate = other.gameObject();
    if (!gate.compareTag("multiply")) return;
    // A gate counts once.
    gate.setTag("Untagged");
    // The gate is spent before this check, so a rig without a template or parent uses it up and
    // gains nothing.
    if (!scraper_spwan || !parent) return;
    for (int i = 0; i < ScrapersPerGate; ++i) {
        GameObject& clone =
            scene().instantiate(*scraper_spwan, parent->transform().position(), transform().rotation());
        clone.transform().setParent(&parent->transform(), true);
        spwand_scraper.push_back(clone);
        // One pair of moves per scraper in the list; the first to arrive
        // kills the rest, so each of the first two moves once.
        for (size_t n = 0; n < spwand_scraper.size(); ++n) {
            if (spwand_scraper.size() > 0 && spwand_scraper[0] && point1)
                moveOut(*spwand_scraper[0], *point1, 1);
            if (spwand_scraper.size() > 1 && spwand_scraper[1] && point2)
                moveOut(*spwand_scraper[1], *point2, 2);
        }
        // Index of the clone just added; below 2 it has a point of its own, and placeBehind would
        // wrap its unsigned n - 2.
        const size_t n = spwand_scraper.size() - 1;
        if (n >= 2)
            if (TweenManager* tw = scraper::tweens(engine()))
                tw->localMove(clone.transform(), placeBehind(n), 1).setEase(Ease::Linear);
    }
}

Vec3 Link_Player::placeBehind(size_t n) const {
    // With the default spacing, n = 2 gives (-0.5, 0, 0), n = 3 gives (0.5, 0, 0) and n = 4 starts
    // the next row at (-0.5, 0, -1.4).
    const size_t k = n - 2;
    const float side = k % 2 == 0 ? -0.5f : 0.5f;
    return Vec3(side * spacing.x, 0, -spacing.z * float(k / 2));
}

void Link_Player::moveOut(GameObject& scraper, const Transform& point, float duration) {
    TweenManager* tw = scraper::tweens(engine());
    if (!tw) return;
    // The callback holds a Ref, not a plain reference, because the scraper can be destroyed before
    // its move ends.
    Ref<Transform> mover(scraper.transform());
    tw->move(*mover, point.position(), duration).setEase(Ease::Linear).onComplete([mover] {
        if (!mover) return;
        if (TweenManager* again = scraper::tweens(mover->engine())) again->kill(*mover);
    });
}

PEEL_REFLECT(Link_Player, "Link_Player") {
    type.doc("On the scraper rig: a multiplier gate adds three scrapers; the first two of the rig move out "
             "to point1 and point2, and the later ones glide to places of their own behind the scraper, two "
             "abreast, so that no two ride on top of each other.");
    type.base<Component>()
        .field("scraper_spwan", &Link_Player::scraper_spwan)
        .doc("Template of an extra scraper.")
        .field("parent", &Link_Player::parent)
        .doc("The rig under which extra scrapers are placed.")
        .field("spwand_scraper", &Link_Player::spwand_scraper)
        .doc("The rig's scrapers, oldest first.")
        .field("point1", &Link_Player::point1)
        .doc("Target of the first listed scraper.")
        .field("point2", &Link_Player::point2)
        .doc("Target of the second listed scraper.")
        .field("spacing", &Link_Player::spacing)
        .doc("Between two places behind: across (x) and back (z), in the parent's space.");
}

} // namespace peel
