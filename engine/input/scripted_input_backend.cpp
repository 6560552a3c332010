/*
 * Plays a script by walking two sorted index lists, one keyed by frame and one by time, each with
 * a cursor that only moves forward. Each poll collects the entries now due, adds releases owed by
 * earlier presses, orders the lot and appends it to the output.
 */
#include "engine/input/scripted_input_backend.h"

#include <algorithm>

#include "engine/core/engine.h"

namespace peel {

ScriptedInputBackend::ScriptedInputBackend(InputScript script) : script_(std::move(script)) {
    for (size_t i = 0; i < script_.entries.size(); ++i)
        (script_.entries[i].frame ? byFrame_ : byTime_).push_back(i);
    auto& en = script_.entries;
    // The sort must be stable so that entries with equal keys stay in file order.
    std::stable_sort(byFrame_.begin(), byFrame_.end(),
                     [&](size_t a, size_t b) { return *en[a].frame < *en[b].frame; });
    std::stable_sort(byTime_.begin(), byTime_.end(),
                     [&](size_t a, size_t b) { return *en[a].time < *en[b].time; });
}

void ScriptedInputBackend::poll(Engine& engine, std::vector<InputEvent>& out) {
    if (companion_) {
        dropped_.clear();
        companion_->poll(engine, dropped_);
    }
    const uint64_t frame = engine.time().frameCount;
    // A small tolerance so that 30 frames of 1/60 s reach "time": 0.5.
    const double now = engine.time().unscaledTime + 1e-4;
    if (!screenSent_) {
        screenSent_ = true;
        if (script_.screen) out.push_back(InputEvent::screenSize(*script_.screen));
    }
    auto& due = due_;
    auto& newReleases = newReleases_;
    due.clear();
    newReleases.clear();
    // Queues an event and, if it asks for one, its release: taken in frame 10 with
    // releaseAfterFrames 2, it is let go in frame 12. This counts frames for time-keyed entries
    // too.
    auto take = [&](const InputScript::Entry& e) {
        due.push_back({e.order, 0, e.event});
        if (e.releaseAfterFrames > 0) {
            InputEvent up = e.event;
            up.down = false;
            if (up.type == InputEvent::Type::Touch) up.phase = TouchPhase::Ended;
            newReleases.push_back({frame + uint64_t(e.releaseAfterFrames), e.order, up});
        }
    };
    // Comparing with <= rather than == delivers entries whose frame was passed without a poll.
    while (nextFrame_ < byFrame_.size() && *script_.entries[byFrame_[nextFrame_]].frame <= frame)
        take(script_.entries[byFrame_[nextFrame_++]]);
    while (nextTime_ < byTime_.size() && *script_.entries[byTime_[nextTime_]].time <= now)
        take(script_.entries[byTime_[nextTime_++]]);
    for (auto it = releases_.begin(); it != releases_.end();) {
        if (it->frame <= frame) {
            due.push_back({it->order, 1, it->event});
            it = releases_.erase(it);
        } else {
            ++it;
        }
    }
    // Releases of earlier presses come before this frame's new events.
    std::stable_sort(due.begin(), due.end(), [](const Due& a, const Due& b) {
        // The higher part goes first, so a key released and pressed again in one frame ends up
        // down.
        return a.part != b.part ? a.part > b.part : a.order < b.order;
    });
    for (auto& d : due)
        out.push_back(d.event);
    releases_.insert(releases_.end(), newReleases.begin(), newReleases.end());
}

// A script is not finished while a release is still owed, or a key would stay held.
bool ScriptedInputBackend::finished() const {
    return nextFrame_ >= byFrame_.size() && nextTime_ >= byTime_.size() && releases_.empty();
}

} // namespace peel
