#include "game/services/loss_message.h"

#include "engine/core/engine.h"
#include "engine/reflect/type_builder.h"
#include "engine/ui/text.h"
#include "game/scraper/level_score.h"

namespace peel {

std::string LossMessage::encouragement(std::optional<float> progress, int wallsBurst, int wallsInLevel) {
    if (!progress) return "Give it another go!";
    if (*progress >= 0.85f) return "So close! Go again.";
    if (wallsInLevel > 0 && wallsBurst == 0) return "Peel longer for the wall!";
    if (*progress >= 0.5f) return "Over halfway! Keep going.";
    return "Good start! Try again.";
}

void LossMessage::onEnable() {
    if (!label) return;
    LevelScore& score = LevelScore::of(engine());
    const LevelScore::Tally tally = score.tally(scene());
    label->setText(encouragement(score.progress(scene()), tally.walls, tally.wallsInLevel));
}

PEEL_REFLECT(LossMessage, "LossMessage") {
    type.doc("The loss panel's encouragement, which follows how far the run got: a crash at the first wall says "
             "how to get past it, one near the finish \"So close!\". Set when the panel shows.");
    type.base<Component>().field("label", &LossMessage::label).doc("The text that shows the encouragement.");
}

} // namespace peel
