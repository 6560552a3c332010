#pragma once
#include <memory>
#include <vector>

#include "engine/input/input_backend.h"
#include "engine/input/input_script.h"

namespace peel {

// Plays an input script: each event is delivered at the start of its frame
// (or of the first frame whose real clock has reached its time), in file
// order within a frame. Deterministic under a fixed frame length.
class ScriptedInputBackend final : public InputBackend {
public:
    explicit ScriptedInputBackend(InputScript script);
    const char* name() const override { return "script"; }
    void poll(Engine& engine, std::vector<InputEvent>& out) override;
    bool finished() const override;
    const InputScript& script() const { return script_; }
    // A backend polled every frame before the script whose events are dropped
    // (in a window: the SDL queue, kept drained for quit and window events).
    void setCompanion(std::unique_ptr<InputBackend> companion) { companion_ = std::move(companion); }

private:
    // The release of a press or tap, due at `frame`: the entry's event
    // turned up. Kept in a heap, soonest (then first in the file) on top, so
    // that a frame only looks at the releases due in it.
    struct Pending {
        uint64_t frame;
        size_t entry;
        size_t order;
        bool operator>(const Pending& o) const {
            return frame != o.frame ? frame > o.frame : order > o.order;
        }
    };
    struct Due {
        size_t order;
        int part; // 0: the event, 1: the release of an earlier press
        InputEvent event;
    };
    InputScript script_;
    std::vector<size_t> byFrame_; // indices of frame-keyed entries, by frame
    std::vector<size_t> byTime_;  // indices of time-keyed entries, by time
    size_t nextFrame_ = 0, nextTime_ = 0;
    std::vector<Pending> releases_; // a min-heap: the second half of presses and taps
    bool screenSent_ = false;
    std::unique_ptr<InputBackend> companion_;
    std::vector<InputEvent> dropped_;
    std::vector<Due> due_; // scratch, kept between frames
};

} // namespace peel
