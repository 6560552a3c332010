#include "engine/core/file_replace.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace peel {
namespace fs = std::filesystem;

namespace {
std::string errnoText() {
    return std::strerror(errno);
}

bool writeAll(int fd, std::string_view text) {
    while (!text.empty()) {
        ssize_t n = ::write(fd, text.data(), text.size());
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        text.remove_prefix(size_t(n));
    }
    return true;
}
} // namespace

std::string describeFileType(unsigned mode) {
    if (S_ISDIR(mode)) return "a folder";
    if (S_ISFIFO(mode)) return "a FIFO";
    if (S_ISCHR(mode) || S_ISBLK(mode)) return "a device";
    if (S_ISSOCK(mode)) return "a socket";
    if (S_ISLNK(mode)) return "a symbolic link";
    return "not a file";
}

fs::path followLinks(const fs::path& file, std::string& why) {
    fs::path at = file;
    // The kernel's own limit on links followed in one path.
    for (int hops = 0; hops < 40; ++hops) {
        std::error_code ec;
        if (!fs::is_symlink(fs::symlink_status(at, ec))) return at;
        fs::path next = fs::read_symlink(at, ec);
        if (ec) {
            why = "its link cannot be read (" + ec.message() + ")";
            return {};
        }
        at = next.is_absolute() ? next : at.parent_path() / next;
    }
    why = "its symbolic links lead round in a loop";
    return {};
}

bool replaceFile(const fs::path& file, std::string_view text, std::string& why) {
    fs::path target = followLinks(file, why);
    if (target.empty()) return false;
    // Through a link, the messages say where it led.
    std::string what = target == file ? std::string("it") : "its target " + target.string();
    struct stat st {};
    bool exists = ::stat(target.c_str(), &st) == 0;
    if (exists && !S_ISREG(st.st_mode)) {
        why = what + " is not a regular file (" + describeFileType(st.st_mode) + ") and is left as it is";
        return false;
    }
    // No write permission at all is the player's "keep this as it is", even
    // for a user the system would let write.
    if (exists && ((st.st_mode & 0222) == 0 || ::access(target.c_str(), W_OK) != 0)) {
        why = what + " is read-only and is left as it is";
        return false;
    }
    fs::path temp = target;
    temp += ".tmp-" + std::to_string(::getpid());
    mode_t mode = exists ? mode_t(st.st_mode & 07777) : mode_t(0666);
    int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, mode);
    if (fd < 0) {
        why = errnoText();
        return false;
    }
    // open() applied the umask; the old file's permissions are what it keeps.
    bool ok = !exists || ::fchmod(fd, mode) == 0;
    ok = ok && writeAll(fd, text);
    ok = ok && ::fsync(fd) == 0;
    if (!ok) why = errnoText();
    if (::close(fd) != 0 && ok) {
        why = errnoText();
        ok = false;
    }
    std::error_code ec;
    if (ok) {
        fs::rename(temp, target, ec);
        if (ec) why = ec.message();
        ok = !ec;
    }
    if (!ok) {
        if (why.empty()) why = "the file could not be written";
        fs::remove(temp, ec);
        return false;
    }
    // The rename itself lasts only once the folder is on the disk too.
    fs::path folder = target.has_parent_path() ? target.parent_path() : fs::path(".");
    if (int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
    return true;
}

} // namespace peel
