#pragma once
#include <string>

#include "engine/core/component.h"

namespace peel {

class Advertising;

// Talks to the advertising service: banners at the bottom of the screen and
// an interstitial between levels, once the network is up and a start-up
// delay of play has passed. Lives from the first scene that holds one to the
// end of the game; copies in later scenes remove their object at once.
class ISManager : public Component {
public:
    static Ref<ISManager> instance;

    // Recomputed every frame: network reachable and the start-up delay used up.
    bool canShowAds = false;
    bool validateAdNetworks = false;
    bool isRewardedVideoAvaliable = false;
    bool isInterstitialAdsAvaliable = false;
    // Seconds of play with the network up before ads may show; counts down, never restored.
    float timeGap = 0;
    std::string appKey;

    void Init();
    void LoadAds();
    void LoadBannerAds();
    void ShowBannerAds();
    void HideBannerAds();
    void LoadInterstitialAds();
    void ShowInterstitialAds();
    void ShowRewadedVideo();
    bool Connectivity();
    bool ConnectedToInternet();
    bool TimeGapFinished();
    void RewardCallBacks();
    void PrintOut(std::string txt);

    void awake() override;
    void start() override;
    void update() override;

private:
    Advertising* ads() const;
    bool reachable() const;
};

} // namespace peel
