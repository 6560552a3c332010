/*
 * Each frame turns LevelScore's progress into anchor positions for the fill and the marker.
 */
#include "game/services/progress_bar.h"

#include "engine/core/engine.h"
#include "engine/reflect/type_builder.h"
#include "game/scraper/level_score.h"

namespace peel {

void ProgressBar::update() {
    // When no progress is known, the last value is kept, so the bar holds its place instead of
    // dropping to 0.
    if (const auto progress = LevelScore::of(engine()).progress(scene())) shown_ = *progress;
    if (RectTransform* f = fill.get()) f->anchorMax.x = shown_;
    // Both horizontal anchors get the same value, so at 0.4 the marker sits at 40% of its parent's
    // width without being stretched.
    if (RectTransform* m = marker.get()) m->anchorMin.x = m->anchorMax.x = shown_;
}

PEEL_REFLECT(ProgressBar, "ProgressBar") {
    type.doc(
        "The bar that fills as the scraper nears the finish: the fill stretches from the bar's left end to "
        "the share of the course behind the scraper, and the marker rides on its end.");
    type.base<Component>()
        .field("fill", &ProgressBar::fill)
        .doc("The bar's filled part (its right anchor moves).")
        .field("marker", &ProgressBar::marker)
        .doc("The icon at the filled part's end.");
}

} // namespace peel
