#pragma once
#include <ostream>
#include <string>
#include <vector>

namespace peel {

// `peelrun check PATH...`: validates scene and template files without playing
// them. Each path is a file or a folder; a folder is searched recursively for
// *.json files whose top level has "objects" (a scene) or "object" (a
// template). Other JSON below a folder (materials, sound recipes, clips, the
// scene list "scenes.json") is skipped, but a .json file that is not valid
// JSON is reported. A file named directly must be a scene, a template or a
// scene list. Writes one line per problem, "FILE: /json/pointer: what was
// expected", and returns 1; with no problem writes a summary line and
// returns 0 (warnings, "warning: FILE: /pointer: ...", do not count). No
// paths: every assets folder, whole. Below a folder, a link that leads out of
// the assets folders (out of the folder itself when it is not in one) is
// reported and not read, as the loader refuses it.
int runCheck(const std::vector<std::string>& paths, std::ostream& out);

} // namespace peel
