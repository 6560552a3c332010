#include "engine/services/settings_store.h"

#include <algorithm>
#include <cstdlib>

#include "engine/core/log.h"
#include "engine/scene/json_reader.h"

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
    : file_(file.empty() ? defaultPath() : std::move(file), "Settings file",
            "the progress of this run is not kept") {
    load();
    base_ = values_;
}

SettingsStore::~SettingsStore() {
    if (dirty_) save();
}

void SettingsStore::reload() {
    values_.clear();
    load();
    base_ = values_;
}

void SettingsStore::load() {
    auto text = file_.read();
    if (!text) return; // a first start, or a file that is not used: defaults
    JsonReader reader(file_.path().string());
    if (!reader.parse(*text)) {
        file_.setAside("is not valid JSON (" + reader.summary() + ")");
        save();
        return;
    }
    const Json& doc = reader.root();
    if (!doc.is_object()) {
        file_.setAside("does not hold a JSON object");
        save();
        return;
    }
    // The parser reported keys that appear twice ("/level: the key ... appears
    // twice") and kept the first value of each.
    std::vector<std::string> duplicates;
    for (auto& e : reader.errors())
        duplicates.push_back(e.substr(reader.fileName().size() + 2));
    std::vector<std::string> notes;
    for (auto it = doc.begin(); it != doc.end(); ++it) {
        std::string at = jsonAt("", it.key());
        bool twice = std::any_of(duplicates.begin(), duplicates.end(),
                                 [&](const std::string& d) { return d.rfind(at + ": ", 0) == 0; });
        std::string ignored;
        std::optional<int> value = jsonInt(it.value(), ignored);
        if (value) values_[it.key()] = *value;
        if (twice && value)
            notes.push_back(cat(at, ": the key ", inQuotes(it.key()),
                                " appears more than once; its first value, ", *value, ", is used"));
        else if (twice)
            notes.push_back(
                cat(at, ": the key ", inQuotes(it.key()),
                    " appears more than once and its first value is not an integer; it is not used"));
        else if (!value)
            notes.push_back(inQuotes(it.key()) + " is not an integer and is not used");
    }
    if (notes.empty()) return;
    // The good keys stay in use. A copy of the whole file is kept, and the
    // file is written back with only them, so the same warning does not
    // come at every start.
    std::string said;
    for (auto& n : notes)
        said += (said.empty() ? "" : "; ") + n;
    file_.keepCopy(said);
    save();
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
    // An absent key causes no write. For a present one the result is true even if the write fails.
    if (!values_.erase(key)) return false;
    changed();
    return true;
}

void SettingsStore::deleteAll() {
    values_.clear();
    changed();
}

// Inside a batch nothing is written yet, so the result only tells whether the file is usable; a
// failed write shows up in endBatch().
bool SettingsStore::changed() {
    if (batch_ > 0) {
        dirty_ = true;
        return file_.problem().empty();
    }
    return save();
}

void SettingsStore::beginBatch() {
    ++batch_;
}

bool SettingsStore::endBatch() {
    // A call without an open batch leaves the depth at zero.
    if (batch_ > 0) --batch_;
    // Closing an inner batch, or one in which nothing changed, counts as success without touching
    // the disk.
    if (batch_ > 0 || !dirty_) return true;
    return save();
}

void SettingsStore::setMerge(const std::string& key, SettingsMerge rule) {
    rules_[key] = rule;
}

void SettingsStore::mergeStored(const std::string& storedText) {
    // No stored copy: nothing was stored since this run's values were read
    // (a first start, or progress taken over from an older layout).
    SettingsValues stored = base_;
    if (!storedText.empty()) {
        stored.clear();
        JsonReader reader(file_.path().string() + " (stored copy)");
        if (reader.parse(storedText) && reader.root().is_object()) {
            for (auto it = reader.root().begin(); it != reader.root().end(); ++it) {
                std::string ignored;
                if (auto v = jsonInt(it.value(), ignored)) stored[it.key()] = *v;
            }
        } else {
            // This run's values replace a copy that cannot be read.
            logWarning(
                cat("Settings file ", file_.path().string(),
                    ": the stored copy is not a JSON object of integers; this run's values replace it"));
            stored = base_;
        }
    }
    mergeBefore_ = stored;
    mergeAfter_ = mergeSettings(base_, values_, stored, rules_);
    if (mergeAfter_ == values_) return;
    values_ = mergeAfter_;
    changed();
}

void SettingsStore::storedWritten(bool ok) {
    // A failed write leaves the shared copy as it was read: this run's own
    // changes are measured from there again on the next try.
    base_ = ok ? mergeAfter_ : mergeBefore_;
}

bool SettingsStore::save() {
    // Cleared before the write, so a failed write is not repeated until another change asks for
    // one.
    dirty_ = false;
    Json doc = Json::object();
    for (auto& [k, v] : values_)
        doc[k] = v;
    return file_.write(doc.dump(2) + "\n");
}

} // namespace peel
