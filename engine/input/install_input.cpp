/*
 * Connects input to an engine: it reuses or creates the Input, chooses a backend from the options
 * and hands both to a new InputStage. A script that cannot be loaded leaves the backend null,
 * which InputStage replaces with an idle one, so the stage is added in either case.
 */
#include "engine/input/install_input.h"

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/input/input_stage.h"
#include "engine/input/scripted_input_backend.h"

namespace peel {

bool installInput(Engine& engine, const InputOptions& options) {
    Input* input = engine.find<Input>();
    if (!input) input = &engine.own(std::make_unique<Input>());
    if (options.screenSize) input->setScreenSize(*options.screenSize);

    bool ok = true;
    std::unique_ptr<InputBackend> backend;
    if (!options.scriptPath.empty()) {
        InputScriptResult result = loadInputScript(options.scriptPath);
        if (result.script) {
            auto scripted = std::make_unique<ScriptedInputBackend>(std::move(*result.script));
            // With a window, a device backend with its devices switched off runs behind the
            // script, so quit requests still reach the engine while real keys do not.
            if (!options.headless) scripted->setCompanion(makeDeviceInputBackend(false));
            backend = std::move(scripted);
        } else {
            for (const std::string& line : result.errors)
                logError(line);
            logError(cat(options.scriptPath, ": the input script was not played"));
            ok = false;
        }
    } else if (!options.headless) {
        backend = makeDeviceInputBackend();
    }
    auto& stage = engine.addStage(std::make_unique<InputStage>(*input, std::move(backend)));
    if (!options.recordPath.empty()) stage.setRecorder(std::make_unique<InputRecorder>(options.recordPath));
    return ok;
}

} // namespace peel
