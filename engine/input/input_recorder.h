#pragma once
#include <string>
#include <vector>

#include "engine/input/input_script.h"

namespace peel {

// Writes the events of a live session into an input script, keyed by frame
// number, so that playing it back gives the same run. The file is written
// every few hundred frames and when the recorder goes away, each time whole
// (a temporary file renamed over the old one).
class InputRecorder {
public:
    explicit InputRecorder(std::string path);
    ~InputRecorder();
    InputRecorder(const InputRecorder&) = delete;
    InputRecorder& operator=(const InputRecorder&) = delete;

    void record(uint64_t frame, float frameLength, const std::vector<InputEvent>& events);
    // Writes the file now; false (with an error logged) when it cannot.
    bool save();
    const InputScript& script() const { return script_; }
    const std::string& path() const { return path_; }

private:
    std::string path_;
    InputScript script_;
    float frameLength_ = -1; // -1: none seen yet, 0: frames of different lengths
    uint64_t unsaved_ = 0;
    bool failed_ = false;
};

} // namespace peel
