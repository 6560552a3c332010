#include "engine/scene/file_watcher.h"

namespace peel {

namespace fs = std::filesystem;

std::pair<int64_t, int64_t> FileWatcher::stampOf(const fs::path& file) {
    std::error_code ec;
    auto time = fs::last_write_time(file, ec);
    if (ec) return {-1, -1};
    auto size = fs::file_size(file, ec);
    return {int64_t(time.time_since_epoch().count()), ec ? -1 : int64_t(size)};
}

void FileWatcher::watch(const std::vector<fs::path>& files) {
    std::map<fs::path, std::pair<int64_t, int64_t>> next;
    for (auto& f : files) {
        // A file watched before keeps the state last seen, so a change made
        // while the list was being made again is not missed.
        auto it = stamps_.find(f);
        next[f] = it != stamps_.end() ? it->second : stampOf(f);
    }
    stamps_ = std::move(next);
}

std::vector<fs::path> FileWatcher::changed() {
    std::vector<fs::path> out;
    for (auto& [file, stamp] : stamps_) {
        auto now = stampOf(file);
        if (now == stamp) continue;
        stamp = now;
        out.push_back(file);
    }
    return out;
}

} // namespace peel
