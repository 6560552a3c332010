/*
 * Collects events in memory as script entries and rewrites the whole script to its file at
 * intervals and once more on destruction.
 */
#include "engine/input/input_recorder.h"

#include "engine/core/file_replace.h"
#include "engine/core/log.h"

namespace peel {

InputRecorder::InputRecorder(std::string path) : path_(std::move(path)) {}

InputRecorder::~InputRecorder() {
    save();
}

void InputRecorder::record(uint64_t frame, float frameLength, const std::vector<InputEvent>& events) {
    // The first length stays while later frames repeat it. One different length, say 0.02 after
    // 0.01, sets 0 for good, and save() then leaves the frame length out.
    if (frameLength_ < 0)
        frameLength_ = frameLength;
    else if (frameLength_ != frameLength)
        frameLength_ = 0;
    for (const InputEvent& e : events) {
        InputScript::Entry entry;
        entry.frame = frame;
        entry.event = e;
        entry.order = script_.entries.size();
        script_.entries.push_back(entry);
    }
    if (++unsaved_ >= 600) save();
}

bool InputRecorder::save() {
    unsaved_ = 0;
    script_.frameLength.reset();
    if (frameLength_ > 0) script_.frameLength = frameLength_;
    std::string why;
    if (!replaceFile(path_, inputScriptToJson(script_), why)) {
        if (!failed_) logError(cat(path_, ": cannot write the input recording (", why, ")"));
        failed_ = true;
        return false;
    }
    return true;
}

} // namespace peel
