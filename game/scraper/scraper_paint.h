#pragma once
#include <vector>

#include "engine/core/component.h"
#include "engine/render/renderer.h"

namespace peel {

class MeshGenerator;
class Scene;
class TrailRenderer;

// Dresses a scraper in what the player chose in the shop: the listed
// renderers' own materials take the chosen colour, the blade takes the
// chosen shape and colour, the trail behind the scraper the chosen ribbon,
// and a coil the chosen pattern. Each part is optional. The looks are put on
// when the object wakes and starts, and again whenever the shop changes a
// choice; none of them touches what the scraper collides with.
class ScraperPaint : public Component {
public:
    std::vector<Ref<Renderer>> renderers;
    Ref<Renderer> blade;
    Ref<TrailRenderer> trail;
    Ref<MeshGenerator> coil;

    void awake() override;
    void start() override;
    void repaint();

    static void repaintAll(Scene& scene);

private:
    void shapeBlade();
    void dressTrail();
    void patternCoil();

    const void* bladeShown_ = nullptr; // the blade shape drawn now
};

} // namespace peel
