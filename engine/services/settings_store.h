#pragma once
#include <cstdint>
#include <filesystem>
#include <map>
#include <string>

#include "engine/services/kept_file.h"
#include "engine/services/settings_merge.h"

namespace peel {

// The player's persistent integers: one JSON object in a file, every write
// replacing the file atomically (a sibling temporary file, flushed, then
// renamed over it). A missing file means defaults. A regular file that cannot
// be parsed is moved aside (settings.json.bad-<time>) with a warning naming
// it before anything is written, so nothing a player saved is silently lost.
// A path that is no regular file (a folder, a FIFO, a device) or cannot be
// read is an error that names it: nothing is moved and nothing is written.
//
// Writes made while a batch is open (the engine opens one for every frame)
// reach the disk together, in one replace when the batch ends: the keys of
// one frame never split.
class SettingsStore {
public:
    // $XDG_DATA_HOME/peelrun, or ~/.local/share/peelrun.
    static std::filesystem::path userDataDirectory();
    static std::filesystem::path defaultPath();

    // The most a settings file may hold.
    static constexpr std::uintmax_t maxBytes = KeptFile::MaxBytes;

    // Reads the file at once; an empty path means defaultPath(). Temporary
    // files that an interrupted write left beside it are removed.
    explicit SettingsStore(std::filesystem::path file = {});
    // Writes what a batch still holds.
    ~SettingsStore();
    SettingsStore(const SettingsStore&) = delete;
    SettingsStore& operator=(const SettingsStore&) = delete;

    const std::filesystem::path& path() const { return file_.path(); }

    int getInt(const std::string& key, int defaultValue = 0) const;
    // Stores the value and rewrites the file, keeping the other keys: at once,
    // or when the open batch ends. False (with a warning) when the file could
    // not be written; the value is still kept for this run.
    bool setInt(const std::string& key, int value);
    bool hasKey(const std::string& key) const;
    bool deleteKey(const std::string& key);
    void deleteAll();

    // Reads the file again (another process may have written it).
    void reload();

    // How `key` joins a value another writer stored meanwhile (Latest when
    // nothing is set). Only a store whose copy is shared with other writers
    // (the browser's, between tabs) merges.
    void setMerge(const std::string& key, SettingsMerge rule);
    // Joins `storedText` (the settings as the shared copy holds them now;
    // empty: it holds none, so this run's values stand) into this run's values by the keys' rules, and
    // rewrites the file when that changed anything. Then storedWritten()
    // says whether the joined values reached the shared copy.
    void mergeStored(const std::string& storedText);
    void storedWritten(bool ok);

    // Holds writes until the matching endBatch(), which writes them in one
    // replace (false when that failed). Batches nest.
    void beginBatch();
    bool endBatch();

    // Why the file is not used at all (a folder, a FIFO, unreadable), or empty.
    const std::string& problem() const { return file_.problem(); }
    // Where a bad file was moved, empty when none was.
    const std::filesystem::path& movedAside() const { return file_.movedAside(); }

private:
    void load();
    bool changed();
    // The one place the file is written.
    bool save();

    KeptFile file_;
    std::map<std::string, int> values_;
    // What the shared copy held when this run last knew it, and, while a
    // merged write is under way, what it holds before and after that write.
    SettingsValues base_, mergeBefore_, mergeAfter_;
    std::map<std::string, SettingsMerge> rules_;
    int batch_ = 0;
    bool dirty_ = false; // changed while a batch was open
};

} // namespace peel
