#include "engine/services/kept_file.h"

#include <cerrno>
#include <chrono>
#include <ctime>
#include <limits>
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

// A copy kept aside earlier ("settings.json.bad-...") holding exactly `text`.
fs::path earlierCopy(const fs::path& file, const std::string& text) {
    std::error_code ec;
    fs::path folder = file.has_parent_path() ? file.parent_path() : fs::path(".");
    std::string prefix = file.filename().string() + ".bad-";
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        if (it->path().filename().string().rfind(prefix, 0) != 0) continue;
        std::error_code sized;
        if (!it->is_regular_file(sized) || it->file_size(sized) != text.size() || sized) continue;
        std::string why;
        if (readRegularFile(it->path(), why, text.size()) == text) return it->path();
    }
    return {};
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
    // Writes go beside the file a link leads to, so that is where to look.
    std::string why;
    fs::path target = followLinks(path_, why);
    if (target.empty()) return;
    std::error_code ec;
    fs::path folder = target.has_parent_path() ? target.parent_path() : fs::path(".");
    std::string base = target.filename().string();
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        auto owner = temporaryOwner(it->path().filename().string(), base);
        if (!owner || !it->is_regular_file(ec)) continue;
        bool alive = *owner == ::getpid() || ::kill(*owner, 0) == 0 || errno == EPERM;
        if (alive) continue;
        std::error_code removed;
        if (fs::remove(it->path(), removed))
            logInfo(cat(subject(), ": removed ", it->path().string(), ", left by an interrupted write"));
    }
}

std::string KeptFile::problemAt(const fs::path& file, const std::string& label) {
    std::string why;
    FileRefusal refusal{};
    if (openRegularFile(file, why, std::numeric_limits<std::uintmax_t>::max(), &refusal)) return {};
    if (refusal != FileRefusal::NotRegular && refusal != FileRefusal::Unreadable) return {};
    return cat(label, " ", file.string(), ": ", why);
}

std::optional<std::string> KeptFile::read() {
    problem_.clear();
    std::string why;
    FileRefusal refusal{};
    read_.clear();
    tooLarge_ = false;
    auto text = readRegularFile(path_, why, MaxBytes, &refusal);
    if (text) {
        read_ = *text;
        return text;
    }
    switch (refusal) {
    case FileRefusal::Missing:
        break; // a first start: defaults
    case FileRefusal::TooLarge:
        tooLarge_ = true;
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

fs::path KeptFile::keepAside(std::string& why, bool& earlier) {
    std::error_code ec;
    earlier = false;
    if (!tooLarge_) {
        if (fs::path copy = earlierCopy(path_, read_); !copy.empty()) {
            earlier = true;
            return copy;
        }
        fs::path copy = asideName(path_);
        // The copy keeps the file's permissions: a private file stays private.
        fs::copy_file(path_, copy, ec);
        if (!ec) return copy;
        why = ec.message();
        return {};
    }
    // Too large to copy: the file itself goes aside (through a link, the file
    // it leads to, which the next write makes again).
    fs::path target = followLinks(path_, why);
    if (target.empty()) return {};
    fs::path aside = asideName(target);
    fs::rename(target, aside, ec);
    if (!ec) return aside;
    why = ec.message();
    return {};
}

void KeptFile::setAside(const std::string& reason) {
    keep(" " + reason + "; defaults are used");
}

void KeptFile::keepCopy(const std::string& what) {
    keep(": " + what);
}

void KeptFile::keep(const std::string& said) {
    std::string why;
    bool earlier = false;
    fs::path aside = keepAside(why, earlier);
    if (aside.empty()) {
        badFilePending_ = true;
        logWarning(
            cat(subject(), said, ". It could not be kept aside (", why, "), so it will not be overwritten"));
        return;
    }
    movedAside_ = aside;
    logWarning(cat(subject(), said, earlier ? "; it was kept before as " : "; the file is kept as ",
                   aside.string()));
}

bool KeptFile::write(std::string_view text) {
    if (!problem_.empty()) {
        if (!problemWarned_) logWarning(cat(problem_, "; it is not written"));
        problemWarned_ = true;
        return false;
    }
    std::error_code ec;
    if (badFilePending_ && fs::exists(path_, ec)) {
        // The bad file could not be kept aside earlier: try once more before writing over it.
        std::string why;
        bool earlier = false;
        fs::path aside = keepAside(why, earlier);
        if (aside.empty()) {
            warnWriteFailure(
                cat(subject(), " is not written: the earlier file could not be kept aside (", why, ")"));
            return false;
        }
        movedAside_ = aside;
    }
    badFilePending_ = false;
    if (path_.has_parent_path()) fs::create_directories(path_.parent_path(), ec);
    std::string why;
    if (!replaceFile(path_, text, why)) {
        warnWriteFailure(cat(subject(), " could not be written: ", why));
        return false;
    }
    lastWriteFailure_.clear();
    return true;
}

void KeptFile::warnWriteFailure(const std::string& message) {
    // A read-only file refuses every save of the run: once is enough to tell.
    if (message != lastWriteFailure_) logWarning(message);
    lastWriteFailure_ = message;
}

} // namespace peel
