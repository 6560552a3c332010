#pragma once
#include <string>

#include "engine/core/component.h"
#include "game/scraper/level_score.h"

namespace peel {

class Text;

// The win panel's tally: the stars the run earned, and the level's coins
// counted into the wallet ("+12" running down while the total runs up),
// with a chime as they go. The win has banked the coins already; this only
// shows it. Runs in real time, so it counts whatever the time scale.
class WinTally : public Component {
public:
    Ref<Text> starsLabel;
    Ref<Text> ratingLabel;
    Ref<Text> levelCoins;
    Ref<Text> walletTotal;
    float countSeconds = 1.2f; // how long the count takes
    float chimeEvery = 0.12f;  // seconds between two chimes while counting

    void onEnable() override;
    void update() override;

    // The coins not yet counted into the total shown.
    int pending() const { return banked_ - counted_; }
    // "★ ★ ☆": filled stars for the earned ones, out of three.
    static std::string starText(int stars);
    // "4/6 coins  5/5 walls": what the stars stand for (only what the course holds).
    static std::string ratingText(const LevelScore::Tally& tally);

private:
    void show();

    int banked_ = 0;
    int total_ = 0;
    int counted_ = 0;
    float elapsed_ = 0;
    float sinceChime_ = 0;
};

} // namespace peel
