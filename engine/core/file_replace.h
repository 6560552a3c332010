#pragma once
#include <filesystem>
#include <string>
#include <string_view>

namespace peel {

// Replaces `file` with `text` so that a reader finds either the old file or
// the new one whole, never a part, even after a crash: the text is written
// beside it, flushed to the disk and renamed over it. False with the reason
// (the old file untouched) when any step fails.
bool replaceFile(const std::filesystem::path& file, std::string_view text, std::string& why);

} // namespace peel
