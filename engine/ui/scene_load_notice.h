#pragma once

namespace peel {

class Engine;

// When a requested scene cannot be loaded (a broken level file), the scene
// that was running stays and a notice over it tells the player which scene
// failed and why; the log has every error. The notice goes with the next
// scene that loads.
void showSceneLoadFailures(Engine& engine);

// The name of the notice's root object.
inline constexpr const char* sceneLoadNoticeName = "[scene load failed]";

} // namespace peel
