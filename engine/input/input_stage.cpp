/*
 * Feeds the input state at the start of each frame. Control runs from the cursor state out to the
 * backend, then back in: polled events, injected events, the recorder and finally the Input. The
 * stage owns the backend while the Input only gets a raw pointer to it, so replacing one means
 * updating the other.
 */
#include "engine/input/input_stage.h"

#include "engine/core/engine.h"

namespace peel {

InputStage::InputStage(Input& input, std::unique_ptr<InputBackend> backend)
    : input_(input), backend_(backend ? std::move(backend) : std::make_unique<IdleInputBackend>()) {
    input_.setBackend(backend_.get());
    events_.reserve(64);
}

InputStage::~InputStage() {
    // The backend dies with this stage, so the Input's pointer is cleared first.
    input_.setBackend(nullptr);
}

void InputStage::setBackend(std::unique_ptr<InputBackend> backend) {
    backend_ = backend ? std::move(backend) : std::make_unique<IdleInputBackend>();
    input_.setBackend(backend_.get());
    // The new backend has not been given the cursor yet, so the next beginFrame applies it even if
    // unchanged.
    cursorApplied_ = false;
}

void InputStage::beginFrame(Engine& engine) {
    if (!cursorApplied_ || !(appliedCursor_ == input_.cursor())) {
        backend_->applyCursor(input_.cursor());
        appliedCursor_ = input_.cursor();
        cursorApplied_ = true;
    }
    events_.clear();
    backend_->poll(engine, events_);
    if (!injected_.empty()) {
        events_.insert(events_.end(), injected_.begin(), injected_.end());
        injected_.clear();
    }
    if (recorder_) recorder_->record(engine.time().frameCount, engine.time().unscaledDeltaTime, events_);
    input_.newFrame(engine.time().unscaledDeltaTime, events_);
}

// Injected events are not touched here: they wait for the next beginFrame, where they can be
// recorded.
void InputStage::beginHeldFrame(Engine& engine) {
    events_.clear();
    backend_->poll(engine, events_);
    input_.newFrame(0, events_);
}

} // namespace peel
