#pragma once
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace peel {

// A file of the player's (settings, input bindings) that is never silently
// lost. It is read whole through the safe open (regular files only, size
// capped); every write replaces it atomically (written beside it, flushed,
// renamed over it), through a symbolic link to the file it leads to, keeping
// its permissions; a read-only file is not written. A file that cannot be
// used, whole or in part, is copied aside (FILE.bad-<time>) with a warning
// before anything is written over it, once per distinct content: the same
// bad file read at every start keeps the one copy made the first time. Its
// owner then writes what it did use back clean. A path that is no regular
// file (a folder, a FIFO, a device) or cannot be read is an error that names
// it: nothing there is moved and nothing is written. Temporary files that an
// interrupted write left beside it are removed when it is opened. Messages
// begin with the label ("Settings file") and the path.
class KeptFile {
public:
    static constexpr std::uintmax_t MaxBytes = 1u << 20;

    // `unkept` says what the player loses while the path is unusable
    // ("the progress of this run is not kept").
    KeptFile(std::filesystem::path path, std::string label, std::string unkept);

    const std::filesystem::path& path() const { return path_; }

    // What problem() would say of `file` without reading it: why it cannot
    // be used at all ("LABEL PATH: not a regular file (a FIFO)"), or empty
    // when it can (a regular file, or none yet).
    static std::string problemAt(const std::filesystem::path& file, const std::string& label);

    // The file's text. Nothing when it does not exist (a first start), is
    // larger than MaxBytes (then it is moved aside), or is no regular file or
    // cannot be read (then problem() says why).
    std::optional<std::string> read();
    // The text read is unusable (`reason` says why: "is not valid JSON (...)"):
    // a copy is kept aside, and the warning says that defaults are used.
    void setAside(const std::string& reason);
    // Part of the text is not used (`what` says which and what happens
    // instead): a copy is kept aside, since the next write drops that part.
    void keepCopy(const std::string& what);
    // Replaces the file with `text`; false with a warning (the old file
    // stays). The same failure is not warned about twice in a row.
    bool write(std::string_view text);

    // Why the path is not used at all (a folder, a FIFO, unreadable), or empty.
    const std::string& problem() const { return problem_; }
    // Where the file (or its copy) was put aside; empty when it never was.
    const std::filesystem::path& movedAside() const { return movedAside_; }

private:
    std::string subject() const;
    void removeStaleTemporaries();
    // Keeps the text read aside: an earlier copy of the same bytes, else a
    // new copy of the file (moved there when it is too large to copy). The
    // copy's path, or empty with the reason.
    std::filesystem::path keepAside(std::string& why, bool& earlier);
    void keep(const std::string& said);
    void warnWriteFailure(const std::string& message);

    std::filesystem::path path_;
    std::string label_;
    std::string unkept_;
    std::filesystem::path movedAside_;
    std::string problem_; // the path is unusable: never written
    std::string read_;    // the text last read, which a copy aside must match
    bool tooLarge_ = false;
    std::string lastWriteFailure_;
    bool problemWarned_ = false;
    bool badFilePending_ = false; // a bad file still sits at path_: move it before writing
};

} // namespace peel
