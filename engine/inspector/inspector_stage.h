#pragma once
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/stage.h"
#include "engine/inspector/inspector.h"
#include "engine/inspector/inspector_view.h"

namespace peel {

// The inspector in the frame. Closed, it only asks its view whether the key
// that opens it was pressed; open, it watches the frame (phase times, the
// physics' contacts and casts) and runs what the view asked for at the start
// of the next frame, held or not, so edits land between frames as the game's
// own code would make them.
class InspectorStage final : public Stage {
public:
    explicit InspectorStage(Engine& engine);
    ~InspectorStage() override;

    // What draws it; without one (tests) the stage is driven by hand.
    void setView(std::unique_ptr<InspectorView> view) { view_ = std::move(view); }

    Inspector& inspector() { return inspector_; }
    bool isOpen() const { return open_; }
    void open();
    // Closing lets a held game go (but not one in edit mode).
    void close();

    // Runs `action` at the start of the next frame (the view's edits and buttons).
    void post(std::function<void()> action) { pending_.push_back(std::move(action)); }

    void beginFrame(Engine&) override { tick(); }
    void beginHeldFrame(Engine&) override { tick(); }

private:
    void tick();

    Inspector inspector_;
    std::unique_ptr<InspectorView> view_;
    std::vector<std::function<void()>> pending_;
    bool open_ = false;
};

struct InspectorOptions {
    bool open = false;  // open at start (--inspect)
    bool edit = false;  // open in edit mode: the scene stands still until Play (--edit)
    std::string select; // a "/"-separated path of names from a root, selected at start
};

// Adds the inspector to a windowed run (F1 opens and closes it); null, and
// nothing added, when the run has no window.
InspectorStage* installInspector(Engine& engine, const InspectorOptions& options = {});

} // namespace peel
