#include "engine/services/local_ad_provider.h"

#include <algorithm>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/misuse.h"
#include "engine/reflect/type_builder.h"
#include "engine/services/reachability.h"
#include "engine/ui/draw_list.h"
#include "engine/ui/font_library.h"
#include "engine/ui/rich_text.h"
#include "engine/ui/text_layout.h"

namespace peel {

const char* adUnitName(AdUnit unit) {
    switch (unit) {
    case AdUnit::RewardedVideo:
        return "REWARDED_VIDEO";
    case AdUnit::Interstitial:
        return "INTERSTITIAL";
    case AdUnit::Banner:
        return "BANNER";
    }
    return "?";
}

namespace {
// Callers test the code to tell failure from success, so each error here needs a code other than
// 0.
const AdError NoConnection{520, "No internet connection"};
const AdError NoFill{509, "No ads to show"};
const AdError ShowingAlready{510, "An ad is already showing"};
AdError notInitialised(AdUnit unit) {
    return {508, std::string(adUnitName(unit)) + " was not initialised"};
}
} // namespace

LocalAdProvider::LocalAdProvider(Engine& engine, Reachability* reachability)
    : engine_(engine), reachability_(reachability) {}

// Fill delays and the automatic close both count in this unscaled time, so a changed time scale
// does not stretch them.
double LocalAdProvider::now() const {
    return engine_.time().unscaledTime;
}

// The draw list is found in lateUpdate(), so clicks before that are tested against the fallback
// size. appendQuads() uses the same fallback, which keeps the drawn boxes and the clickable ones
// together.
Vec2 LocalAdProvider::screen() const {
    if (drawList_ && drawList_->screenSize.x > 0) return drawList_->screenSize;
    return {1280, 720};
}

// Without a reachability service the provider counts as online.
bool LocalAdProvider::online() const {
    return !reachability_ || reachability_->reachable();
}

// Equal calls in a row share one entry: three polls of isRewardedVideoAvailable() with nothing
// between them leave a single record with repeats at 3.
void LocalAdProvider::record(std::string text) {
    if (!calls_.empty() && calls_.back().text == text) {
        ++calls_.back().repeats;
        return;
    }
    calls_.push({std::move(text), 1});
}

// The frame number is stored besides the due time, so that even an event without delay waits for a
// later frame.
void LocalAdProvider::post(std::string name, std::function<void()> raise, double delay) {
    queue_.push_back({now() + delay, engine_.time().frameCount, std::move(name), std::move(raise)});
}

// The first reason found wins: not initialised, then offline, then no fill. Loads ask this when
// they are called, so losing the connection during the fill delay does not change an answer
// already queued.
AdError LocalAdProvider::fillError(AdUnit unit) const {
    if (!initialized_[int(unit)]) return notInitialised(unit);
    if (!online()) return NoConnection;
    if (!fill_) return NoFill;
    return {};
}

void LocalAdProvider::init(const std::string& appKey, AdUnit unit) {
    record(cat("init(\"", appKey, "\", ", adUnitName(unit), ")"));
    if (appKey.empty()) {
        logWarning(cat("Advertising: init of ", adUnitName(unit), " without an application key is ignored"));
        return;
    }
    appKey_ = appKey;
    // Read before the flag is set, so a repeated init does not start another fill. The flag must
    // be set before scheduleRewardedFill(), which checks it through fillError(). The other units
    // wait for an explicit load.
    bool first = !initialized_[int(unit)];
    initialized_[int(unit)] = true;
    if (unit == AdUnit::RewardedVideo && first) scheduleRewardedFill();
}

void LocalAdProvider::validateIntegration() {
    record("validateIntegration()");
    // The fixed indexes must match int(AdUnit), by which the rest of the class reads this array.
    logInfo(cat("Advertising: integration of the local provider is valid (app key \"", appKey_,
                "\"; units:", initialized_[0] ? " REWARDED_VIDEO" : "",
                initialized_[1] ? " INTERSTITIAL" : "", initialized_[2] ? " BANNER" : "", ")"));
}

void LocalAdProvider::loadBanner(const BannerSize& size, BannerPosition position) {
    record(
        cat("loadBanner(", size.description, ", ", position == BannerPosition::Top ? "TOP" : "BOTTOM", ")"));
    bannerSize_ = size;
    bannerPosition_ = position;
    bannerLoading_ = true;
    // Each load and each destroy takes a new number, and an answer changes the banner's state only
    // if its number is still current. Load (1), then destroy (2): the answer to 1 still raises its
    // event but does not bring the banner back.
    int generation = ++bannerGeneration_;
    AdError error = fillError(AdUnit::Banner);
    if (error.code) {
        post(
            "onBannerAdLoadFailedEvent",
            [this, error, generation] {
                if (generation == bannerGeneration_) bannerLoading_ = false;
                onBannerAdLoadFailedEvent.invoke(error);
            },
            fillDelay_);
        return;
    }
    post(
        "onBannerAdLoadedEvent",
        [this, generation] {
            if (generation == bannerGeneration_) {
                bannerLoading_ = false;
                bannerLoaded_ = true;
            }
            onBannerAdLoadedEvent.invoke();
        },
        fillDelay_);
}

void LocalAdProvider::displayBanner() {
    record("displayBanner()");
    bannerHidden_ = false;
}

void LocalAdProvider::hideBanner() {
    record("hideBanner()");
    bannerHidden_ = true;
}

// The hidden flag stays as it was, so after hideBanner() a new load does not clear it;
// displayBanner() does.
void LocalAdProvider::destroyBanner() {
    record("destroyBanner()");
    bannerLoaded_ = false;
    bannerLoading_ = false;
    ++bannerGeneration_;
}

void LocalAdProvider::loadInterstitial() {
    record("loadInterstitial()");
    if (interstitialLoading_) return; // one load at a time; its answer comes
    interstitialLoading_ = true;
    // A failed load leaves interstitialReady_ alone, so an ad that was ready before can still be
    // shown.
    AdError error = fillError(AdUnit::Interstitial);
    if (error.code) {
        post(
            "onInterstitialAdLoadFailedEvent",
            [this, error] {
                interstitialLoading_ = false;
                onInterstitialAdLoadFailedEvent.invoke(error);
            },
            fillDelay_);
        return;
    }
    // When an ad is ready already the answer skips the fill delay, but it still comes in a later
    // frame.
    post(
        "onInterstitialAdReadyEvent",
        [this] {
            interstitialLoading_ = false;
            interstitialReady_ = true;
            onInterstitialAdReadyEvent.invoke();
        },
        interstitialReady_ ? 0 : fillDelay_);
}

bool LocalAdProvider::isInterstitialReady() {
    record("isInterstitialReady()");
    return interstitialReady_;
}

void LocalAdProvider::showInterstitial() {
    record("showInterstitial()");
    // Readiness is checked first. Showing uses up the interstitial, so a second call while it is
    // open reports NoFill unless another has been loaded meanwhile; then it reports
    // ShowingAlready.
    AdError error = !interstitialReady_ ? NoFill : showing_ != Showing::None ? ShowingAlready : AdError{};
    if (error.code) {
        post("onInterstitialAdShowFailedEvent",
             [this, error] { onInterstitialAdShowFailedEvent.invoke(error); });
        return;
    }
    interstitialReady_ = false;
    showing_ = Showing::Interstitial;
    shownAt_ = now();
    post("onInterstitialAdOpenedEvent", [this] { onInterstitialAdOpenedEvent.invoke(); });
    post("onInterstitialAdShowSucceededEvent", [this] { onInterstitialAdShowSucceededEvent.invoke(); });
}

// Does nothing while a fill is under way or a video is available, so callers need not check. A
// fill that is not possible raises no event; isRewardedVideoAvailable() is what tries again.
void LocalAdProvider::scheduleRewardedFill() {
    if (rewardedLoading_ || rewardedAvailable_) return;
    if (fillError(AdUnit::RewardedVideo).code) return; // tried again when asked while online
    rewardedLoading_ = true;
    post(
        "onRewardedVideoAvailabilityChangedEvent",
        [this] {
            rewardedLoading_ = false;
            rewardedAvailable_ = true;
            onRewardedVideoAvailabilityChangedEvent.invoke(true);
        },
        fillDelay_);
}

bool LocalAdProvider::isRewardedVideoAvailable() {
    record("isRewardedVideoAvailable()");
    // Polling doubles as the retry. A fill started here cannot change this call's answer, since it
    // completes in update().
    if (!rewardedAvailable_) scheduleRewardedFill();
    return rewardedAvailable_;
}

void LocalAdProvider::showRewardedVideo() {
    record("showRewardedVideo()");
    AdError error = !rewardedAvailable_ ? NoFill : showing_ != Showing::None ? ShowingAlready : AdError{};
    if (error.code) {
        post("onRewardedVideoAdShowFailedEvent",
             [this, error] { onRewardedVideoAdShowFailedEvent.invoke(error); });
        return;
    }
    // Unlike the interstitial, the video stays available until closeAd(), which also keeps a
    // refill from starting while it plays.
    showing_ = Showing::RewardedVideo;
    shownAt_ = now();
    post("onRewardedVideoAdOpenedEvent", [this] { onRewardedVideoAdOpenedEvent.invoke(); });
    post("onRewardedVideoAdStartedEvent", [this] { onRewardedVideoAdStartedEvent.invoke(); });
}

// Serves both the close button and the timer in update(), so a rewarded video pays out either way.
// Returns false when no ad is open.
bool LocalAdProvider::closeAd() {
    if (showing_ == Showing::None) return false;
    record("close");
    if (showing_ == Showing::Interstitial) {
        post("onInterstitialAdClosedEvent", [this] { onInterstitialAdClosedEvent.invoke(); });
    } else {
        // Cleared at once, while listeners hear of it later. The "false" event is posted here,
        // ahead of any refill, so it is raised before the "true" of the next video.
        rewardedAvailable_ = false;
        post("onRewardedVideoAdEndedEvent", [this] { onRewardedVideoAdEndedEvent.invoke(); });
        post("onRewardedVideoAdRewardedEvent", [this] {
            onRewardedVideoAdRewardedEvent.invoke(AdPlacement{"DefaultRewardedVideo", "Virtual Item", 1});
        });
        post("onRewardedVideoAdClosedEvent", [this] { onRewardedVideoAdClosedEvent.invoke(); });
        post("onRewardedVideoAvailabilityChangedEvent", [this] {
            onRewardedVideoAvailabilityChangedEvent.invoke(false);
            scheduleRewardedFill();
        });
    }
    // Already cleared when the closed event is raised, so a listener can show another ad from
    // there.
    showing_ = Showing::None;
    return true;
}

void LocalAdProvider::closeButtonRect(const Vec2& s, Vec2& min, Vec2& max) const {
    float side = std::max(24.0f, std::min(s.x, s.y) * 0.08f);
    float margin = side * 0.5f;
    max = Vec2(s.x - margin, s.y - margin);
    min = max - Vec2(side);
}

void LocalAdProvider::bannerRect(const Vec2& s, Vec2& min, Vec2& max) const {
    // The height is 8% of the screen's within limits, and a fixed width is scaled by height / 50.
    // On 1280 x 720 the height is 57.6, so a width of 320 becomes 368.64, centred from x = 455.68.
    float height = std::clamp(s.y * 0.08f, 32.0f, 90.0f);
    float width = bannerSize_.adaptive || bannerSize_.width <= 0
                      ? s.x
                      : std::min(s.x, float(bannerSize_.width) * height / 50);
    float x0 = (s.x - width) / 2;
    if (bannerPosition_ == BannerPosition::Top) {
        min = Vec2(x0, s.y - height);
        max = Vec2(x0 + width, s.y);
    } else {
        min = Vec2(x0, 0);
        max = Vec2(x0 + width, height);
    }
}

namespace {
bool inside(const Vec2& p, const Vec2& min, const Vec2& max) {
    return p.x >= min.x && p.y >= min.y && p.x <= max.x && p.y <= max.y;
}
} // namespace

// Returns true when an ad took the click, so the caller can tell it from a click meant for the
// game. An open overlay is tested first and takes every click, including those over a banner.
bool LocalAdProvider::click(const Vec2& p) {
    Vec2 s = screen(), min, max;
    if (showing_ != Showing::None) {
        closeButtonRect(s, min, max);
        if (inside(p, min, max)) return closeAd();
        record("click ad");
        // A click on a rewarded video is recorded but raises no event.
        if (showing_ == Showing::Interstitial)
            post("onInterstitialAdClickedEvent", [this] { onInterstitialAdClickedEvent.invoke(); });
        return true; // the overlay covers the screen
    }
    if (bannerVisible()) {
        bannerRect(s, min, max);
        if (!inside(p, min, max)) return false;
        record("click banner");
        post("onBannerAdClickedEvent", [this] { onBannerAdClickedEvent.invoke(); });
        // The player follows the banner out and comes back.
        post("onBannerAdScreenPresentedEvent", [this] { onBannerAdScreenPresentedEvent.invoke(); });
        post("onBannerAdLeftApplicationEvent", [this] { onBannerAdLeftApplicationEvent.invoke(); });
        post("onBannerAdScreenDismissedEvent", [this] { onBannerAdScreenDismissedEvent.invoke(); });
        return true;
    }
    return false;
}

namespace {
// A line of text centred in a box, when the UI's fonts are there.
void caption(LaidOutText& laidOut, UiDrawList& list, FontLibrary* fonts, const std::string& text, Vec2 min,
             Vec2 max, float size, bool bold, Color color) {
    // Without fonts the ads are still drawn, as boxes without text.
    if (!fonts || !fonts->available()) return;
    TextStyle style;
    style.size = size;
    style.bold = bold;
    style.color = color;
    TextLayoutSettings settings;
    settings.alignment = TextAnchor::MiddleCenter;
    settings.wrap = false;
    laidOut.draw(text, style, false, UiRect{min, max - min}, settings, *fonts, list.quads);
}
} // namespace

// Quads go in from back to front: the banner, the dark shade over the whole screen, the card with
// its caption, then the close button. click() relies on the same rectangle helpers, so a change of
// layout belongs in those.
void LocalAdProvider::appendQuads(UiDrawList& list, FontLibrary* fonts) const {
    Vec2 s = list.screenSize.x > 0 ? list.screenSize : Vec2(1280, 720);
    Vec2 min, max;
    if (bannerVisible()) {
        bannerRect(s, min, max);
        list.quads.push_back(UiQuad{min, max, Vec2(0), Vec2(1), Color{0.12f, 0.12f, 0.14f, 1}, nullptr});
        Vec2 inset(4);
        // The inset leaves 4 units of the dark quad visible as a frame.
        list.quads.push_back(
            UiQuad{min + inset, max - inset, Vec2(0), Vec2(1), Color{0.85f, 0.75f, 0.2f, 1}, nullptr});
        static const std::string banner = "AD  \xC2\xB7  a banner of the local ad provider";
        caption(bannerCaption_, list, fonts, banner, min, max, (max.y - min.y) * 0.32f, false,
                Color{0.12f, 0.12f, 0.14f, 1});
    }
    if (showing_ == Showing::None) return;
    list.quads.push_back(UiQuad{Vec2(0), s, Vec2(0), Vec2(1), Color{0, 0, 0, 0.88f}, nullptr});
    // The ad's card in the middle; rewarded videos get a progress-less green card.
    Vec2 card = s * 0.6f;
    Color cardColor =
        showing_ == Showing::Interstitial ? Color{0.2f, 0.45f, 0.85f, 1} : Color{0.2f, 0.7f, 0.35f, 1};
    // The card takes 60% of each side: on 1280 x 720 it runs from (256, 144) to (1024, 576).
    list.quads.push_back(UiQuad{(s - card) / 2.0f, (s + card) / 2.0f, Vec2(0), Vec2(1), cardColor, nullptr});
    static const std::string interstitial = "Advertisement", rewarded = "Rewarded video";
    caption(overlayCaption_, list, fonts, showing_ == Showing::Interstitial ? interstitial : rewarded,
            (s - card) / 2.0f, (s + card) / 2.0f, card.y * 0.08f, true, Color{1, 1, 1, 1});
    closeButtonRect(s, min, max);
    list.quads.push_back(UiQuad{min, max, Vec2(0), Vec2(1), Color{0.9f, 0.9f, 0.9f, 1}, nullptr});
    // An inset of 30% on every side leaves a red square 40% as wide as the button.
    Vec2 in = (max - min) * 0.3f;
    list.quads.push_back(UiQuad{min + in, max - in, Vec2(0), Vec2(1), Color{0.8f, 0.15f, 0.15f, 1}, nullptr});
}

void LocalAdProvider::update(Engine& engine) {
    // An autoClose_ of 0 or less turns the timer off. Events posted by this close carry the
    // current frame, so the loop below leaves them for a later one.
    if (showing_ != Showing::None && autoClose_ > 0 && now() - shownAt_ >= autoClose_) closeAd();
    if (queue_.empty()) return;
    uint64_t frame = engine.time().frameCount;
    double t = now();
    // Raise due events posted in earlier frames, in the order posted;
    // events a listener posts meanwhile wait for a later frame.
    std::vector<Pending> due;
    std::vector<Pending> rest;
    // The small tolerance absorbs rounding in the due time. An event posted in frame 10 at 2.0 s
    // with a delay of 0.5 is raised by the first update after frame 10 at 2.5 s or later. The
    // queue is split before anything is raised because listeners may post and so change queue_.
    for (auto& p : queue_)
        (p.postedFrame < frame && p.due <= t + 1e-9 ? due : rest).push_back(std::move(p));
    queue_ = std::move(rest);
    for (auto& p : due) {
        // Recorded before the call, so an event whose listener throws is still listed. Each event
        // has its own try block, so one failure does not stop the rest.
        events_.push(p.name);
        try {
            p.raise();
        } catch (const MisuseError&) {
            // Logged where it happened.
        } catch (const std::exception& e) {
            logError(cat("Exception in an advertising listener (", p.name, "): ", e.what()));
        } catch (...) {
            logError(cat("Exception in an advertising listener (", p.name, ")"));
        }
    }
}

void LocalAdProvider::lateUpdate(Engine& engine) {
    // Cleared first, so that without a draw list render() has no old quads to restore.
    appended_.clear();
    // The UI may be installed after the services: find its draw list when it is there.
    if (!drawList_) drawList_ = engine.find<UiDrawList>();
    if (!drawList_) return;
    appendedAt_ = drawList_->quads.size();
    appendQuads(*drawList_, engine.find<FontLibrary>());
    // A copy is kept because the list may be rebuilt before render(), which compares against it.
    appended_.assign(drawList_->quads.begin() + long(appendedAt_), drawList_->quads.end());
}

void LocalAdProvider::render(Engine&) {
    if (!drawList_ || appended_.empty()) return;
    auto& q = drawList_->quads;
    // The size is checked before any indexing. With 12 quads added at 40, a list rebuilt to 45 is
    // too short for 52, so they count as lost.
    bool present = q.size() >= appendedAt_ + appended_.size();
    for (size_t i = 0; present && i < appended_.size(); ++i) {
        const UiQuad& a = q[appendedAt_ + i];
        const UiQuad& b = appended_[i];
        present = a.min == b.min && a.max == b.max && a.color.r == b.color.r && a.color.a == b.color.a &&
                  a.image == b.image;
    }
    if (present) return;
    // Moving the start index lets a further render() find the restored quads instead of adding
    // them twice.
    appendedAt_ = q.size();
    q.insert(q.end(), appended_.begin(), appended_.end());
}

PEEL_REFLECT(AdError, "AdError") {
    type.doc("Why an advertisement failed, as the ad service reports it.");
    type.field("code", &AdError::code)
        .doc("The service's error number.")
        .field("description", &AdError::description)
        .doc("The service's explanation.");
}

// closeAd() passes one of these to the reward listeners, with fixed names and an amount of 1.
PEEL_REFLECT(AdPlacement, "AdPlacement") {
    type.doc("A rewarded-video placement and its reward, as the ad service reports it.");
    type.field("placementName", &AdPlacement::placementName)
        .doc("Name of the placement.")
        .field("rewardName", &AdPlacement::rewardName)
        .doc("Name of the reward granted.")
        .field("rewardAmount", &AdPlacement::rewardAmount)
        .doc("How much of the reward is granted.");
}

} // namespace peel
