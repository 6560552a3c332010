/*
 * Keeps each scene's list of enabled canvases and works out how many screen pixels one canvas unit
 * takes. Canvases add themselves to the list when enabled and leave it when disabled or destroyed,
 * and enabledCanvases() reads it. rootBox() passes the result of effectiveScale() on to
 * screenBox(), so the canvas rect follows the given screen size with nothing cached here.
 */
#include "engine/ui/canvas.h"

#include <algorithm>
#include <cmath>

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/input/input.h"
#include "engine/reflect/type_builder.h"

namespace peel {
Vec2 uiScreenSize(Engine& engine) {
    return Input::of(engine).screenSize();
}

void Canvas::awake() {
    if (!gameObject().getComponent<RectTransform>()) gameObject().addComponent<RectTransform>();
}

void Canvas::onEnable() {
    auto& list = scene().enabledList<Canvas>();
    // The search keeps a canvas from being listed twice, which would hand it out twice in
    // enabledCanvases().
    if (std::find(list.begin(), list.end(), Ref<Canvas>(this)) == list.end()) list.emplace_back(this);
}

void Canvas::onDisable() {
    forget();
}
void Canvas::onDestroy() {
    forget();
}

// Runs on both disable and destroy; a second call finds nothing of this canvas left to remove.
// References whose canvas is gone are swept out on the way.
void Canvas::forget() {
    std::erase_if(scene().enabledList<Canvas>(),
                  [this](const Ref<Canvas>& c) { return !c || c.get() == this; });
}

// Appends without clearing `out`, and skips references that no longer resolve.
void Canvas::enabledCanvases(const Scene& scene, std::vector<Canvas*>& out) {
    for (const Ref<Canvas>& ref : scene.enabledList<Canvas>())
        if (Canvas* c = ref.get()) out.push_back(c);
}

float Canvas::effectiveScale(Vec2 screen) const {
    if (scaleMode == CanvasScaleMode::ConstantPixelSize) return scaleFactor > 0 ? scaleFactor : 1;
    // A size of zero or less has no usable ratio or logarithm, so the scale falls back to 1.
    if (referenceResolution.x <= 0 || referenceResolution.y <= 0 || screen.x <= 0 || screen.y <= 0) return 1;
    float logW = std::log2(screen.x / referenceResolution.x);
    float logH = std::log2(screen.y / referenceResolution.y);
    float m = std::clamp(matchWidthOrHeight, 0.0f, 1.0f);
    // Blending logarithms lets opposite ratios cancel: a 1920x1080 screen against 1080x1920 gives
    // about +0.83 and -0.83, so at 0.5 the scale is 1, where a plain average of the ratios would
    // give about 1.17.
    float scale = std::exp2(logW + (logH - logW) * m);
    // The canvas is screen.y / scale units tall. With minimumHeight 1600 on that 1080-pixel-high
    // screen, scale 1 would leave 1080 units, so it drops to 0.675, which gives exactly 1600.
    if (minimumHeight > 0 && screen.y < minimumHeight * scale) scale = screen.y / minimumHeight;
    return scale;
}

UiBox Canvas::rootBox(Vec2 screen) const {
    return screenBox(screen, effectiveScale(screen));
}

// Starts at the parent, so the canvas's own state plays no part, and a disabled canvas above does
// not stop this one from being a root.
bool Canvas::isRootCanvas() const {
    for (const Transform* p = transform().parent(); p; p = p->parent())
        if (Canvas* c = p->gameObject().getComponent<Canvas>(); c && c->enabled()) return false;
    return true;
}

PEEL_REFLECT(CanvasScaleMode, "CanvasScaleMode") {
    type.doc("How a canvas maps its units to screen pixels.");
    type.enumerator("ConstantPixelSize", CanvasScaleMode::ConstantPixelSize)
        .enumerator("ScaleWithScreenSize", CanvasScaleMode::ScaleWithScreenSize);
}

PEEL_REFLECT(Canvas, "Canvas") {
    type.doc("The root of a UI: a screen-space overlay whose rect covers the screen.");
    type.base<Component>()
        .field("scaleMode", &Canvas::scaleMode)
        .doc("How canvas units map to pixels: a constant factor, or scaled so the reference resolution fills "
             "the screen.")
        .field("referenceResolution", &Canvas::referenceResolution)
        .doc("The screen size, in canvas units, that ScaleWithScreenSize fits.")
        .field("matchWidthOrHeight", &Canvas::matchWidthOrHeight)
        .doc("Fit the reference width (0), height (1) or a blend of both.")
        .field("minimumHeight", &Canvas::minimumHeight)
        .doc("ScaleWithScreenSize: the canvas is never less than this many units tall (0: no limit), so a "
             "layout "
             "made for an upright phone fits a wide screen.")
        .field("scaleFactor", &Canvas::scaleFactor)
        .doc("ConstantPixelSize: pixels per canvas unit.")
        .field("sortingOrder", &Canvas::sortingOrder)
        .doc("Higher draws on top and takes pointers first.")
        .field("worldCamera", &Canvas::worldCamera)
        .doc("Accepted for screen-space-camera canvases.");
}

} // namespace peel
