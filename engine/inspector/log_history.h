#pragma once
#include <deque>
#include <mutex>
#include <string>
#include <vector>

#include "engine/core/log.h"

namespace peel {

// The latest lines of the engine's log, kept for the inspector's log panel.
// Lines may come from any thread.
class LogHistory {
public:
    explicit LogHistory(size_t capacity = 500);
    ~LogHistory();
    LogHistory(const LogHistory&) = delete;
    LogHistory& operator=(const LogHistory&) = delete;

    // Oldest first.
    std::vector<LogCapture::Line> lines() const;
    // Grows with every line, so a view can tell that something came.
    uint64_t count() const;
    void clear();

private:
    mutable std::mutex mutex_;
    std::deque<LogCapture::Line> lines_;
    size_t capacity_;
    uint64_t count_ = 0;
    int sink_ = 0;
};

} // namespace peel
