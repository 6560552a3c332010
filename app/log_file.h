#pragma once
#include <fstream>
#include <string>

namespace peel::app {

// Writes every log line to a file as "LEVEL: text" while it lives.
class LogFile {
public:
    LogFile() = default;
    ~LogFile();
    // False (with the reason in `error`) when the file cannot be opened.
    bool open(const std::string& path, std::string& error);

private:
    std::ofstream out_;
    int sink_ = 0;
};

} // namespace peel::app
