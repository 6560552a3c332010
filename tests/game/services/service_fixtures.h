#pragma once
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "engine/audio/audio_clip.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/reflect/type_builder.h"
#include "engine/scene/asset_paths.h"
#include "engine/services/advertising.h"
#include "support/scratch_folder.h"

namespace peel::test {

// An advertising service that only writes down what it is asked, as log
// lines ("ads: loadInterstitial"), so that a test sees the calls and the
// callers' own log lines in one order.
class FakeAds : public Advertising {
public:
    std::vector<std::string> calls;
    bool ready = false;
    bool rewardedReady = false;

    void init(const std::string& appKey, AdUnit unit) override {
        note(cat("init ", appKey, " ", adUnitName(unit)));
    }
    void validateIntegration() override { note("validateIntegration"); }
    void loadBanner(const BannerSize& size, BannerPosition position) override {
        note(cat("loadBanner ", size.description, size.adaptive ? " adaptive" : "",
                 position == BannerPosition::Bottom ? " bottom" : " top"));
    }
    void displayBanner() override { note("displayBanner"); }
    void hideBanner() override { note("hideBanner"); }
    void destroyBanner() override { note("destroyBanner"); }
    void loadInterstitial() override { note("loadInterstitial"); }
    bool isInterstitialReady() override { return ready; }
    void showInterstitial() override { note("showInterstitial"); }
    bool isRewardedVideoAvailable() override { return rewardedReady; }
    void showRewardedVideo() override { note("showRewardedVideo"); }

    int count(const std::string& call) const {
        int n = 0;
        for (auto& c : calls)
            n += c == call;
        return n;
    }

private:
    void note(std::string call) {
        logInfo("ads: " + call);
        calls.push_back(std::move(call));
    }
};

// A silent clip of the given length.
inline std::shared_ptr<AudioClip> silentClip(const std::string& name, float seconds = 1.0f) {
    return AudioClip::create(name, int(seconds * 8000), 1, 8000);
}

// A scratch assets folder that the asset paths point at while it lives.
class ScratchAssets {
public:
    explicit ScratchAssets(const std::string& tag) : saved_(assetsRoot()), root_(scratch_ / tag) {
        std::filesystem::create_directories(root_ / "scenes");
        setAssetsRoot(root_);
    }
    ~ScratchAssets() { setAssetsRoot(saved_); }
    ScratchAssets(const ScratchAssets&) = delete;

    const std::filesystem::path& root() const { return root_; }
    void write(const std::string& relative, const std::string& text) const {
        auto file = root_ / relative;
        std::filesystem::create_directories(file.parent_path());
        std::ofstream(file) << text;
    }
    // Copies a file of the source tree's assets folder into the scratch one.
    void copyFromSource(const std::string& relative) const {
        auto to = root_ / relative;
        std::filesystem::create_directories(to.parent_path());
        std::filesystem::copy_file(saved_ / relative, to, std::filesystem::copy_options::overwrite_existing);
    }
    const std::filesystem::path& sourceAssets() const { return saved_; }

private:
    ScratchFolder scratch_;
    std::filesystem::path saved_;
    std::filesystem::path root_;
};

// The level's press handler stands in under its registered name when the
// scraper's own type is not linked in, so that scenes can hold one.
struct StandInClickListener : Component {};
inline void ensureClickListenerType() {
    if (TypeRegistry::find("ClickListener")) return;
    defineType<StandInClickListener>("ClickListener",
                                     [](TypeBuilder<StandInClickListener>& type) { type.base<Component>(); });
}

// (status, label) of every progression line of an analytics file.
inline std::vector<std::pair<std::string, std::string>> readProgression(const std::filesystem::path& file) {
    std::vector<std::pair<std::string, std::string>> out;
    std::ifstream in(file);
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty()) continue;
        auto j = nlohmann::json::parse(line);
        out.emplace_back(j.at("status").get<std::string>(), j.at("label").get<std::string>());
    }
    return out;
}

inline std::string readFile(const std::filesystem::path& file) {
    std::ifstream in(file);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// The info lines of a log capture from index `from` on.
inline std::vector<std::string> infoLines(const LogCapture& log, size_t from = 0) {
    std::vector<std::string> out;
    for (size_t i = from; i < log.lines().size(); ++i)
        if (log.lines()[i].level == LogLevel::Info) out.push_back(log.lines()[i].text);
    return out;
}

} // namespace peel::test
