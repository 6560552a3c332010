/*
 * Sends log lines to stderr and to registered sinks. One process-wide state, guarded by a mutex,
 * holds the sinks and console settings, and write works from a copy of it. LogCapture is a sink
 * that stores its lines for searching and counting.
 */
#include "engine/core/log.h"

#include <cstdio>
#include <map>
#include <mutex>

#include "engine/core/misuse.h"

namespace peel {
namespace {

struct LogState {
    std::mutex mutex;
    std::map<int, Log::Sink> sinks;
    int nextId = 1;
    bool console = true;
    LogLevel consoleMinimum = LogLevel::Info;
};

// Built on first use, so logging works even during static initialisation.
LogState& state() {
    static LogState s;
    return s;
}

} // namespace

const char* logLevelName(LogLevel level) {
    switch (level) {
    case LogLevel::Info:
        return "INFO";
    case LogLevel::Warning:
        return "WARNING";
    case LogLevel::Error:
        return "ERROR";
    }
    return "INFO";
}

void Log::write(LogLevel level, std::string_view text) {
    auto& s = state();
    std::map<int, Sink> sinks;
    bool console;
    LogLevel minimum;
    {
        // The lock covers only the copying. A sink may therefore log, or add and remove sinks,
        // without deadlock; such changes take effect from the next line.
        std::lock_guard lock(s.mutex);
        sinks = s.sinks;
        console = s.console;
        minimum = s.consoleMinimum;
    }
    // The minimum level filters the console alone; sinks get every level. The explicit length is
    // needed because a string_view need not end in a null.
    if (console && level >= minimum)
        std::fprintf(stderr, "%s: %.*s\n", logLevelName(level), int(text.size()), text.data());
    for (auto& [id, sink] : sinks)
        sink(level, text);
}

int Log::addSink(Sink sink) {
    auto& s = state();
    std::lock_guard lock(s.mutex);
    // Ids count upwards and are not handed out again on removal, so a stale id cannot remove a
    // newer sink.
    int id = s.nextId++;
    s.sinks.emplace(id, std::move(sink));
    return id;
}

void Log::removeSink(int id) {
    auto& s = state();
    std::lock_guard lock(s.mutex);
    s.sinks.erase(id);
}

void Log::setConsoleEnabled(bool enabled) {
    auto& s = state();
    std::lock_guard lock(s.mutex);
    s.console = enabled;
}

void Log::setConsoleMinimum(LogLevel level) {
    auto& s = state();
    std::lock_guard lock(s.mutex);
    s.consoleMinimum = level;
}

LogCapture::LogCapture() {
    sink_ = Log::addSink([this](LogLevel level, std::string_view text) {
        lines_.push_back({level, std::string(text)});
    });
}

LogCapture::~LogCapture() {
    // The sink holds a pointer to this object, so it must go before lines_ does.
    Log::removeSink(sink_);
}

bool LogCapture::contains(std::string_view fragment) const {
    for (auto& l : lines_)
        if (l.text.find(fragment) != std::string::npos) return true;
    return false;
}

bool LogCapture::contains(LogLevel level, std::string_view fragment) const {
    for (auto& l : lines_)
        if (l.level == level && l.text.find(fragment) != std::string::npos) return true;
    return false;
}

int LogCapture::count(LogLevel level) const {
    int n = 0;
    for (auto& l : lines_)
        n += l.level == level;
    return n;
}

// Rethrowing is how the stored exception's type is found, so error must not be null. MisuseError
// is caught first because it is itself a std::exception.
void logException(std::string_view where, const std::exception_ptr& error) {
    try {
        std::rethrow_exception(error);
    } catch (const MisuseError&) {
        // Logged where it happened.
    } catch (const std::exception& e) {
        logError(cat("Exception in ", where, ": ", e.what()));
    } catch (...) {
        logError(cat("Exception in ", where));
    }
}

} // namespace peel
