#pragma once
#include <exception>
#include <functional>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

namespace peel {

enum class LogLevel { Info, Warning, Error };

const char* logLevelName(LogLevel level);

// The engine's log. Every line goes to every sink; the console sink is there
// from the start and can be silenced (tests read a capturing sink instead).
class Log {
public:
    using Sink = std::function<void(LogLevel, std::string_view)>;

    static void write(LogLevel level, std::string_view text);
    static int addSink(Sink sink);
    static void removeSink(int id);
    static void setConsoleEnabled(bool enabled);
    static void setConsoleMinimum(LogLevel level);
};

// Concatenates anything streamable: cat("speed ", 3.5f, " m/s").
template <class... Args> std::string cat(const Args&... args) {
    std::ostringstream out;
    (out << ... << args);
    return out.str();
}

inline void logInfo(std::string_view text) {
    Log::write(LogLevel::Info, text);
}
inline void logWarning(std::string_view text) {
    Log::write(LogLevel::Warning, text);
}
inline void logError(std::string_view text) {
    Log::write(LogLevel::Error, text);
}
// "Exception in <where>: <what it says>", at error level.
void logException(std::string_view where, const std::exception_ptr& error);

// Collects log lines for the lifetime of the object (tests, --log files).
class LogCapture {
public:
    struct Line {
        LogLevel level;
        std::string text;
    };
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    const std::vector<Line>& lines() const { return lines_; }
    bool contains(std::string_view fragment) const;
    bool contains(LogLevel level, std::string_view fragment) const;
    int count(LogLevel level) const;
    void clear() { lines_.clear(); }

private:
    int sink_ = 0;
    std::vector<Line> lines_;
};

} // namespace peel
