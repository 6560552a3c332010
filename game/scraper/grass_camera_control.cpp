/*
 * Renders touch markers into a map texture and keeps one marker for each touching object. start
 * makes the texture, hands it to the child renderers and points the child cameras at it. Collision
 * enter adds a pair of object and marker, update carries the marker along with its object, and
 * exit destroys the marker and drops the pair.
 */
#include "game/scraper/grass_camera_control.h"

#include <algorithm>

#include "engine/core/game_object.h"
#include "engine/core/scene.h"
#include "engine/physics/collision.h"
#include "engine/reflect/type_builder.h"
#include "engine/render/camera.h"
#include "engine/render/renderer.h"

namespace peel {

void GrassCameraControl::start() {
    texture_ = std::make_shared<RenderTexture>(resolution, resolution, 16, RenderTextureFormat::ARGB32);
    texture_->name = "GrassMap";
    texture_->create();
    for (Renderer* r : gameObject().getComponentsInChildren<Renderer>()) {
        // The search can also return components on this object itself; they are left out, so that
        // only those on the objects below get the map.
        if (&r->gameObject() == &gameObject()) continue;
        if (auto m = r->material()) m->setTexture("_MainTex", texture_);
    }
    for (Camera* c : gameObject().getComponentsInChildren<Camera>()) {
        if (&c->gameObject() == &gameObject()) continue;
        c->setEnabled(true);
        c->targetTexture = texture_;
    }
}

GameObject* GrassCameraControl::markerOf(const GameObject& object) const {
    for (auto& [o, marker] : Collisions)
        if (o.get() == &object) return marker.get();
    return nullptr;
}

void GrassCameraControl::update() {
    const Quat rotation = transform().rotation();
    // The index advances only when a pair is kept: after an erase the next pair has moved into
    // slot i, and stepping on would skip it for this frame.
    for (size_t i = 0; i < Collisions.size();) {
        auto& [o, marker] = Collisions[i];
        if (!o) {
            // Destroyed while touching: no exit will come, so the marker goes now.
            if (marker) scene().destroy(*marker);
            Collisions.erase(Collisions.begin() + long(i));
            continue;
        }
        if (marker) marker->transform().setPositionAndRotation(o->transform().position(), rotation);
        ++i;
    }
}

void GrassCameraControl::onCollisionEnter(const Collision& collision) {
    GameObject* o = collision.gameObject();
    // A second enter for an object that already has a marker is ignored, so the list holds at most
    // one pair per object. Without a template no pair is recorded, and touchingCount does not
    // rise.
    if (!o || markerOf(*o) || !CollisionObject) return;
    GameObject& marker =
        scene().instantiate(*CollisionObject, o->transform().position(), transform().rotation());
    Collisions.emplace_back(Ref<GameObject>(o), Ref<GameObject>(marker));
}

void GrassCameraControl::onCollisionExit(const Collision& collision) {
    GameObject* o = collision.gameObject();
    if (!o) return;
    for (size_t i = 0; i < Collisions.size(); ++i)
        if (Collisions[i].first.get() == o) {
            if (GameObject* marker = Collisions[i].second.get()) scene().destroy(*marker);
            Collisions.erase(Collisions.begin() + long(i));
            return;
        }
}

PEEL_REFLECT(GrassCameraControl, "GrassCameraControl") {
    type.doc("The other way to keep a bend map: cameras below this object render touch markers (clones of "
             "CollisionObject placed at every touching object) into the map, which the renderers below read "
             "as \"_MainTex\".");
    type.base<Component>()
        .field("CollisionObject", &GrassCameraControl::CollisionObject)
        .doc("Template of the touch marker placed at each touching object (inspector).");
}

} // namespace peel
