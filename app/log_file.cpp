/*
 * Copies the engine's log lines into a file through a sink that captures `this`, so the destructor
 * must remove that sink before the stream is gone.
 */
#include "app/log_file.h"

#include <cerrno>
#include <cstring>

#include "engine/core/log.h"

namespace peel::app {

LogFile::~LogFile() {
    if (sink_) Log::removeSink(sink_);
}

bool LogFile::open(const std::string& path, std::string& error) {
    out_.open(path, std::ios::out | std::ios::trunc);
    if (!out_) {
        error = "--log: cannot write '" + path + "': " + std::strerror(errno);
        return false;
    }
    sink_ = Log::addSink([this](LogLevel level, std::string_view text) {
        out_ << logLevelName(level) << ": " << text << '\n';
        // Each line is flushed, so it survives a later crash.
        out_.flush();
    });
    return true;
}

} // namespace peel::app
