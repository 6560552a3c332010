/*
 * Registers a log sink that copies lines into a bounded deque, with one mutex guarding writers and
 * readers.
 */
#include "engine/inspector/log_history.h"

namespace peel {

LogHistory::LogHistory(size_t capacity) : capacity_(capacity) {
    sink_ = Log::addSink([this](LogLevel level, std::string_view text) {
        std::lock_guard lock(mutex_);
        if (lines_.size() == capacity_) lines_.pop_front();
        lines_.push_back({level, std::string(text)});
        ++count_;
    });
}

LogHistory::~LogHistory() {
    Log::removeSink(sink_);
}

std::vector<LogCapture::Line> LogHistory::lines() const {
    std::lock_guard lock(mutex_);
    return {lines_.begin(), lines_.end()};
}

uint64_t LogHistory::count() const {
    std::lock_guard lock(mutex_);
    return count_;
}

void LogHistory::clear() {
    std::lock_guard lock(mutex_);
    // count_ stays, so it never runs backwards for a view comparing it.
    lines_.clear();
}

} // namespace peel
