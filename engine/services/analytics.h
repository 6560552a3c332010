#pragma once
#include <filesystem>
#include <string>

#include "engine/core/time.h"

namespace peel {

// The analytics service: progression events appended as JSON lines to a
// file, one object per line:
//   {"event":"progression","status":"start","label":"Level 1","time":12.5}
// `time` is real seconds since the start of the run. The folder of a file
// named by the caller must exist; only the user data folder is made.
class Analytics {
public:
    enum class Status { Start, Complete, Fail };
    static const char* statusName(Status status);
    // <user data directory>/analytics.jsonl
    static std::filesystem::path defaultPath();

    // `clock` is the engine's time the lines are stamped with (none: 0).
    explicit Analytics(std::filesystem::path file = {}, const Time* clock = nullptr);

    const std::filesystem::path& path() const { return path_; }
    void initialize();
    bool initialized() const { return initializeCount_ > 0; }
    int initializeCount() const { return initializeCount_; }

    // Appends one line; false (with a warning, once) when the file cannot be written.
    bool progression(Status status, const std::string& label);
    int eventsWritten() const { return written_; }

private:
    bool append(const std::string& line, std::string& why);

    const Time* clock_;
    bool ownFolder_ = false; // the user data folder: made when missing
    std::filesystem::path path_;
    int initializeCount_ = 0;
    int written_ = 0;
    bool warned_ = false;
};

} // namespace peel
