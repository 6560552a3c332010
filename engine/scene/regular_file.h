#pragma once
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

namespace peel {

// The most any file that enters the program may hold, unless its reader says otherwise.
inline constexpr std::uintmax_t maxFileBytes = std::uintmax_t(64) << 20;

// An open file descriptor, closed with the object.
class FileHandle {
public:
    FileHandle() = default;
    explicit FileHandle(int fd) : fd_(fd) {}
    FileHandle(FileHandle&& other) noexcept : fd_(other.release()) {}
    FileHandle& operator=(FileHandle&& other) noexcept;
    FileHandle(const FileHandle&) = delete;
    FileHandle& operator=(const FileHandle&) = delete;
    ~FileHandle();

    int fd() const { return fd_; }
    int release() {
        int fd = fd_;
        fd_ = -1;
        return fd;
    }

private:
    int fd_ = -1;
};

// Why a file was not opened, for callers that treat the cases differently.
enum class FileRefusal { Missing, NotRegular, Unreadable, TooLarge };

// Opens a file that came from outside the program. The open never waits (a
// FIFO or a device cannot hang the caller), and only a regular file of at
// most `maxBytes` is accepted. Otherwise nothing, with the reason in `why`:
// "no such file", "not a regular file (a folder)", "cannot be read
// (Permission denied)", "larger than 64 MB".
std::optional<FileHandle> openRegularFile(const std::filesystem::path& file, std::string& why,
                                          std::uintmax_t maxBytes = maxFileBytes,
                                          FileRefusal* refusal = nullptr);

// The whole content of such a file. Stops at `maxBytes` even when the file
// grows while it is read.
std::optional<std::string> readRegularFile(const std::filesystem::path& file, std::string& why,
                                           std::uintmax_t maxBytes = maxFileBytes,
                                           FileRefusal* refusal = nullptr);

// "64 MB", "512 KB", "100 bytes".
std::string describeBytes(std::uintmax_t bytes);

} // namespace peel
