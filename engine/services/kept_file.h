#pragma once
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace peel {

// A file of the player's (settings, input bindings) that is never silently
// lost. It is read whole; every write replaces it atomically (written beside
// it, flushed, renamed over it). A file that cannot be used is moved aside
// (FILE.bad-<time>) with a warning before anything is written over it; a file
// that is only partly used is copied aside. Warnings begin with the label
// ("Settings file") and the path.
class KeptFile {
public:
    static constexpr size_t MaxBytes = 1 << 20;

    KeptFile(std::filesystem::path path, std::string label);

    const std::filesystem::path& path() const { return path_; }

    // The file's text. Nothing when it does not exist (a first start) or
    // cannot be read or is larger than MaxBytes (then it is moved aside).
    std::optional<std::string> read();
    // The text read is unusable (`reason` says why: "is not valid JSON (...)"):
    // it is moved aside, and the warning says that defaults are used.
    void setAside(const std::string& reason);
    // Part of the text is ignored (`what` says which): a copy is kept aside,
    // since the next write drops that part.
    void keepCopy(const std::string& what);
    // Replaces the file with `text`; false with a warning (the old file stays).
    bool write(std::string_view text);

    // Where the file (or its copy) was put aside; empty when it never was.
    const std::filesystem::path& movedAside() const { return movedAside_; }

private:
    std::string subject() const;

    std::filesystem::path path_;
    std::string label_;
    std::filesystem::path movedAside_;
    bool badFilePending_ = false; // a bad file still sits at path_: move it before writing
};

} // namespace peel
