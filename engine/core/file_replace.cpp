/*
 * Writes the new text to a temporary file and renames it over the target only once writing,
 * flushing, syncing and closing have all succeeded.
 */
#include "engine/core/file_replace.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace peel {
namespace fs = std::filesystem;

bool replaceFile(const fs::path& file, std::string_view text, std::string& why) {
    fs::path temp = file;
    // Staying in the target's folder keeps the rename within one file system; the process id keeps
    // two processes off the same temporary file.
    temp += ".tmp-" + std::to_string(::getpid());
    FILE* f = std::fopen(temp.c_str(), "wb");
    if (!f) {
        why = std::strerror(errno);
        return false;
    }
    bool ok = std::fwrite(text.data(), 1, text.size(), f) == text.size();
    // ok comes last in these tests so that each call still runs after a failure, above all the
    // close.
    ok = std::fflush(f) == 0 && ok;
    ok = ::fsync(fileno(f)) == 0 && ok;
    if (!ok) why = std::strerror(errno);
    ok = std::fclose(f) == 0 && ok;
    std::error_code ec;
    if (ok) {
        fs::rename(temp, file, ec);
        if (ec) why = ec.message();
        ok = !ec;
    }
    if (!ok) {
        if (why.empty()) why = "the file could not be written";
        fs::remove(temp, ec);
        return false;
    }
    // The rename itself lasts only once the folder is on the disk too.
    fs::path folder = file.has_parent_path() ? file.parent_path() : fs::path(".");
    if (int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY); fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
    return true;
}

} // namespace peel
