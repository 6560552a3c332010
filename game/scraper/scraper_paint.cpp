/*
 * Looks up the player's chosen item on each shop shelf and copies its look onto the scraper.
 * repaint() works through colour, blade, trail and coil in turn, and each step leaves its target
 * alone when the shelf, the settings store or the target is absent. Colours and sizes are simply
 * overwritten on every call, whereas the blade is built from child objects, so the shape last
 * built is remembered to avoid making them anew.
 */
#include "game/scraper/scraper_paint.h"

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/scene.h"
#include "engine/reflect/type_builder.h"
#include "engine/render/material.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/procedural_mesh.h"
#include "engine/render/trail_renderer.h"
#include "engine/services/settings_store.h"
#include "game/scraper/mesh_generator.h"
#include "game/services/blade_shapes.h"
#include "game/services/coil_patterns.h"
#include "game/services/scraper_colours.h"
#include "game/services/scraper_trails.h"

namespace peel {

namespace {
// The item the player has in use on the shelf of this kind, if the shelf is there.
template <class Shelf> auto chosenOn(const SettingsStore* store) -> decltype(Shelf().chosenItem(*store)) {
    // The cast gives null both for an absent shelf and for one of another type; callers take null
    // as "leave the look as it is".
    auto* shelf = dynamic_cast<Shelf*>(ShopCategory::find(Shelf::ChosenKey));
    return shelf && store ? shelf->chosenItem(*store) : nullptr;
}

// Marks the children made here, so that shapeBlade() removes those and leaves the plate's other
// children alone.
constexpr const char* BladePieceName = "BladePiece";
} // namespace

void ScraperPaint::awake() {
    repaint();
}

// Catches a shelf or store that was not there yet in awake(), when repaint() would have changed
// nothing.
void ScraperPaint::start() {
    repaint();
}

void ScraperPaint::repaint() {
    const SettingsStore* store = engine().find<SettingsStore>();
    if (const ScraperColour* colour = chosenOn<ScraperColours>(store))
        for (const Ref<Renderer>& r : renderers)
            if (r)
                if (auto m = r->material()) m->setColor(colour->color);
    shapeBlade();
    dressTrail();
    patternCoil();
}

void ScraperPaint::shapeBlade() {
    Renderer* plate = blade.get();
    const BladeShape* shape = chosenOn<BladeShapes>(engine().find<SettingsStore>());
    if (!plate || !shape) return;
    auto material = plate->material();
    if (material) material->setColor(shape->color);
    // Shapes are compared by address. The colour above is set on every call, but the boxes are
    // rebuilt only for a different shape.
    if (bladeShown_ == shape) return;
    bladeShown_ = shape;
    // The shape's boxes are drawn as children of the plate, which is hidden
    // behind them; the plate keeps its own box for the crash.
    Transform& at = plate->transform();
    // Runs backwards because a destroyed child leaves the list at once and later ones move down:
    // with children 0 to 2, removing 2 first keeps 0 and 1 in place.
    for (int i = at.childCount() - 1; i >= 0; --i)
        if (at.child(i)->gameObject().name() == BladePieceName)
            scene().destroyImmediate(at.child(i)->gameObject());
    // A shape without pieces is the plain plate, so the plate itself is shown.
    plate->setEnabled(shape->pieces.empty());
    const Vec3 scale = at.lossyScale();
    // Children inherit the plate's scale, so offsets and sizes are divided by it: on a plate
    // scaled 2 in x, a piece 1 wide gets local scale 0.5, which the plate stretches back to 1. A
    // zero scale cannot be divided by, so no pieces are made then.
    if (shape->pieces.empty() || scale.x == 0 || scale.z == 0) return;
    for (const Vec4& p : shape->pieces) {
        GameObject& piece = scene().createObject(BladePieceName, &at);
        piece.transform().setLocalPosition(Vec3(p.x / scale.x, 0, p.y / scale.z));
        piece.transform().setLocalRotation(Quat(1, 0, 0, 0));
        piece.transform().setLocalScale(Vec3(p.z / scale.x, 1, p.w / scale.z));
        auto& look = piece.addComponent<MeshRenderer>();
        look.mesh = procedural::byPath("meshes/cube");
        if (material) look.sharedMaterials = {material};
    }
}

void ScraperPaint::dressTrail() {
    TrailRenderer* ribbon = trail.get();
    const ScraperTrail* chosen = chosenOn<ScraperTrails>(engine().find<SettingsStore>());
    if (!ribbon || !chosen) return;
    ribbon->startColor = chosen->startColor;
    ribbon->endColor = chosen->endColor;
    ribbon->startWidth = chosen->width;
    // The ribbon tapers to three tenths: a width of 0.5 ends at 0.15.
    ribbon->endWidth = chosen->width * 0.3f;
    ribbon->time = chosen->time;
    // A width of 0 means no ribbon, so emission and drawing both go off.
    ribbon->setEmitting(chosen->width > 0);
    ribbon->setEnabled(chosen->width > 0);
}

void ScraperPaint::patternCoil() {
    MeshGenerator* generator = coil.get();
    const CoilPattern* pattern = chosenOn<CoilPatterns>(engine().find<SettingsStore>());
    if (!generator || !pattern) return;
    // Only the generator's settings change here; turning them into vertex colours is its own work.
    generator->frontColor = pattern->soil;
    generator->backColor = pattern->turf;
    generator->stripeColor = pattern->stripe;
    generator->stripeBand = pattern->band;
}

void ScraperPaint::repaintAll(Scene& scene) {
    scene.forEachObject([](GameObject& go) {
        if (auto* paint = go.getComponent<ScraperPaint>()) paint->repaint();
    });
}

PEEL_REFLECT(ScraperPaint, "ScraperPaint") {
    type.doc(
        "Dresses a scraper in what the player chose in the shop: the colour on the listed renderers, the "
        "blade shape on the blade, the ribbon on the trail and the pattern on a coil (each part optional), "
        "when the object wakes and starts and again whenever the shop changes a choice.");
    type.base<Component>()
        .field("renderers", &ScraperPaint::renderers)
        .doc("The renderers painted in the chosen colour.")
        .field("blade", &ScraperPaint::blade)
        .doc("The blade plate's renderer: it takes the chosen blade's colour, and its shape as boxes drawn "
             "over it.")
        .field("trail", &ScraperPaint::trail)
        .doc("The trail behind the scraper: the chosen ribbon, or none.")
        .field("coil", &ScraperPaint::coil)
        .doc("The coil's generator: the chosen pattern's colours on its strip.");
}

} // namespace peel
