#pragma once
#include <memory>

namespace peel {

class Engine;
class InspectorStage;

// How the inspector is drawn over the game and hears the window: the Dear
// ImGui window of imgui_inspector_view.cpp. Headless runs have none.
class InspectorView {
public:
    virtual ~InspectorView() = default;
    // The key that opens and closes the inspector was pressed since the last call.
    virtual bool toggleAsked() = 0;
    // From now on draw over every frame (and take the events meant for it), or stop.
    virtual void open() = 0;
    virtual void close() = 0;
};

// The Dear ImGui view over the engine's window; null when there is no window
// with a GL context (headless, or the window could not be made).
std::unique_ptr<InspectorView> makeImGuiInspectorView(Engine& engine, InspectorStage& stage);

} // namespace peel
