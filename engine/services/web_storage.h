#pragma once
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>

#include "engine/core/stage.h"

namespace peel {

// The player's data folder (settings, analytics) kept in the browser's
// persistent storage: IndexedDB, through emscripten's IDBFS. open() fills
// the folder from IndexedDB before anything reads it; from then on this
// stage writes the folder back after every frame in which a file in it was
// replaced, written or removed, and when the page is hidden or closed.
//
// The settings store replaces its file atomically in the folder (a
// temporary file renamed over it), and only between frames does anything
// reach IndexedDB: one transaction that carries every change of the folder,
// so the stored copy is always the old file or the new one, never a torn
// one and never the temporary file.
class WebStorage : public Stage {
public:
    // Mounts the folder and fills it; `ready` runs once that is done, with
    // false (and a warning in the log) when the browser's storage cannot be
    // used: the folder then lives only as long as the page.
    static void open(const std::filesystem::path& folder, std::function<void(bool persistent)> ready);

    explicit WebStorage(std::filesystem::path folder);
    ~WebStorage() override;

    void endFrame(Engine&) override;

    // Writes the folder back now if anything changed.
    void flush();
    // Nothing changed since the last write that completed.
    bool settled() const { return !busy_ && fingerprint() == written_; }

    // Called from the browser when a write back ends.
    void writeEnded(bool ok);

private:
    uint64_t fingerprint() const;

    std::filesystem::path folder_;
    uint64_t written_ = 0; // the folder as IndexedDB holds it
    uint64_t writing_ = 0; // the folder as the write under way leaves it
    bool busy_ = false;    // a write is under way
    bool failed_ = false;  // the last write failed (warned once until one works)
    uint64_t failedAt_ = 0;
    mutable std::string scratch_;
};

} // namespace peel
