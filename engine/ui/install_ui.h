#pragma once
#include "engine/ui/ui_stage.h"

namespace peel {

class Engine;

// Adds the UI stage and its services: engine.find<EventSystem>(),
// engine.find<FontLibrary>(), engine.find<UiDrawList>(). Install it after
// the input (installInput), so that pointers are routed from the input of
// the same frame.
UiStage& installUi(Engine& engine, const UiOptions& options = {});

} // namespace peel
