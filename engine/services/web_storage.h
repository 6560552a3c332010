#pragma once
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <string>

#include "engine/core/stage.h"

namespace peel {

// The player's data folder (settings, analytics) kept in the browser's
// IndexedDB, one record per file. open() fills the folder from it before
// anything reads it; from then on this stage writes the folder back after
// every frame in which a file in it changed, and when the page is hidden.
// A write the browser never ends is given up on and tried again.
//
// Every write is checked. One that fails (the quota is full, a private
// window, no IndexedDB at all) leaves the game playing on the folder in
// memory: the page says once that progress is not being kept, and the write
// is tried again every few seconds until one goes through, which the page is
// told too. Files reach IndexedDB whole, in one transaction, so a closed tab
// never leaves half a file; the settings store replaces its file atomically,
// so neither is a temporary file ever stored.
//
// Several tabs share the records. A file with a merge (the settings) is
// joined with its stored copy inside the writing transaction, so a tab that
// loaded older progress never writes it over newer progress; a tab that
// stored something tells the others, which join it in at once (a join that
// changes nothing stores nothing and tells no one, so tabs never keep each
// other writing).
class WebStorage : public Stage {
public:
    // Fills the folder from the browser's storage; `ready` runs once that is
    // done, with false (and a warning in the log) when the storage cannot be
    // used: the folder then lives only as long as the page.
    static void open(const std::filesystem::path& folder, std::function<void(bool persistent)> ready);

    explicit WebStorage(std::filesystem::path folder);
    ~WebStorage() override;

    // `file` in the folder is joined with its stored copy before each write:
    // `merge` gets the stored text (empty when none is stored) and leaves the
    // joined text in the file; `written` then says whether it was stored.
    void mergeBeforeWriting(const std::filesystem::path& file, std::function<void(const std::string&)> merge,
                            std::function<void(bool ok)> written);

    // Writes when a file of the folder changed since the last write. The page
    // notes each change as the file system makes it, so a frame in which
    // nothing changed does no file-system work at all.
    void endFrame(Engine&) override;
    // `file` in the folder only grows by lines added at its end (a log):
    // each write joins the lines this tab added with what is stored, so that
    // two tabs keep each other's lines and never keep rewriting the file.
    void appendOnly(const std::filesystem::path& file);

    // Writes the folder back now if anything changed; `always` writes (and
    // joins the merged files) even when nothing changed here.
    void flush(bool always = false);
    // Nothing changed since the last write that completed.
    bool settled() const;
    // The last write (or the opening) reached the browser's storage.
    bool keeping() const { return !failed_; }
    // A write is under way.
    bool writing() const { return busy_; }
    // Writes the browser never ended, given up on and tried again.
    int abandoned() const { return abandoned_; }
    // Changes made to the folder's files since the page started.
    static uint64_t changes();

    // Called from the browser, with the number of the write they are about.
    void merge(int write, const std::string& file, const std::string& stored);
    void merged(int write);
    void writeEnded(int write, bool ok, bool changedStored);

private:
    struct Merge {
        std::function<void(const std::string&)> merge;
        std::function<void(bool)> written;
        bool given = false; // the stored copy was handed to `merge` in this write
    };
    void failed(const std::string& why);
    void ended(bool ok);
    void abandon();

    std::filesystem::path folder_;
    std::map<std::string, Merge> merges_;
    uint64_t written_ = 0; // the folder's changes as IndexedDB holds them
    uint64_t writing_ = 0; // the folder's changes as the write under way leaves them
    int writeId_ = 0;      // the write under way (or the last one)
    bool busy_ = false;    // a write is under way
    bool merged_ = false;  // the write under way joined the merged files
    bool again_ = false;   // a write was asked for while one was under way
    bool failed_ = false;  // the last write failed: tried again every few seconds
    bool told_ = false;    // the page was told that progress is not being kept
    double startedAt_ = 0; // when the write under way began, ms of the page's clock
    double retryAt_ = 0;   // when to try again, ms of the page's clock
    int abandoned_ = 0;
};

} // namespace peel
