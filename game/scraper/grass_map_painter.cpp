/*
 * Draws the bends of touching objects into a render texture through two materials. start makes the
 * texture and gives it to the grass material; the collision callbacks keep the list of touching
 * objects; update drops the destroyed ones, relaxes the map, then stamps a bend for each object
 * left. The flag pressed_ links the steps: once a stamp has been made, the map goes on relaxing
 * after the last object leaves, as long as the grass is drawn.
 */
#include "game/scraper/grass_map_painter.h"

#include <algorithm>

#include "engine/core/game_object.h"
#include "engine/physics/collision.h"
#include "engine/reflect/type_builder.h"
#include "engine/render/render_device.h"

namespace peel {

void GrassMapPainter::start() {
    GrassMap = std::make_shared<RenderTexture>(resolution, resolution, 16, RenderTextureFormat::ARGB32);
    GrassMap->name = "GrassMap";
    GrassMap->create();
    if (Renderer* r = GrassRenderer.get())
        if (auto m = r->material()) m->setTexture("_MainTex", GrassMap);
}

void GrassMapPainter::update() {
    if (!GrassMap) return;
    // An object destroyed while it touched the patch never sends its exit:
    // its entry is dropped here rather than read.
    Collisions.erase(
        std::remove_if(Collisions.begin(), Collisions.end(), [](const Ref<GameObject>& o) { return !o; }),
        Collisions.end());
    const Renderer* grass = GrassRenderer.get();
    // Without a grass renderer this is false, so the map then relaxes only while something touches
    // it.
    const bool seen = grass && grass->drawnLastFrame(engine().time().frameCount);
    if (!Collisions.empty() || (pressed_ && seen))
        graphics::blit(engine(), GrassMap.get(), GrassMap.get(), MapMaterial.get());
    // Stamping comes after the relaxing pass, so this frame's bends are not weakened by it in the
    // same frame.
    for (const Ref<GameObject>& o : Collisions)
        PaintBend(o->transform().position());
}

// With MeshScale {2, 4}, a world point that lands on local (1, 0, 1) gives (0.5, 0.25).
Vec2 GrassMapPainter::bendPosition(const Vec3& world) const {
    Vec4 local = transform().worldToLocalMatrix() * Vec4(world, 1);
    // A patch of no size along an axis has no place to stamp on it: 0 there.
    float u = MeshScale.x != 0 ? local.x / MeshScale.x : 0.0f;
    // MeshScale has two components, so its y goes with the patch's local z.
    float v = MeshScale.y != 0 ? local.z / MeshScale.y : 0.0f;
    return {u, v};
}

void GrassMapPainter::PaintBend(const Vec3& position) {
    if (!BendMaterial) return;
    Vec2 p = bendPosition(position);
    BendMaterial->setVector("_BendPos", Vec4(p.x, p.y, 0, 0));
    // Reached only with a bend material, so a patch without one keeps counting as unpressed.
    pressed_ = true;
    graphics::blit(engine(), GrassMap.get(), GrassMap.get(), BendMaterial.get());
}

void GrassMapPainter::onCollisionEnter(const Collision& collision) {
    GameObject* o = collision.gameObject();
    if (!o) return;
    Ref<GameObject> ref(o);
    // One entry per object keeps a repeated enter from stamping the same bend twice a frame.
    if (std::find(Collisions.begin(), Collisions.end(), ref) == Collisions.end()) Collisions.push_back(ref);
}

void GrassMapPainter::onCollisionExit(const Collision& collision) {
    GameObject* o = collision.gameObject();
    if (!o) return;
    Ref<GameObject> ref(o);
    auto it = std::find(Collisions.begin(), Collisions.end(), ref);
    if (it != Collisions.end()) Collisions.erase(it);
}

PEEL_REFLECT(GrassMapPainter, "GrassMapPainter") {
    type.doc("Keeps the grass patch's bend map: every frame the whole map relaxes through MapMaterial, then "
             "each object touching the patch stamps a bend through BendMaterial at its place on the patch. "
             "A map never pressed is left alone; a pressed one relaxes while the grass is drawn or touched.");
    type.base<Component>()
        .stored("MeshScale", &GrassMapPainter::MeshScale)
        .doc("Size of the patch along its local x (first component) and local z (second component).")
        .stored("MapMaterial", &GrassMapPainter::MapMaterial)
        .doc("Applied to the whole map once per frame (relaxes earlier bends).")
        .stored("BendMaterial", &GrassMapPainter::BendMaterial)
        .doc("Stamps one bend; reads its position from the vector property \"_BendPos\".")
        .stored("GrassRenderer", &GrassMapPainter::GrassRenderer)
        .doc("The grass whose material receives the map.");
}

} // namespace peel
