#include "engine/inspector/inspector_view.h"

// The browser build carries no Dear ImGui: there is no inspector to draw over
// the canvas, and a run that asks for one goes on without it.
namespace peel {

std::unique_ptr<InspectorView> makeImGuiInspectorView(Engine&, InspectorStage&) {
    return nullptr;
}

} // namespace peel
