#pragma once
#include <memory>
#include <string>

#include "engine/core/stage.h"
#include "engine/ui/draw_list.h"
#include "engine/ui/event_system.h"
#include "engine/ui/font_library.h"
#include "engine/ui/ui_layout.h"

namespace peel {

struct UiOptions {
    std::string fontDirectory = FontLibrary::DefaultDirectory;
};

// The UI in the frame: at the frame start (after the input) pointers are
// routed to the UI; after the late updates every canvas is laid out and the
// draw list (engine.find<UiDrawList>()) is filled for the renderer (in a held
// frame, at its start). Headless
// runs do the same, so layout and events behave as on screen.
class UiStage final : public Stage {
public:
    UiStage(Engine& engine, const UiOptions& options);

    void beginFrame(Engine& engine) override;
    void lateUpdate(Engine& engine) override;
    // A frame the game stands still in (held, or edit mode) still shows the
    // canvases as they are now; pointers do not reach them.
    void beginHeldFrame(Engine& engine) override { draw(engine); }

    EventSystem& eventSystem() { return events_; }
    FontLibrary& fonts() { return fonts_; }
    UiDrawList& drawList() { return *drawList_; }
    // Lays out and draws now (the frame does this after the late updates).
    void draw(Engine& engine);

private:
    FontLibrary fonts_;
    EventSystem events_;
    UiDrawList* drawList_ = nullptr;
};

} // namespace peel
