#pragma once
#include <vector>

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/ui/rect_transform.h"

namespace peel {

enum class CanvasScaleMode { ConstantPixelSize, ScaleWithScreenSize };

// The root of a UI: a screen-space overlay whose rect covers the screen.
// With ScaleWithScreenSize one canvas unit is scaled so that the reference
// resolution fills the screen, blending the width and height ratios
// (logarithmically) by matchWidthOrHeight (0 width, 1 height), and never so
// large that the canvas is less than minimumHeight units tall: a layout made
// for a phone held upright still fits a screen turned on its side, with its
// text as large as that height allows.
class Canvas final : public Component {
public:
    CanvasScaleMode scaleMode = CanvasScaleMode::ScaleWithScreenSize;
    Vec2 referenceResolution{1080, 1920};
    float matchWidthOrHeight = 0.5f;
    float minimumHeight = 0;    // ScaleWithScreenSize: the fewest units the canvas is tall (0: any)
    float scaleFactor = 1;      // ConstantPixelSize: pixels per canvas unit
    int sortingOrder = 0;       // higher draws on top and takes pointers first
    Ref<Component> worldCamera; // accepted for screen-space-camera canvases

    void awake() override;
    void onEnable() override;
    void onDisable() override;
    void onDestroy() override;

    // Pixels per canvas unit on a screen of this size.
    float effectiveScale(Vec2 screenSize) const;
    // The canvas rect itself.
    UiBox rootBox(Vec2 screenSize) const;
    // The canvas an element belongs to: the nearest canvas among its parents that has no canvas above it.
    bool isRootCanvas() const;

    // The scene's enabled canvases, in the order they were enabled, added to `out`.
    static void enabledCanvases(const Scene& scene, std::vector<Canvas*>& out);

private:
    void forget();
};

// The screen size the UI lays out for (the input's screen).
Vec2 uiScreenSize(Engine& engine);

} // namespace peel
