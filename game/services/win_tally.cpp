/*
 * Plays the count of a run's coins into the wallet when the win panel is enabled. Enabling takes a
 * snapshot of the banked coins, the wallet balance and the stars. Each update then turns elapsed
 * real time into a number of counted coins, and both coin texts are derived from that one number,
 * so they always add up to the snapshot. The win must be banked before the panel is enabled,
 * because nothing is read again afterwards.
 */
#include "game/services/win_tally.h"

#include <algorithm>
#include <string>

#include "engine/core/engine.h"
#include "engine/reflect/type_builder.h"
#include "engine/services/settings_store.h"
#include "engine/ui/text.h"
#include "game/services/audio_manager.h"
#include "game/services/coin_wallet.h"
#include "game/services/ui_manager.h"

namespace peel {

// Counts outside 0 to 3 are harmless: a negative one gives three hollow stars, a larger one three
// filled stars.
std::string WinTally::starText(int stars) {
    std::string out;
    for (int i = 0; i < 3; ++i) {
        if (i) out += " ";
        out += i < stars ? "\u2605" : "\u2606";
    }
    return out;
}

std::string WinTally::ratingText(const LevelScore::Tally& t) {
    std::string out;
    const auto part = [&](int got, int of, const char* what) {
        // A kind the course does not hold is left out altogether, so the separator depends on what
        // was written before, not on the position: with no coins in the level the text starts at
        // the walls.
        if (of <= 0) return;
        if (!out.empty()) out += "   ";
        // The count is capped at the course's number: 7 of 6 reads "6/6".
        out += std::to_string(std::min(got, of)) + "/" + std::to_string(of) + " " + what;
    };
    part(t.coins, t.coinsInLevel, "coins");
    part(t.walls, t.wallsInLevel, "walls");
    part(t.hoops, t.hoopsInLevel, "hoops");
    return out;
}

void WinTally::onEnable() {
    UIManager* ui = UIManager::instance.get();
    banked_ = ui ? ui->bankedCoins() : 0;
    const SettingsStore* store = engine().find<SettingsStore>();
    // The balance already contains the run's coins. Without a store the banked coins alone serve
    // as the total, so the count still ends on a sensible number.
    total_ = store ? CoinWallet::balance(*store) : banked_;
    counted_ = 0;
    elapsed_ = 0;
    // Starting with a full interval lets the first counted coin chime at once.
    sinceChime_ = chimeEvery;
    if (starsLabel) starsLabel->setText(starText(ui ? ui->stars() : 0));
    if (ratingLabel) ratingLabel->setText(ui ? ratingText(ui->rated()) : "");
    show();
}

void WinTally::update() {
    if (pending() <= 0) return;
    const float dt = engine().time().unscaledDeltaTime;
    elapsed_ += dt;
    sinceChime_ += dt;
    // Share of the count that is done, 0 to 1. A countSeconds of 0 or less finishes the count in
    // the first update and avoids the division.
    const float share = countSeconds > 0 ? std::min(1.0f, elapsed_ / countSeconds) : 1.0f;
    // Rounds to the nearest coin: with 12 banked and 0.3 s of 1.2 s gone, the share is 0.25 and 3
    // coins are counted. The clamp keeps pending() from going below zero.
    const int counted = std::clamp(int(float(banked_) * share + 0.5f), 0, banked_);
    if (counted == counted_) return;
    counted_ = counted;
    // Several coins may be counted within one interval, so chimes follow the clock and not the
    // coins. The timer restarts only when a chime is played.
    if (sinceChime_ >= chimeEvery && AudioManager::instance) {
        AudioManager::instance->Play("coin");
        sinceChime_ = 0;
    }
    show();
}

void WinTally::show() {
    if (levelCoins) levelCoins->setText("+" + std::to_string(pending()));
    // The total starts at the balance before the win and climbs to the real one: with a balance of
    // 112, 12 banked and 3 counted, 9 are pending and 103 is shown.
    if (walletTotal) walletTotal->setText(std::to_string(std::max(0, total_ - pending())));
}

PEEL_REFLECT(WinTally, "WinTally") {
    type.doc("The win panel's tally: the stars the run earned, and the level's coins counted into the wallet "
             "(\"+12\" running down while the total runs up), with a chime as they go.");
    type.base<Component>()
        .field("starsLabel", &WinTally::starsLabel)
        .doc("The text that shows the stars earned.")
        .field("ratingLabel", &WinTally::ratingLabel)
        .doc("The text that says what the stars stand for: the run's coins, walls and hoops against the "
             "course's.")
        .field("levelCoins", &WinTally::levelCoins)
        .doc("The text that shows the coins of this run.")
        .field("walletTotal", &WinTally::walletTotal)
        .doc("The text that counts the wallet up to its new total.")
        .field("countSeconds", &WinTally::countSeconds)
        .doc("How long the count takes.")
        .field("chimeEvery", &WinTally::chimeEvery)
        .doc("Seconds between two chimes while counting.");
}

} // namespace peel
