/*
 * Opens a file and checks its type and size on the descriptor, not on the path, so what was
 * checked is what gets read. readRegularFile builds on openRegularFile and applies the size limit
 * again to the bytes it receives. Both give a message in `why` and, when the caller passes a
 * pointer, the kind of refusal.
 */
#include "engine/scene/regular_file.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "engine/core/file_replace.h"

namespace peel {

FileHandle& FileHandle::operator=(FileHandle&& other) noexcept {
    if (this != &other) {
        // The descriptor held so far must be closed before it is overwritten; on self-assignment
        // this would close the one being kept.
        if (fd_ >= 0) ::close(fd_);
        fd_ = other.release();
    }
    return *this;
}

FileHandle::~FileHandle() {
    if (fd_ >= 0) ::close(fd_);
}

// Only exact multiples are shortened: 2048 gives "2 KB", 1536 stays "1536 bytes".
std::string describeBytes(std::uintmax_t bytes) {
    if (bytes >= (1u << 20) && bytes % (1u << 20) == 0) return std::to_string(bytes >> 20) + " MB";
    if (bytes >= (1u << 10) && bytes % (1u << 10) == 0) return std::to_string(bytes >> 10) + " KB";
    return std::to_string(bytes) + " bytes";
}

std::optional<FileHandle> openRegularFile(const std::filesystem::path& file, std::string& why,
                                          std::uintmax_t maxBytes, FileRefusal* refusal) {
    FileRefusal ignored;
    FileRefusal& kind = refusal ? *refusal : ignored;
    // O_NONBLOCK: opening a FIFO for reading would otherwise wait for a writer.
    int fd = ::open(file.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        int e = errno;
        // ENOTDIR means that a part of the path before the last is not a folder, so the file
        // counts as missing too.
        if (e == ENOENT || e == ENOTDIR) {
            kind = FileRefusal::Missing;
            why = "no such file";
        } else {
            kind = FileRefusal::Unreadable;
            why = std::string("cannot be read (") + std::strerror(e) + ")";
        }
        return std::nullopt;
    }
    // From here the handle owns the descriptor, and each early return below closes it.
    FileHandle handle(fd);
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        kind = FileRefusal::Unreadable;
        why = std::string("cannot be read (") + std::strerror(errno) + ")";
        return std::nullopt;
    }
    // A folder can be opened read-only without an error, so it is refused here.
    if (!S_ISREG(st.st_mode)) {
        kind = FileRefusal::NotRegular;
        why = "not a regular file (" + describeFileType(st.st_mode) + ")";
        return std::nullopt;
    }
    if (std::uintmax_t(st.st_size) > maxBytes) {
        kind = FileRefusal::TooLarge;
        why = "larger than " + describeBytes(maxBytes);
        return std::nullopt;
    }
    // Regular files never block; the flag only mattered for the open.
    int flags = ::fcntl(fd, F_GETFL);
    if (flags >= 0) ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    return handle;
}

std::optional<std::string> readRegularFile(const std::filesystem::path& file, std::string& why,
                                           std::uintmax_t maxBytes, FileRefusal* refusal) {
    FileRefusal ignored;
    FileRefusal& kind = refusal ? *refusal : ignored;
    auto handle = openRegularFile(file, why, maxBytes, &kind);
    if (!handle) return std::nullopt;
    struct stat st {};
    std::string text;
    // The size is only a hint for the allocation; the loop reads until read() returns 0.
    if (::fstat(handle->fd(), &st) == 0 && st.st_size > 0) text.reserve(size_t(st.st_size));
    char buffer[1 << 16];
    while (true) {
        ssize_t n = ::read(handle->fd(), buffer, sizeof buffer);
        if (n < 0) {
            if (errno == EINTR) continue;
            kind = FileRefusal::Unreadable;
            why = std::string("cannot be read (") + std::strerror(errno) + ")";
            return std::nullopt;
        }
        if (n == 0) break;
        // Tested before the append, so the text never grows past the limit; exactly `maxBytes`
        // bytes are accepted.
        if (text.size() + size_t(n) > maxBytes) {
            kind = FileRefusal::TooLarge;
            why = "larger than " + describeBytes(maxBytes);
            return std::nullopt;
        }
        text.append(buffer, size_t(n));
    }
    return text;
}

} // namespace peel
