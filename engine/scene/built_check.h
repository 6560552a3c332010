#pragma once
// Private to engine/scene. What `peelrun check` learns only from the scene as
// it would be built: the plan of a file (less what the parser refused) is
// made into live objects that never wake, in an engine of its own, and every
// component is asked what its names resolve to (the marks on its fields, the
// checks its type registers). Problems name the file and JSON pointer that
// set the value.
#include <string>
#include <vector>

#include "engine/scene/scene_plan.h"

namespace peel {

void checkBuiltScene(ScenePlan& plan, const std::string& fileName, std::vector<std::string>& errors,
                     std::vector<std::string>& warnings);

} // namespace peel
