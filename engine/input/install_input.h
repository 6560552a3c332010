#pragma once
#include <optional>
#include <string>

#include "engine/core/math.h"

namespace peel {

class Engine;
class Input;

struct InputOptions {
    std::string scriptPath;           // --input FILE: play this input script instead of the devices
    std::string recordPath;           // --record FILE: write the session's input into this script
    bool headless = false;            // --headless: no SDL; without a script nothing is pressed
    std::optional<Vec2> screenSize{}; // screen size before any backend reports one
};

// Adds the input state (engine.find<Input>()) and the input stage, which must
// come before every other stage. The backend: the script when one is given,
// otherwise SDL (or nothing when headless). False, with the script's problems
// logged as errors ("FILE: where: what"), when the script cannot be played;
// the engine then runs with no input.
bool installInput(Engine& engine, const InputOptions& options = {});

} // namespace peel
