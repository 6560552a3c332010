/*
 * Reads and replaces one file while keeping any earlier content that could not be used. read()
 * returns the text or leaves a reason in problem_; the caller then reports bad content through
 * setAside() or keepCopy(). Both set badFilePending_ when they fail, and write() must settle that
 * flag before it replaces anything. A non-empty problem_ blocks writing altogether.
 */
#include "engine/services/kept_file.h"

#include <cerrno>
#include <chrono>
#include <ctime>
#include <signal.h>
#include <unistd.h>

#include "engine/core/file_replace.h"
#include "engine/core/log.h"
#include "engine/scene/regular_file.h"

namespace peel {
namespace fs = std::filesystem;

namespace {
std::string timestamp() {
    std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
    std::tm tm{};
    // UTC keeps the names independent of the local time zone and its clock changes.
    gmtime_r(&now, &tm);
    char buffer[32];
    std::strftime(buffer, sizeof buffer, "%Y%m%d-%H%M%S", &tm);
    return buffer;
}

fs::path asideName(const fs::path& file) {
    std::string base = file.string() + ".bad-" + timestamp();
    fs::path candidate = base;
    // Two files put aside within the same second would share a name, so the later ones get -1, -2
    // and so on.
    for (int n = 1; fs::exists(candidate); ++n)
        candidate = base + "-" + std::to_string(n);
    return candidate;
}

// "settings.json.tmp-1234": what a write in process 1234 renames into place.
std::optional<pid_t> temporaryOwner(const std::string& name, const std::string& base) {
    std::string prefix = base + ".tmp-";
    if (name.size() <= prefix.size() || name.compare(0, prefix.size(), prefix) != 0) return std::nullopt;
    std::string digits = name.substr(prefix.size());
    // Nine digits at most fit a 32-bit integer, so stol cannot overflow. Refusing other characters
    // also keeps out a minus sign, which kill() would take as a process group.
    if (digits.size() > 9 || digits.find_first_not_of("0123456789") != std::string::npos) return std::nullopt;
    return pid_t(std::stol(digits));
}
} // namespace

KeptFile::KeptFile(fs::path path, std::string label, std::string unkept)
    : path_(std::move(path)), label_(std::move(label)), unkept_(std::move(unkept)) {
    removeStaleTemporaries();
}

std::string KeptFile::subject() const {
    return label_ + " " + path_.string();
}

void KeptFile::removeStaleTemporaries() {
    // A write killed between creating its temporary file and renaming it
    // leaves the file behind; its process is gone, so nothing else will.
    std::error_code ec;
    fs::path folder = path_.has_parent_path() ? path_.parent_path() : fs::path(".");
    std::string base = path_.filename().string();
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        auto owner = temporaryOwner(it->path().filename().string(), base);
        if (!owner || !it->is_regular_file(ec)) continue;
        // Signal 0 delivers nothing and only tests whether the process exists. EPERM means that it
        // exists but belongs to another user, so its file is left alone, as is one from this
        // process.
        bool alive = *owner == ::getpid() || ::kill(*owner, 0) == 0 || errno == EPERM;
        if (alive) continue;
        std::error_code removed;
        if (fs::remove(it->path(), removed))
            logInfo(cat(subject(), ": removed ", it->path().string(), ", left by an interrupted write"));
    }
}

std::optional<std::string> KeptFile::read() {
    problem_.clear();
    std::string why;
    FileRefusal refusal{};
    auto text = readRegularFile(path_, why, MaxBytes, &refusal);
    if (text) return text;
    switch (refusal) {
    case FileRefusal::Missing:
        break; // a first start: defaults
    case FileRefusal::TooLarge:
        setAside("is " + why);
        break;
    case FileRefusal::NotRegular:
    case FileRefusal::Unreadable:
        // Not a file of ours to replace or move: the player's own folder,
        // a pipe or a device stays exactly as it is.
        problem_ = cat(subject(), ": ", why);
        logError(cat(problem_, "; defaults are used and ", unkept_));
        break;
    }
    return std::nullopt;
}

// The new name is in the same folder, so this is a plain rename. If it fails, the flag makes
// write() try the move again before replacing the file.
void KeptFile::setAside(const std::string& reason) {
    fs::path aside = asideName(path_);
    std::error_code ec;
    fs::rename(path_, aside, ec);
    if (ec) {
        badFilePending_ = true;
        logWarning(cat(subject(), " ", reason, "; defaults are used. It could not be moved aside (",
                       ec.message(), "), so it will not be overwritten"));
        return;
    }
    movedAside_ = aside;
    logWarning(cat(subject(), " ", reason, "; defaults are used and the file was moved to ", aside.string()));
}

// Copies instead of moving, so the original stays at path_ until the next write. If the copy
// fails, that write moves the original aside first.
void KeptFile::keepCopy(const std::string& what) {
    fs::path copy = asideName(path_);
    std::error_code ec;
    fs::copy_file(path_, copy, ec);
    if (ec) {
        badFilePending_ = true;
        logWarning(cat(subject(), ": ", what, ". A copy could not be kept (", ec.message(),
                       "), so the file will not be overwritten"));
        return;
    }
    movedAside_ = copy;
    logWarning(cat(subject(), ": ", what, " and the file is kept as ", copy.string()));
}

bool KeptFile::write(std::string_view text) {
    if (!problem_.empty()) {
        // Only the first refused write is logged, so repeated saves do not fill the log.
        if (!problemWarned_) logWarning(cat(problem_, "; it is not written"));
        problemWarned_ = true;
        return false;
    }
    std::error_code ec;
    if (badFilePending_) {
        // The bad file could not be kept aside earlier: try once more before writing over it.
        fs::path aside = asideName(path_);
        // A file that has vanished needs no move. An error from either call refuses this write and
        // leaves the flag set, so the next write tries again.
        if (fs::exists(path_, ec)) fs::rename(path_, aside, ec);
        if (ec) {
            logWarning(cat(subject(), " is not written: the earlier file could not be moved aside"));
            return false;
        }
        movedAside_ = aside;
        badFilePending_ = false;
    }
    // The error code is not examined after this; success is decided by replaceFile.
    if (path_.has_parent_path()) fs::create_directories(path_.parent_path(), ec);
    std::string why;
    if (!replaceFile(path_, text, why)) {
        logWarning(cat(subject(), " could not be written: ", why));
        return false;
    }
    return true;
}

} // namespace peel
