#include "engine/input/input_recorder.h"

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "engine/core/log.h"

namespace peel {

InputRecorder::InputRecorder(std::string path) : path_(std::move(path)) {}

InputRecorder::~InputRecorder() {
    save();
}

void InputRecorder::record(uint64_t frame, float frameLength, const std::vector<InputEvent>& events) {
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
    std::string tmp = path_ + ".tmp";
    {
        std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
        if (out) out << inputScriptToJson(script_);
        out.flush();
        if (!out) {
            if (!failed_) logError(cat(path_, ": cannot write the input recording"));
            failed_ = true;
            return false;
        }
    }
    std::error_code ec;
    std::filesystem::rename(tmp, path_, ec);
    if (ec) {
        if (!failed_) logError(cat(path_, ": cannot write the input recording (", ec.message(), ")"));
        failed_ = true;
        return false;
    }
    return true;
}

} // namespace peel
