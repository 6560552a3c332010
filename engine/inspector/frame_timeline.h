#pragma once
#include <array>
#include <chrono>
#include <vector>

#include "engine/core/frame_probe.h"

namespace peel {

// How long each phase of the latest frames took, for the inspector's
// frame-time graph. Attached to the engine only while the inspector is open.
class FrameTimeline final : public FrameProbe {
public:
    using Times = std::array<float, framePhaseCount>; // milliseconds by phase

    explicit FrameTimeline(size_t frames = 240);

    void frameStarted() override;
    void phaseEnded(FramePhase phase) override;
    void frameEnded() override;

    // The frames kept, oldest first.
    size_t size() const { return filled_; }
    const Times& frame(size_t i) const { return ring_[(next_ + ring_.size() - filled_ + i) % ring_.size()]; }
    // One phase across the frames kept, oldest first (what a graph plots).
    std::vector<float> phase(FramePhase p) const;
    // The mean of the frames kept.
    Times average() const;
    void clear() { filled_ = next_ = 0; }

private:
    using Clock = std::chrono::steady_clock;
    std::vector<Times> ring_;
    size_t next_ = 0, filled_ = 0;
    Times current_{};
    Clock::time_point last_;
};

} // namespace peel
