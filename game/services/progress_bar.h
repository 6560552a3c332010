#pragma once
#include "engine/core/component.h"
#include "engine/ui/rect_transform.h"

namespace peel {

// The bar that fills as the scraper nears the finish: `fill` stretches from
// the bar's left end to the share of the course behind the scraper, and
// `marker` (the scraper's icon) rides on its end.
class ProgressBar : public Component {
public:
    Ref<RectTransform> fill;
    Ref<RectTransform> marker;

    void update() override;

    float shown() const { return shown_; }

private:
    float shown_ = 0;
};

} // namespace peel
