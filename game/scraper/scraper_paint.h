#pragma once
#include <vector>

#include "engine/core/component.h"
#include "engine/render/renderer.h"

namespace peel {

class Scene;

// Paints a scraper in the colour the player chose in the shop: the listed
// renderers' own materials take its colour when the scraper starts, and
// again whenever the shop changes the choice.
class ScraperPaint : public Component {
public:
    std::vector<Ref<Renderer>> renderers;

    void start() override;
    void repaint();

    static void repaintAll(Scene& scene);
};

} // namespace peel
