#include "engine/services/analytics.h"

#include <cmath>
#include <cstdio>
#include <nlohmann/json.hpp>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/services/settings_store.h"

namespace peel {

const char* Analytics::statusName(Status status) {
    switch (status) {
    case Status::Start:
        return "start";
    case Status::Complete:
        return "complete";
    case Status::Fail:
        return "fail";
    }
    return "start";
}

std::filesystem::path Analytics::defaultPath() {
    return SettingsStore::userDataDirectory() / "analytics.jsonl";
}

Analytics::Analytics(std::filesystem::path file) : path_(file.empty() ? defaultPath() : std::move(file)) {}

void Analytics::initialize() {
    ++initializeCount_;
}

bool Analytics::progression(Status status, const std::string& label) {
    nlohmann::ordered_json line;
    line["event"] = "progression";
    line["status"] = statusName(status);
    line["label"] = label;
    Engine* engine = Engine::current();
    // Milliseconds are plenty, and keep float noise out of the file.
    double seconds = engine ? engine->time().unscaledTime : 0.0;
    line["time"] = std::round(seconds * 1000.0) / 1000.0;
    std::string text = line.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";

    std::error_code ec;
    if (path_.has_parent_path()) std::filesystem::create_directories(path_.parent_path(), ec);
    FILE* f = std::fopen(path_.c_str(), "ab");
    bool ok = f && std::fwrite(text.data(), 1, text.size(), f) == text.size();
    if (f) ok = std::fclose(f) == 0 && ok;
    if (!ok) {
        if (!warned_) logWarning(cat("Analytics file ", path_.string(), " could not be written"));
        warned_ = true;
        return false;
    }
    ++written_;
    return true;
}

} // namespace peel
