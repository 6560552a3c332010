#pragma once
#include <string>
#include <vector>

#include "engine/reflect/event_list.h"

namespace peel {

// What an advertising call failed with.
struct AdError {
    int code = 0;
    std::string description;
    std::string getDescription() const { return description; }
    int getCode() const { return code; }
};

// The reward a rewarded video grants.
struct AdPlacement {
    std::string placementName;
    std::string rewardName;
    int rewardAmount = 0;
};

enum class AdUnit { RewardedVideo, Interstitial, Banner };
enum class BannerPosition { Top, Bottom };

struct BannerSize {
    std::string description = "BANNER";
    int width = 320;
    int height = 50;
    bool adaptive = false;
    // Full screen width, height picked for the screen.
    static BannerSize smart() { return {"SMART", 0, 50, true}; }
    static BannerSize banner() { return {"BANNER", 320, 50, false}; }
};

const char* adUnitName(AdUnit unit);

// The advertising service the game talks to: banners, interstitials and
// rewarded videos, their readiness queries and their events. Every event is
// raised on the main thread, in a frame after the call that caused it.
class Advertising {
public:
    virtual ~Advertising() = default;

    virtual void init(const std::string& appKey, AdUnit unit) = 0;
    virtual void validateIntegration() = 0;

    virtual void loadBanner(const BannerSize& size, BannerPosition position) = 0;
    virtual void displayBanner() = 0;
    virtual void hideBanner() = 0;
    virtual void destroyBanner() = 0;

    virtual void loadInterstitial() = 0;
    virtual bool isInterstitialReady() = 0;
    virtual void showInterstitial() = 0;

    virtual bool isRewardedVideoAvailable() = 0;
    virtual void showRewardedVideo() = 0;

    // Banner events.
    EventList<> onBannerAdLoadedEvent;
    EventList<AdError> onBannerAdLoadFailedEvent;
    EventList<> onBannerAdClickedEvent;
    EventList<> onBannerAdScreenPresentedEvent;
    EventList<> onBannerAdScreenDismissedEvent;
    EventList<> onBannerAdLeftApplicationEvent;
    // Interstitial events.
    EventList<> onInterstitialAdReadyEvent;
    EventList<AdError> onInterstitialAdLoadFailedEvent;
    EventList<> onInterstitialAdShowSucceededEvent;
    EventList<AdError> onInterstitialAdShowFailedEvent;
    EventList<> onInterstitialAdClickedEvent;
    EventList<> onInterstitialAdOpenedEvent;
    EventList<> onInterstitialAdClosedEvent;
    // Rewarded video events.
    EventList<> onRewardedVideoAdOpenedEvent;
    EventList<> onRewardedVideoAdClosedEvent;
    EventList<bool> onRewardedVideoAvailabilityChangedEvent;
    EventList<> onRewardedVideoAdStartedEvent;
    EventList<> onRewardedVideoAdEndedEvent;
    EventList<AdPlacement> onRewardedVideoAdRewardedEvent;
    EventList<AdError> onRewardedVideoAdShowFailedEvent;
};

} // namespace peel
