#include "engine/services/settings_store.h"

#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <limits>
#include <nlohmann/json.hpp>
#include <sstream>

#include "engine/core/file_replace.h"
#include "engine/core/log.h"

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
    load();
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

// An integer held by a JSON value: an integer number, or a float with no fraction, within int range.
bool asInt(const nlohmann::json& v, int& out) {
    if (v.is_number_integer()) {
        if (v.is_number_unsigned()) {
            auto u = v.get<uint64_t>();
            if (u > uint64_t(std::numeric_limits<int>::max())) return false;
            out = int(u);
            return true;
        }
        auto i = v.get<int64_t>();
        if (i < std::numeric_limits<int>::min() || i > std::numeric_limits<int>::max()) return false;
        out = int(i);
        return true;
    }
    if (v.is_number_float()) {
        double d = v.get<double>();
        if (!std::isfinite(d) || d != std::floor(d) || d < std::numeric_limits<int>::min() ||
            d > std::numeric_limits<int>::max())
            return false;
        out = int(d);
        return true;
    }
    return false;
}
} // namespace

void SettingsStore::load() {
    std::error_code ec;
    if (!fs::exists(path_, ec)) return; // first start: defaults
    std::ifstream in(path_, std::ios::binary);
    if (!in) {
        moveAside(cat("cannot be read (", std::strerror(errno), ")"));
        return;
    }
    std::stringstream buffer;
    buffer << in.rdbuf();
    in.close();
    nlohmann::json doc;
    try {
        doc = nlohmann::json::parse(buffer.str());
    } catch (const nlohmann::json::parse_error& e) {
        moveAside(cat("is not valid JSON (", e.what(), ")"));
        return;
    }
    if (!doc.is_object()) {
        moveAside("does not hold a JSON object");
        return;
    }
    std::vector<std::string> rejected;
    for (auto it = doc.begin(); it != doc.end(); ++it) {
        int v = 0;
        if (asInt(it.value(), v))
            values_[it.key()] = v;
        else
            rejected.push_back(it.key());
    }
    if (rejected.empty()) return;
    // The good keys stay in use; a copy of the whole file is kept, since the
    // next write drops the keys that are not integers.
    std::string keys;
    for (auto& k : rejected)
        keys += (keys.empty() ? "\"" : ", \"") + k + "\"";
    fs::path copy = asideName(path_);
    fs::copy_file(path_, copy, ec);
    if (ec) {
        badFilePending_ = true;
        logWarning(cat("Settings file ", path_.string(), ": keys ", keys,
                       " are not integers and are ignored; a copy could not be kept (", ec.message(),
                       "), so the file will not be overwritten"));
        return;
    }
    movedAside_ = copy;
    logWarning(cat("Settings file ", path_.string(), ": keys ", keys,
                   " are not integers and are ignored; the file is kept as ", copy.string()));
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
    return save();
}

bool SettingsStore::deleteKey(const std::string& key) {
    if (!values_.erase(key)) return false;
    save();
    return true;
}

void SettingsStore::deleteAll() {
    values_.clear();
    save();
}

bool SettingsStore::save() {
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
    nlohmann::json doc = nlohmann::json::object();
    for (auto& [k, v] : values_)
        doc[k] = v;
    std::string text = doc.dump(2) + "\n";

    std::error_code ec;
    if (path_.has_parent_path()) fs::create_directories(path_.parent_path(), ec);
    std::string why;
    if (!replaceFile(path_, text, why)) {
        logWarning(cat("Settings file ", path_.string(), " could not be written: ", why));
        return false;
    }
    return true;
}

} // namespace peel
