#pragma once
#include <memory>
#include <vector>

#include "engine/core/stage.h"
#include "engine/input/input.h"
#include "engine/input/input_backend.h"
#include "engine/input/input_recorder.h"

namespace peel {

// The first thing in every frame: the backend's events into the input state
// (and into the recording, when one is made).
class InputStage final : public Stage {
public:
    InputStage(Input& input, std::unique_ptr<InputBackend> backend);
    ~InputStage() override;

    void beginFrame(Engine& engine) override;
    // The events still come in (the window stays alive, the state of keys and
    // pointers stays true) but nothing is recorded.
    void beginHeldFrame(Engine& engine) override;

    Input& input() { return input_; }
    InputBackend& backend() { return *backend_; }
    void setBackend(std::unique_ptr<InputBackend> backend);
    void setRecorder(std::unique_ptr<InputRecorder> recorder) { recorder_ = std::move(recorder); }
    InputRecorder* recorder() { return recorder_.get(); }
    // Events injected by code (tests, tools): delivered with the next frame's
    // backend events, and recorded like them.
    void inject(const InputEvent& event) { injected_.push_back(event); }

private:
    Input& input_;
    std::unique_ptr<InputBackend> backend_;
    std::unique_ptr<InputRecorder> recorder_;
    std::vector<InputEvent> events_;
    std::vector<InputEvent> injected_;
    CursorState appliedCursor_;
    bool cursorApplied_ = false;
};

} // namespace peel
