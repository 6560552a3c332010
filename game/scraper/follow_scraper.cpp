/*
 * Places its object at the followed transform plus an offset in each update, and blends a timed
 * push towards a point into that. pushTowards starts or redirects the push by setting one clock;
 * update advances the clock, and pushed turns it into an eased share that weighs both position and
 * rotation. Without a followed transform update returns early, so the clock stands still.
 */
#include "game/scraper/follow_scraper.h"

#include <algorithm>
#include <cmath>

#include "engine/core/engine.h"
#include "engine/reflect/type_builder.h"

namespace peel {

void FollowScraper::pushTowards(const Vec3& point, Transform* watch) {
    pushPoint_ = point;
    watch_ = watch;
    watchOffset_ = watch ? point - watch->position() : Vec3(0);
    // The rest rotation is taken only when no push is under way; taken midway, a half-turned view
    // would become the one the camera returns to.
    if (pushClock_ < 0) {
        restRotation_ = transform().rotation();
        pushClock_ = 0;
    } else if (pushClock_ > PushIn + PushHold) {
        // On the way back out: in again from where it is.
        const float out = (pushClock_ - PushIn - PushHold) / PushOut;
        // The clock is set so that the share stays the same: at 1.0 s the way out is half done,
        // and the new clock of 0.075 s is half of the way in, so the view does not jump.
        pushClock_ = PushIn * (1 - out);
    } else if (pushClock_ > PushIn) {
        pushClock_ = PushIn; // held in: held again
    }
}

float FollowScraper::pushed() const {
    const float t = pushClock_;
    if (t < 0) return 0;
    float share;
    if (t < PushIn)
        share = t / PushIn;
    else if (t < PushIn + PushHold)
        share = 1;
    else
        share = std::max(0.0f, 1 - (t - PushIn - PushHold) / PushOut);
    return share * share * (3 - 2 * share); // eased at both ends
}

void FollowScraper::update() {
    Transform* target = scraper.get();
    if (!target) return;
    Vec3 at = target->position() + offset;
    if (pushClock_ >= 0) {
        pushClock_ += engine().time().deltaTime;
        if (pushClock_ > PushIn + PushHold + PushOut) {
            pushClock_ = -1;
            transform().setRotation(restRotation_);
        } else {
            const float share = pushed();
            at = glm::mix(at, pushPoint_ + pushView, share);
            const Vec3 seen = watch_ ? watch_->position() + watchOffset_ : pushPoint_;
            const Vec3 look = seen - at;
            // A vector of no length has no direction to normalize, so the rotation stays as it is
            // when the eye is on the point.
            if (glm::length(look) > 1e-3f)
                transform().setRotation(
                    math::slerp(restRotation_, math::lookRotation(glm::normalize(look)), share));
        }
    }
    transform().setPosition(at);
}

PEEL_REFLECT(FollowScraper, "FollowScraper") {
    type.doc("Keeps this object at offset from the followed transform (position only; the rotation stays the "
             "object's own); a camera pushed in on a point turns to it and eases back to its place.");
    type.base<Component>()
        .field("scraper", &FollowScraper::scraper)
        .doc("The blade the object follows.")
        .field("offset", &FollowScraper::offset)
        .doc("The object's offset from the blade, world units.")
        .field("pushView", &FollowScraper::pushView)
        .doc("Where a camera pushed in on a point closes in to, from that point, world units.");
}

} // namespace peel
