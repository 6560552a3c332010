#pragma once
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/math.h"
#include "engine/core/stage.h"
#include "engine/services/advertising.h"
#include "engine/services/recent_records.h"
#include "engine/ui/draw_list.h"
#include "engine/ui/laid_out_text.h"

namespace peel {

class FontLibrary;

class Engine;
class Reachability;
struct UiDrawList;

// An advertising service without a network behind it. Loads fill after a
// delay of real time (the game may be frozen meanwhile) unless the network
// is unreachable or fill is switched off; a shown interstitial or rewarded
// video is a full-screen overlay with a close button; a loaded banner is a
// bar at its screen edge. Events are queued and raised in a later frame's
// update phase, on the main thread. Every call and every event is recorded
// (the most recent ones: the game asks for readiness every frame).
class LocalAdProvider : public Advertising, public Stage {
public:
    struct Record {
        std::string text;
        int repeats = 1; // identical calls in a row (readiness asked every frame) fold into one
    };
    enum class Showing { None, Interstitial, RewardedVideo };

    LocalAdProvider(Engine& engine, Reachability* reachability);

    void init(const std::string& appKey, AdUnit unit) override;
    void validateIntegration() override;
    void loadBanner(const BannerSize& size, BannerPosition position) override;
    void displayBanner() override;
    void hideBanner() override;
    void destroyBanner() override;
    void loadInterstitial() override;
    bool isInterstitialReady() override;
    void showInterstitial() override;
    bool isRewardedVideoAvailable() override;
    void showRewardedVideo() override;

    // Simulation settings.
    void setFillDelay(float realSeconds) { fillDelay_ = realSeconds; }
    float fillDelay() const { return fillDelay_; }
    void setFill(bool fill) { fill_ = fill; }
    // A shown ad closes by itself after this many real seconds (0: only the close button closes it).
    void setAutoClose(float realSeconds) { autoClose_ = realSeconds; }
    // The overlay and banner are added to this draw list every frame (by
    // default the engine's UiDrawList, once there is one).
    void setDrawList(UiDrawList* list) { drawList_ = list; }

    // The player's side of the overlay: a click at a screen point (pixels,
    // origin bottom-left). On the close button it closes the ad; elsewhere on
    // the overlay it counts as a click on the ad; on the banner, a banner
    // click. True when the click was the ad's.
    bool click(const Vec2& screenPoint);
    // Closes the ad being shown, as the close button does.
    bool closeAd();
    Showing showing() const { return showing_; }
    bool bannerVisible() const { return bannerLoaded_ && !bannerHidden_; }
    bool bannerLoaded() const { return bannerLoaded_; }

    // The overlay's close button and the banner, in screen pixels.
    void closeButtonRect(const Vec2& screen, Vec2& min, Vec2& max) const;
    void bannerRect(const Vec2& screen, Vec2& min, Vec2& max) const;
    void appendQuads(UiDrawList& list, FontLibrary* fonts) const;

    const RecentRecords<Record>& calls() const { return calls_; }
    // Raised events by name, in the order raised ("onInterstitialAdReadyEvent", ...).
    const RecentRecords<std::string>& events() const { return events_; }
    size_t queuedEvents() const { return queue_.size(); }
    void clearRecords() {
        calls_.clear();
        events_.clear();
    }
    const std::string& appKey() const { return appKey_; }
    bool unitInitialized(AdUnit unit) const { return initialized_[int(unit)]; }

    void update(Engine& engine) override;
    // The overlay goes on top of the UI: added after the UI stage has filled
    // the draw list (late update), and again before drawing if a later
    // stage cleared the list meanwhile.
    void lateUpdate(Engine& engine) override;
    void render(Engine& engine) override;

private:
    struct Pending {
        double due = 0;
        uint64_t postedFrame = 0;
        std::string name;
        std::function<void()> raise;
    };
    void record(std::string text);
    void post(std::string name, std::function<void()> raise, double delay = 0);
    bool online() const;
    // Why a load cannot fill now; code 0 when it can.
    AdError fillError(AdUnit unit) const;
    void scheduleRewardedFill();
    double now() const;
    Vec2 screen() const;

    Engine& engine_;
    Reachability* reachability_;
    UiDrawList* drawList_ = nullptr;
    std::vector<UiQuad> appended_; // what lateUpdate added, to notice it was cleared away
    size_t appendedAt_ = 0;
    RecentRecords<Record> calls_;
    RecentRecords<std::string> events_;
    std::vector<Pending> queue_;
    std::string appKey_;
    bool initialized_[3] = {false, false, false};
    float fillDelay_ = 1.0f;
    float autoClose_ = 0;
    bool fill_ = true;

    bool bannerLoading_ = false, bannerLoaded_ = false, bannerHidden_ = false;
    BannerSize bannerSize_;
    BannerPosition bannerPosition_ = BannerPosition::Bottom;
    int bannerGeneration_ = 0;
    bool interstitialLoading_ = false, interstitialReady_ = false;
    bool rewardedLoading_ = false, rewardedAvailable_ = false;
    Showing showing_ = Showing::None;
    double shownAt_ = 0;
    // The captions, laid out once and drawn every frame.
    mutable LaidOutText bannerCaption_, overlayCaption_;
};

} // namespace peel
