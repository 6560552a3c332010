/*
 * Writes the loss panel's two texts each time the panel is enabled: encouragement chosen from
 * LevelScore's progress and wall tally, and the coin count from UIManager. Either label may be
 * unset and is then skipped. The choice of words is a static function of its arguments, apart from
 * any scene.
 */
#include "game/services/loss_message.h"

#include "engine/core/engine.h"
#include "engine/reflect/type_builder.h"
#include "engine/ui/text.h"
#include "game/scraper/level_score.h"
#include "game/services/ui_manager.h"

namespace peel {

// The order of the tests decides. With no wall burst out of 4, progress 0.9 still gives "So
// close!", while 0.6 gives the wall hint, not "Over halfway!". A course without walls never gets
// the hint.
std::string LossMessage::encouragement(std::optional<float> progress, int wallsBurst, int wallsInLevel) {
    if (!progress) return "Give it another go!";
    if (*progress >= 0.85f) return "So close! Go again.";
    if (wallsInLevel > 0 && wallsBurst == 0) return "Peel longer for the wall!";
    if (*progress >= 0.5f) return "Over halfway! Keep going.";
    return "Good start! Try again.";
}

void LossMessage::onEnable() {
    LevelScore& score = LevelScore::of(engine());
    if (label) {
        const LevelScore::Tally tally = score.tally(scene());
        label->setText(encouragement(score.progress(scene()), tally.walls, tally.wallsInLevel));
    }
    if (coinsLabel) {
        const int kept = UIManager::instance ? UIManager::instance->bankedCoins() : 0;
        // One coin reads "+1 coin kept", five "+5 coins kept"; zero clears whatever text the label
        // held.
        coinsLabel->setText(kept > 0 ? "+" + std::to_string(kept) + (kept == 1 ? " coin kept" : " coins kept")
                                     : "");
    }
}

PEEL_REFLECT(LossMessage, "LossMessage") {
    type.doc(
        "The loss panel's encouragement, which follows how far the run got: a crash at the first wall says "
        "how to get past it, one near the finish \"So close!\"; and the coins the run took, which the wallet "
        "keeps. Set when the panel shows.");
    type.base<Component>()
        .field("label", &LossMessage::label)
        .doc("The text that shows the encouragement.")
        .field("coinsLabel", &LossMessage::coinsLabel)
        .doc("The text that shows the coins the run took, kept in the wallet (empty when none).");
}

} // namespace peel
