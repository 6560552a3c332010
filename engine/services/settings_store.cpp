#include "engine/services/settings_store.h"

#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <optional>
#include <signal.h>
#include <unistd.h>

#include "engine/core/log.h"
#include "engine/scene/json_reader.h"
#include "engine/scene/regular_file.h"

namespace peel {
namespace fs = std::filesystem;

fs::path SettingsStore::userDataDirectory() {
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg) return fs::path(xdg) / "peelrun";
    if (const char* home = std::getenv("HOME"); home && *home)
        return fs::path(home) / ".local" / "share" / "peelrun";
    return fs::current_path() / "peelrun-data";
}

fs::path SettingsStore::defaultPath() {
    return userDataDirectory() / "settings.json";
}

SettingsStore::SettingsStore(fs::path file) : path_(file.empty() ? defaultPath() : std::move(file)) {
    removeStaleTemporaries();
    load();
}

SettingsStore::~SettingsStore() {
    if (dirty_) save();
}

void SettingsStore::reload() {
    values_.clear();
    load();
}

namespace {
std::string timestamp() {
    std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
    std::tm tm{};
    gmtime_r(&now, &tm);
    char buffer[32];
    std::strftime(buffer, sizeof buffer, "%Y%m%d-%H%M%S", &tm);
    return buffer;
}

fs::path asideName(const fs::path& file) {
    std::string base = file.string() + ".bad-" + timestamp();
    fs::path candidate = base;
    for (int n = 1; fs::exists(candidate); ++n)
        candidate = base + "-" + std::to_string(n);
    return candidate;
}

// "settings.json.tmp-1234": what a write in process 1234 renames into place.
std::optional<pid_t> temporaryOwner(const std::string& name, const std::string& base) {
    std::string prefix = base + ".tmp-";
    if (name.size() <= prefix.size() || name.compare(0, prefix.size(), prefix) != 0) return std::nullopt;
    std::string digits = name.substr(prefix.size());
    if (digits.size() > 9 || digits.find_first_not_of("0123456789") != std::string::npos) return std::nullopt;
    return pid_t(std::stol(digits));
}
} // namespace

void SettingsStore::removeStaleTemporaries() {
    // A write killed between creating its temporary file and renaming it
    // leaves the file behind; its process is gone, so nothing else will.
    std::error_code ec;
    fs::path folder = path_.has_parent_path() ? path_.parent_path() : fs::path(".");
    std::string base = path_.filename().string();
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        auto owner = temporaryOwner(it->path().filename().string(), base);
        if (!owner || !it->is_regular_file(ec)) continue;
        bool alive = *owner == ::getpid() || ::kill(*owner, 0) == 0 || errno == EPERM;
        if (alive) continue;
        std::error_code removed;
        if (fs::remove(it->path(), removed))
            logInfo(cat("Settings: removed ", it->path().string(), ", left by an interrupted write"));
    }
}

void SettingsStore::load() {
    std::string why;
    FileRefusal refusal{};
    auto text = readRegularFile(path_, why, maxBytes, &refusal);
    if (!text) {
        switch (refusal) {
        case FileRefusal::Missing:
            return; // first start: defaults
        case FileRefusal::TooLarge:
            moveAside("is " + why);
            return;
        case FileRefusal::NotRegular:
        case FileRefusal::Unreadable:
            // Not a file of ours to replace or move: the player's own folder,
            // a pipe or a device stays exactly as it is.
            problem_ = cat("Settings file ", path_.string(), ": ", why);
            logError(cat(problem_, "; defaults are used and the progress of this run is not kept"));
            return;
        }
    }
    JsonReader reader(path_.string());
    if (!reader.parse(*text)) {
        moveAside("is not valid JSON (" + reader.summary() + ")");
        return;
    }
    const Json& doc = reader.root();
    if (!doc.is_object()) {
        moveAside("does not hold a JSON object");
        return;
    }
    // Duplicate keys were reported by the parser; the first value of each stands.
    std::vector<std::string> rejected;
    for (auto& e : reader.errors())
        rejected.push_back(e.substr(reader.fileName().size() + 2));
    for (auto it = doc.begin(); it != doc.end(); ++it) {
        std::string ignored;
        if (auto v = jsonInt(it.value(), ignored))
            values_[it.key()] = *v;
        else
            rejected.push_back(inQuotes(it.key()) + " is not an integer");
    }
    if (rejected.empty()) return;
    // The good keys stay in use; a copy of the whole file is kept, since the
    // next write drops the keys that were refused.
    std::string keys;
    for (auto& k : rejected)
        keys += (keys.empty() ? "" : ", ") + k;
    std::error_code ec;
    fs::path copy = asideName(path_);
    fs::copy_file(path_, copy, ec);
    if (ec) {
        badFilePending_ = true;
        logWarning(cat("Settings file ", path_.string(), ": ", keys,
                       "; those keys are ignored. A copy could not be kept (", ec.message(),
                       "), so the file will not be overwritten"));
        return;
    }
    movedAside_ = copy;
    logWarning(cat("Settings file ", path_.string(), ": ", keys,
                   "; those keys are ignored and the file is kept as ", copy.string()));
}

void SettingsStore::moveAside(const std::string& reason) {
    fs::path aside = asideName(path_);
    std::error_code ec;
    fs::rename(path_, aside, ec);
    if (ec) {
        badFilePending_ = true;
        logWarning(cat("Settings file ", path_.string(), " ", reason,
                       "; defaults are used. It could not be moved aside (", ec.message(),
                       "), so it will not be overwritten"));
        return;
    }
    movedAside_ = aside;
    logWarning(cat("Settings file ", path_.string(), " ", reason,
                   "; defaults are used and the file was moved to ", aside.string()));
}

int SettingsStore::getInt(const std::string& key, int defaultValue) const {
    auto it = values_.find(key);
    return it == values_.end() ? defaultValue : it->second;
}

bool SettingsStore::hasKey(const std::string& key) const {
    return values_.count(key) != 0;
}

bool SettingsStore::setInt(const std::string& key, int value) {
    values_[key] = value;
    return changed();
}

bool SettingsStore::deleteKey(const std::string& key) {
    if (!values_.erase(key)) return false;
    changed();
    return true;
}

void SettingsStore::deleteAll() {
    values_.clear();
    changed();
}

bool SettingsStore::changed() {
    if (batch_ > 0) {
        dirty_ = true;
        return problem_.empty();
    }
    return save();
}

void SettingsStore::beginBatch() {
    ++batch_;
}

bool SettingsStore::endBatch() {
    if (batch_ > 0) --batch_;
    if (batch_ > 0 || !dirty_) return true;
    return save();
}

bool SettingsStore::save() {
    dirty_ = false;
    if (!problem_.empty()) {
        if (!problemWarned_) logWarning(cat(problem_, "; the settings are not written"));
        problemWarned_ = true;
        return false;
    }
    if (badFilePending_) {
        // The unreadable file could not be kept aside: try once more before writing over it.
        std::error_code ec;
        fs::path aside = asideName(path_);
        if (fs::exists(path_, ec)) fs::rename(path_, aside, ec);
        if (ec) {
            logWarning(cat("Settings file ", path_.string(),
                           " is not written: the earlier file could not be moved aside"));
            return false;
        }
        movedAside_ = aside;
        badFilePending_ = false;
    }
    Json doc = Json::object();
    for (auto& [k, v] : values_)
        doc[k] = v;
    std::string text = doc.dump(2) + "\n";

    std::error_code ec;
    if (path_.has_parent_path()) fs::create_directories(path_.parent_path(), ec);
    fs::path temp = path_;
    temp += ".tmp-" + std::to_string(::getpid());
    FILE* f = std::fopen(temp.c_str(), "wb");
    if (!f) {
        logWarning(cat("Settings file ", path_.string(), " could not be written: ", std::strerror(errno)));
        return false;
    }
    bool ok = std::fwrite(text.data(), 1, text.size(), f) == text.size();
    ok = std::fflush(f) == 0 && ok;
    ok = ::fsync(fileno(f)) == 0 && ok;
    ok = std::fclose(f) == 0 && ok;
    if (ok) {
        fs::rename(temp, path_, ec);
        ok = !ec;
    }
    if (!ok) {
        logWarning(cat("Settings file ", path_.string(), " could not be written"));
        fs::remove(temp, ec);
        return false;
    }
    // The rename itself lasts only once the folder is on disk too.
    fs::path folder = path_.has_parent_path() ? path_.parent_path() : fs::path(".");
    if (int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY); fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
    return true;
}

} // namespace peel
