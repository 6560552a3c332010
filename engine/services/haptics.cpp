/*
 * Stamps each vibration request, passes it to the attached rumble, and records it whether or not a
 * device rumbled.
 */
#include "engine/services/haptics.h"

#include <algorithm>

#include "engine/core/engine.h"

namespace peel {

void Haptics::initialize() {
    initialized_ = true;
    ++initializeCount_;
}

void Haptics::vibrate(int milliseconds) {
    Request r;
    if (clock_) {
        r.frame = clock_->frameCount;
        r.time = clock_->unscaledTime;
    }
    // Negative lengths are recorded as 0 and never reach the rumble.
    r.milliseconds = std::max(0, milliseconds);
    if (rumble_ && r.milliseconds > 0) r.delivered = rumble_(r.milliseconds);
    requests_.push(r);
}

} // namespace peel
