#pragma once
#include <string>

namespace peel {

class Engine;

// When a requested scene cannot be loaded (a broken level file), the scene
// that was running stays and a notice over it tells the player which scene
// failed and why; the log has every error. The notice goes with the next
// scene that loads.
void showSceneLoadFailures(Engine& engine);

// The same notice for any file that did not load: the title, the first
// problem (shortened) and what follows it ("(and 2 more)"). It replaces an
// earlier one and goes with the next scene that loads.
void showNotice(Engine& engine, const std::string& title, std::string reason, const std::string& more = "");
void clearNotice(Engine& engine);

// The name of the notice's root object.
inline constexpr const char* sceneLoadNoticeName = "[scene load failed]";

} // namespace peel
