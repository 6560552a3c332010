/*
 * Animates a wall's pieces around their recorded rest positions and times the refusal note. The
 * refuse and takeCrash methods start these effects, and update runs them down on scaled time, so a
 * frozen level holds them still. Entries of rest_ match childern by index, so the list must keep
 * its order while a shake runs. Pieces that have left the wall are skipped throughout.
 */
#include "game/scraper/bricks.h"

#include <cmath>

#include "engine/core/engine.h"
#include "engine/physics/box_collider.h"
#include "engine/physics/rigidbody.h"
#include "engine/reflect/type_builder.h"
#include "game/scraper/scraper_services.h"

namespace peel {

// Parentage is the test: a piece belongs to the wall only as its direct child. Detaching a piece
// is therefore enough to keep later shakes and crashes from moving it.
bool bricks::inWall(const GameObject& piece) const {
    return piece.transform().parent() == &transform();
}

void bricks::refuse() {
    scraper::playSound("refuse");
    if (dust) dust->Play();
    if (refusal) refusal->setActive(true);
    // A second refusal restarts the full time; it does not add to what is left.
    refusalLeft_ = refusalSeconds;
    shake(ShakeSeconds, 0.07f);
}

void bricks::takeCrash(const Vec3& point) {
    if (dust) dust->Play();
    // Ends a running shake first, so distances to the crash are measured from rest positions, not
    // swayed ones.
    settle();
    // The pieces around the crash are knocked out of the wall, away from the
    // scraper and outwards from where it hit; no draw of chance decides how.
    // The wall's own collider stays: the wall still stands where it was.
    for (const Ref<GameObject>& piece : childern) {
        if (!piece || !inWall(*piece)) continue;
        Vec3 out = piece->transform().position() - point;
        // Depth is ignored, so the reach is a circle in x and y: a piece 1.0 across and 0.4 up
        // lies about 1.08 away and is within 1.1.
        out.z = 0;
        if (glm::length(out) > CrashReach) continue;
        Rigidbody* body = piece->getComponent<Rigidbody>();
        if (!body) body = &piece->addComponent<Rigidbody>();
        piece->transform().setParent(nullptr, true);
        // A piece right at the crash point gives no direction to normalize, so it goes straight
        // up.
        const Vec3 side = glm::length(out) > 1e-3f ? glm::normalize(out) : Vec3(0, 1, 0);
        // With CrashSpeed 4.5, a piece directly to the right leaves at (2.25, 2.25, 4.5).
        body->setVelocity(side * (CrashSpeed * 0.5f) + Vec3(0, CrashSpeed * 0.5f, CrashSpeed));
        body->setAngularVelocity(Vec3(side.y, 0, -side.x) * 6.0f);
    }
    shake(ShakeSeconds, 0.12f);
}

// Settling first matters when shakes overlap: otherwise the swayed positions would be recorded as
// rest and the wall would drift. A null piece still gets an entry, which keeps the indices
// aligned.
void bricks::shake(float seconds, float amount) {
    settle();
    for (const Ref<GameObject>& piece : childern)
        rest_.push_back(piece ? piece->transform().localPosition() : Vec3(0));
    shakeLeft_ = shakeLength_ = seconds;
    shakeAmount_ = amount;
    shakeClock_ = 0;
}

void bricks::settle() {
    // The pieces still in the wall go back to where the shake found them.
    for (size_t i = 0; i < childern.size() && i < rest_.size(); ++i)
        if (childern[i] && inWall(*childern[i])) childern[i]->transform().setLocalPosition(rest_[i]);
    rest_.clear();
    shakeLeft_ = 0;
}

void bricks::update() {
    const float dt = engine().time().deltaTime;
    if (refusalLeft_ > 0) {
        refusalLeft_ -= dt;
        // The loss panel says the rest.
        if (scraper::lossPanelShown()) refusalLeft_ = 0;
        if (refusalLeft_ <= 0 && refusal) refusal->setActive(false);
    }
    if (shakeLeft_ <= 0) return;
    shakeLeft_ -= dt;
    shakeClock_ += dt;
    // Finishing here puts the pieces exactly at rest and keeps the fade below from going negative.
    if (shakeLeft_ <= 0) {
        settle();
        return;
    }
    // Rows sway against each other, twelve times a second, dying away.
    const float fade = shakeLeft_ / shakeLength_;
    // Halfway through a shake of amount 0.12 the fade is 0.5, so the swing stays within 0.06
    // either way.
    const float swing = shakeAmount_ * fade * std::sin(shakeClock_ * 2 * math::Pi * 12);
    for (size_t i = 0; i < childern.size() && i < rest_.size(); ++i) {
        if (!childern[i] || !inWall(*childern[i])) continue;
        const float side = (i % 2 == 0) ? 1.0f : -1.0f;
        childern[i]->transform().setLocalPosition(rest_[i] + Vec3(swing * side, 0, swing * 0.5f));
    }
}

PEEL_REFLECT(bricks, "bricks") {
    type.doc("A brick wall: its loose pieces, which fly apart when a spiral bursts it, and the dust that "
             "bursts with them. A wall that refuses a coil shudders, plays \"refuse\" and shows its note; a "
             "scraper crashing into it knocks out the pieces around the crash.");
    type.base<Component>()
        .field("childern", &bricks::childern)
        .doc("The wall's loose pieces, children of the wall.")
        .field("dust", &bricks::dust)
        .doc("Dust played when the wall bursts.")
        .field("toughness", &bricks::toughness)
        .doc("Seconds a coil must have peeled to burst the wall; a shorter coil is spent on it and the "
             "scraper crashes.")
        .field("refusal", &bricks::refusal)
        .doc("Shown while the wall refuses a coil too young for it (a note on screen).")
        .field("refusalSeconds", &bricks::refusalSeconds)
        .doc("How long the refusal note shows; it goes sooner when the loss panel shows.");
}

} // namespace peel
