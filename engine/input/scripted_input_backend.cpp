#include "engine/input/scripted_input_backend.h"

#include <algorithm>
#include <functional>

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
    // Only the events due in this frame are touched: the entries are sorted,
    // the releases are a heap.
    auto& due = due_;
    due.clear();
    auto& entries = script_.entries;
    while (!releases_.empty() && releases_.front().frame <= frame) {
        std::pop_heap(releases_.begin(), releases_.end(), std::greater<>{});
        const Pending& p = releases_.back();
        InputEvent up = entries[p.entry].event;
        up.down = false;
        if (up.type == InputEvent::Type::Touch) up.phase = TouchPhase::Ended;
        due.push_back({p.order, 1, up});
        releases_.pop_back();
    }
    // Releases scheduled now are due in a later frame, so they join the heap
    // at once.
    auto take = [&](size_t index) {
        const InputScript::Entry& e = entries[index];
        due.push_back({e.order, 0, e.event});
        if (e.releaseAfterFrames > 0) {
            releases_.push_back({frame + uint64_t(e.releaseAfterFrames), index, e.order});
            std::push_heap(releases_.begin(), releases_.end(), std::greater<>{});
        }
    };
    while (nextFrame_ < byFrame_.size() && *entries[byFrame_[nextFrame_]].frame <= frame)
        take(byFrame_[nextFrame_++]);
    while (nextTime_ < byTime_.size() && *entries[byTime_[nextTime_]].time <= now)
        take(byTime_[nextTime_++]);
    // Releases of earlier presses come before this frame's new events.
    std::stable_sort(due.begin(), due.end(), [](const Due& a, const Due& b) {
        return a.part != b.part ? a.part > b.part : a.order < b.order;
    });
    for (auto& d : due)
        out.push_back(d.event);
}

// A script is not finished while a release is still owed, or a key would stay held.
bool ScriptedInputBackend::finished() const {
    return nextFrame_ >= byFrame_.size() && nextTime_ >= byTime_.size() && releases_.empty();
}

} // namespace peel
