#include "engine/services/analytics.h"

#include <cerrno>
#include <cmath>
#include <cstring>
#include <fcntl.h>
#include <nlohmann/json.hpp>
#include <sys/stat.h>
#include <unistd.h>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/scene/regular_file.h"
#include "engine/services/settings_store.h"

namespace peel {

const char* Analytics::statusName(Status status) {
    switch (status) {
    case Status::Start:
        return "start";
    case Status::Complete:
        return "complete";
    case Status::Fail:
        return "fail";
    }
    return "start";
}

std::filesystem::path Analytics::defaultPath() {
    return SettingsStore::userDataDirectory() / "analytics.jsonl";
}

Analytics::Analytics(std::filesystem::path file, const Time* clock)
    : clock_(clock), ownFolder_(file.empty()) {
    path_ = ownFolder_ ? defaultPath() : std::move(file);
}

void Analytics::initialize() {
    ++initializeCount_;
}

bool Analytics::append(const std::string& line, std::string& why) {
    // Only the user data folder is ours to make; a file named by the player
    // goes into a folder that is already there.
    std::error_code ec;
    if (ownFolder_ && path_.has_parent_path()) std::filesystem::create_directories(path_.parent_path(), ec);
    // O_NONBLOCK: a FIFO without a reader would otherwise hold the game.
    // Read access too: the last byte tells whether the last line was finished.
    int fd = ::open(path_.c_str(), O_RDWR | O_APPEND | O_CREAT | O_NONBLOCK | O_CLOEXEC | O_NOCTTY, 0644);
    if (fd < 0) {
        why = std::strerror(errno);
        return false;
    }
    FileHandle file(fd);
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        why = "not a regular file";
        return false;
    }
    std::string text = line;
    // A file that does not end its last line (cut short, or written by hand)
    // would otherwise glue this event onto it.
    char last = '\n';
    if (st.st_size > 0 && ::pread(fd, &last, 1, st.st_size - 1) == 1 && last != '\n') text.insert(0, "\n");
    size_t done = 0;
    while (done < text.size()) {
        ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            why = std::strerror(errno);
            return false;
        }
        done += size_t(n);
    }
    return true;
}

bool Analytics::progression(Status status, const std::string& label) {
    nlohmann::ordered_json line;
    line["event"] = "progression";
    line["status"] = statusName(status);
    line["label"] = label;
    // Milliseconds are plenty, and keep float noise out of the file.
    double seconds = clock_ ? clock_->unscaledTime : 0.0;
    line["time"] = std::round(seconds * 1000.0) / 1000.0;
    std::string text = line.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";

    std::string why;
    bool ok = append(text, why);
    if (!ok) {
        if (!warned_) logWarning(cat("Analytics file ", path_.string(), " could not be written: ", why));
        warned_ = true;
        return false;
    }
    ++written_;
    return true;
}

} // namespace peel
