#pragma once
#include <filesystem>
#include <map>
#include <string>

#include "engine/services/kept_file.h"

namespace peel {

// The player's persistent integers: one JSON object in a file, every write
// replacing the file atomically (a sibling temporary file, flushed, then
// renamed over it). A missing file means defaults. A file that cannot be read
// or parsed is moved aside (settings.json.bad-<time>) with a warning naming
// it before anything is written, so nothing a player saved is silently lost.
class SettingsStore {
public:
    // $XDG_DATA_HOME/peelrun, or ~/.local/share/peelrun.
    static std::filesystem::path userDataDirectory();
    static std::filesystem::path defaultPath();

    // Reads the file at once; an empty path means defaultPath().
    explicit SettingsStore(std::filesystem::path file = {});

    const std::filesystem::path& path() const { return file_.path(); }

    int getInt(const std::string& key, int defaultValue = 0) const;
    // Stores the value and rewrites the file at once, keeping the other keys.
    // False (with a warning) when the file could not be written; the value
    // is still kept for this run.
    bool setInt(const std::string& key, int value);
    bool hasKey(const std::string& key) const;
    bool deleteKey(const std::string& key);
    void deleteAll();

    // Reads the file again (another process may have written it).
    void reload();
    // Where a bad file was moved, empty when none was.
    const std::filesystem::path& movedAside() const { return file_.movedAside(); }

private:
    void load();
    bool save();

    KeptFile file_;
    std::map<std::string, int> values_;
};

} // namespace peel
