#pragma once
#include <optional>
#include <string>
#include <vector>

#include "engine/input/input_event.h"

namespace peel {

// A timeline of device events read from (or written to) an input script
// file; docs/input-script.md describes the format.
struct InputScript {
    struct Entry {
        // Exactly one of the two keys: a frame number (the engine's frame
        // count, the first frame is 1) or seconds of real time since start.
        std::optional<uint64_t> frame;
        std::optional<double> time;
        InputEvent event;
        // A "press" or "tap": the release follows this many frames later.
        int releaseAfterFrames = 0;
        size_t order = 0; // position in the file: ties in a frame keep it
    };
    int version = 1;
    std::optional<Vec2> screen;
    std::optional<float> frameLength;
    std::vector<Entry> entries;

    // The last frame that holds a frame-keyed event (0 when none).
    uint64_t lastFrame() const;
};

struct InputScriptResult {
    std::optional<InputScript> script;
    // "FILE: where: what" lines; empty when the script was read.
    std::vector<std::string> errors;
};

// Reads and checks a script; every problem found is listed (the first 20).
InputScriptResult loadInputScript(const std::string& path);
InputScriptResult parseInputScript(const std::string& text, const std::string& fileLabel);
// The JSON text of a script (as the recorder writes it).
std::string inputScriptToJson(const InputScript& script);
// The JSON object of one event, without its "frame" or "time" key.
std::string describeInputEvent(const InputEvent& event);

} // namespace peel
