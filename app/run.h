#pragma once
#include <string>
#include <vector>

#include "app/options.h"

namespace peel::app {

// --assets DIR: every asset path (also those inside checked files) resolves
// below DIR. Empty when fine, else what is wrong.
std::string useAssetsFolder(const Options& options);
// `peelrun check PATH...`: exit code 0 when every file is valid.
int runCheckCommand(const std::vector<std::string>& paths);
// Plays the game (or the scene of --scene) as the options say; the exit code.
int runGame(const Options& options);

} // namespace peel::app
