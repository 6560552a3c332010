/*
 * Times each phase of a frame as the gap since the previous mark and keeps the finished frames in
 * a ring, where a new frame overwrites the oldest once it is full.
 */
#include "engine/inspector/frame_timeline.h"

namespace peel {

FrameTimeline::FrameTimeline(size_t frames) : ring_(frames ? frames : 1) {}

void FrameTimeline::frameStarted() {
    current_.fill(0);
    last_ = Clock::now();
}

void FrameTimeline::phaseEnded(FramePhase phase) {
    auto now = Clock::now();
    // Added rather than assigned, so a phase that ends several times in a frame shows its whole
    // cost.
    current_[size_t(phase)] += std::chrono::duration<float, std::milli>(now - last_).count();
    last_ = now;
}

void FrameTimeline::frameEnded() {
    ring_[next_] = current_;
    next_ = (next_ + 1) % ring_.size();
    if (filled_ < ring_.size()) ++filled_;
}

std::vector<float> FrameTimeline::phase(FramePhase p) const {
    std::vector<float> out(filled_);
    for (size_t i = 0; i < filled_; ++i)
        out[i] = frame(i)[size_t(p)];
    return out;
}

FrameTimeline::Times FrameTimeline::average() const {
    Times sum{};
    for (size_t i = 0; i < filled_; ++i)
        for (size_t k = 0; k < sum.size(); ++k)
            sum[k] += frame(i)[k];
    if (filled_)
        for (float& v : sum)
            v /= float(filled_);
    return sum;
}

} // namespace peel
