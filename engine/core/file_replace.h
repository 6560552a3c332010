#pragma once
#include <filesystem>
#include <string>
#include <string_view>

namespace peel {

// Replaces `file` with `text` so that a reader finds either the old file or
// the new one whole, never a part, even after a crash: the text is written
// beside it, flushed to the disk and renamed over it. False with the reason
// (the old file untouched) when any step fails.
//
// Saving over a file keeps what it is: through a symbolic link the file it
// leads to is replaced (the link stays a link), and the new file gets the old
// one's permissions. A file the player made read-only, a FIFO, a device or a
// folder is refused ("is read-only", "is not a regular file (a FIFO)") and
// left exactly as it is.
bool replaceFile(const std::filesystem::path& file, std::string_view text, std::string& why);

// The file a path leads to through any symbolic links (the path itself when
// it is none); the last link's target need not exist. Empty, with the reason,
// for a loop of links.
std::filesystem::path followLinks(const std::filesystem::path& file, std::string& why);

// What a file of this st_mode is, for messages: "a folder", "a FIFO", "a device".
std::string describeFileType(unsigned mode);

} // namespace peel
