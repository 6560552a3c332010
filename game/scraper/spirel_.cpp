#include "game/scraper/spirel_.h"

#include "engine/anim/animator.h"
#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/physics/box_collider.h"
#include "engine/physics/collision.h"
#include "engine/physics/rigidbody.h"
#include "engine/reflect/type_builder.h"
#include "engine/services/tween.h"
#include "game/scraper/bricks.h"
#include "game/scraper/click_listener.h"
#include "game/scraper/follow_scraper.h"
#include "game/scraper/mesh_generator.h"
#include "game/scraper/ragdoll.h"
#include "game/scraper/scraper_movement.h"
#include "game/scraper/scraper_services.h"

namespace peel {

void Spirel_::onCollisionEnter(const Collision& collision) {
    GameObject* other = collision.gameObject();
    if (!other) return;
    // A spiral bursts one wall, and only a wall it is old enough for; on any
    // other wall it crumbles, and that wall stays whole and stays fatal.
    if (other->compareTag("bricks")) {
        auto* pieces = other->getComponent<bricks>();
        if (istrigger)
            crumbleOn(*other);
        else if (pieces && peeledSeconds() < pieces->toughness)
            refusedBy(*pieces);
        else
            burstWall(*other);
    }
    if (other->compareTag("board")) shoveBoard(*other);
    if (other->compareTag("stickmanbox")) other->setActive(false);
}

void Spirel_::burstWall(GameObject& wall) {
    Engine& e = engine();
    scraper::playSound("brick");
    istrigger = true;
    scraper::vibrate(e, 100);
    scraper::shakeCamera(e, 0.5f, 10);
    if (auto* box = wall.getComponent<BoxCollider>()) box->setEnabled(false);
    auto* pieces = wall.getComponent<bricks>();
    if (!pieces) return;
    if (pieces->dust) pieces->dust->Play();
    // Copy: detaching a piece must not disturb the walk over the list.
    const std::vector<Ref<GameObject>> list = pieces->childern;
    for (const Ref<GameObject>& piece : list) {
        if (!piece) continue;
        Rigidbody* body = piece->getComponent<Rigidbody>();
        if (!body) body = &piece->addComponent<Rigidbody>();
        Random& random = e.random();
        const float x = float(random.range(-1000, 0)); // a whole number in [-1000, -1]
        const float y = random.range(-forwardforce_brick, forwardforce_brick);
        const float z = random.range(-forwardforce_brick, forwardforce_brick);
        body->addForce({x, y, z}, ForceMode::Force);
        piece->transform().setParent(nullptr, true);
    }
}

void Spirel_::crumbleOn(GameObject& wall) {
    // The coil breaks up against the wall in a puff of dust, so that nothing
    // holds the scraper off the wall.
    istrigger = true;
    if (auto* pieces = wall.getComponent<bricks>())
        if (pieces->dust) pieces->dust->Play();
    scraper::playHit();
    scraper::shakeCamera(engine(), 0.2f, 10);
    scene().destroy(gameObject());
}

void Spirel_::refusedBy(bricks& wall) {
    // Too young for the wall: the wall says so, and the coil is spent on it.
    istrigger = true;
    wall.refuse();
    scraper::shakeCamera(engine(), 0.3f, 10);
    scene().destroy(gameObject());
}

double Spirel_::peeledSeconds() const {
    const auto* generator = gameObject().getComponent<MeshGenerator>();
    if (!generator || !generator->started()) return 0;
    const double end = generator->scrape ? double(engine().time().time) : double(generator->tEnd);
    return end - double(generator->tZero);
}

void Spirel_::shoveBoard(GameObject& board) {
    Engine& e = engine();
    if (scraper::isMobilePlatform()) scraper::vibrate(e, 10);
    if (TweenManager* tw = scraper::tweens(e)) {
        Ref<GameObject> target(board);
        tw->moveZ(board.transform(), transform().position().z + 1, 0.1f)
            .setEase(Ease::Linear)
            .onComplete([target] {
                if (target && target->transform().childCount() > 1)
                    target->transform().child(1)->gameObject().setActive(true);
            });
    }
    if (auto* box = board.getComponent<BoxCollider>()) box->setEnabled(false);
}

void Spirel_::onTriggerEnter(Collider& other) {
    GameObject& figure = other.gameObject();
    if (!figure.compareTag("stickman")) return;
    Engine& e = engine();
    scraper::playSound("stickman");
    // Knocked over: the scraper may now touch it, and later spirals ignore it.
    figure.setTag("Untagged");
    if (scraper::isMobilePlatform()) scraper::vibrate(e, 10);
    if (auto* animator = figure.getComponent<Animator>()) animator->setEnabled(false);
    scraper::shakeCamera(e, 0.5f, 10);
    // The camera pushes in on a ragdoll figure and watches it come apart as
    // it flies (its first body is its hips). A stick figure only tips over,
    // under the coil: nothing there to push in on.
    auto* doll = figure.getComponent<ragdoll>();
    if (!doll || doll->rb.empty() || !doll->rb.front()) return;
    if (ClickListener* listener = ClickListener::instance.get())
        if (ScraperMovement* body = listener->_scrapermovement.get())
            if (FollowScraper* camera = body->_camScript.get(); camera && camera->enabled())
                camera->pushTowards(figure.transform().position() + Vec3(0, FigureFocusHeight, 0),
                                    &doll->rb.front()->transform());
}

PEEL_REFLECT(Spirel_, "Spirel_") {
    type.doc("The spiral's side of an impact: bursts the first brick wall it meets unless the wall is "
             "tougher than the coil is old; on a wall it cannot burst it crumbles and the wall stands (a "
             "wall too tough for it refuses it, plays \"refuse\" and shows its note).");
    type.base<Component>()
        .field("forwardforce_brick", &Spirel_::forwardforce_brick)
        .doc("Bound of the random y and z force components on burst brick pieces.")
        .field("istrigger", &Spirel_::istrigger)
        .doc("This spiral has already burst a wall.");
}

} // namespace peel
