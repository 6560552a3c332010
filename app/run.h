#pragma once
#include <memory>
#include <string>
#include <vector>

#include "app/options.h"

namespace peel {
class Engine;
}

namespace peel::app {

// --assets DIR...: every asset path (also those inside checked files) resolves
// in the first of the folders that holds it. Empty when fine, else what is
// wrong with which folder.
std::string useAssetsFolder(const Options& options);
// `peelrun check PATH...`: exit code 0 when every file is valid.
int runCheckCommand(const std::vector<std::string>& paths);
// Sets up an engine as the options say, ready for its first frame; null,
// with the exit code set and the reason printed, when it cannot start.
std::unique_ptr<Engine> startGame(const Options& options, int& exitCode);
// Plays the game (or the scene of --scene) as the options say; the exit code.
int runGame(const Options& options);

} // namespace peel::app
