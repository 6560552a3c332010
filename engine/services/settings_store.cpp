#include "engine/services/settings_store.h"

#include <cmath>
#include <cstdlib>
#include <limits>
#include <nlohmann/json.hpp>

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

SettingsStore::SettingsStore(fs::path file)
    : file_(file.empty() ? defaultPath() : std::move(file), "Settings file") {
    load();
}

void SettingsStore::reload() {
    values_.clear();
    load();
}

namespace {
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
    std::optional<std::string> text = file_.read();
    if (!text) return; // first start, or a file already moved aside: defaults
    nlohmann::json doc;
    try {
        doc = nlohmann::json::parse(*text);
    } catch (const nlohmann::json::parse_error& e) {
        file_.setAside(cat("is not valid JSON (", e.what(), ")"));
        return;
    }
    if (!doc.is_object()) {
        file_.setAside("does not hold a JSON object");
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
    file_.keepCopy(cat("keys ", keys, " are not integers and are ignored"));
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
    nlohmann::json doc = nlohmann::json::object();
    for (auto& [k, v] : values_)
        doc[k] = v;
    return file_.write(doc.dump(2) + "\n");
}

} // namespace peel
