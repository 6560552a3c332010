/*
 * Turns a point of the view into a world ray and finds what it meets. pickObject asks the physics
 * world first and falls back to testing the bounds of the active renderers, so a collider hit wins
 * even over a nearer renderer.
 */
#include "engine/inspector/object_picker.h"

#include <algorithm>
#include <limits>

#include "engine/core/engine.h"
#include "engine/physics/physics_world.h"
#include "engine/render/camera.h"
#include "engine/render/renderer.h"

namespace peel {
namespace {

// Where the ray enters the box (0 when it starts inside); false when it misses.
bool rayBox(const Vec3& origin, const Vec3& direction, const Bounds& box, float& distance) {
    // Starting at 0 rejects boxes behind the origin: along one axis from 0, a box at -4..-2 gives
    // far = -2, below near, while one at 2..4 gives a distance of 2.
    float near = 0, far = std::numeric_limits<float>::max();
    Vec3 lo = box.min(), hi = box.max();
    for (int i = 0; i < 3; ++i) {
        // A ray parallel to this pair of faces would divide by almost zero; it can only hit if its
        // origin already lies between them.
        if (std::abs(direction[i]) < 1e-9f) {
            if (origin[i] < lo[i] || origin[i] > hi[i]) return false;
            continue;
        }
        float a = (lo[i] - origin[i]) / direction[i], b = (hi[i] - origin[i]) / direction[i];
        if (a > b) std::swap(a, b);
        near = std::max(near, a);
        far = std::min(far, b);
        if (near > far) return false;
    }
    distance = near;
    return true;
}

} // namespace

void cameraRay(const Camera& camera, Vec2 point, Vec2 screen, Vec3& origin, Vec3& direction) {
    float aspect = screen.y > 0 ? screen.x / screen.y : 1;
    Mat4 inverse = glm::inverse(camera.projectionMatrix(aspect) * camera.worldToCameraMatrix());
    // Maps pixels to -1..1: x = 480 of 1920 gives -0.5. Both origins are bottom-left, so y isn't
    // flipped.
    Vec2 ndc(point.x / std::max(screen.x, 1.0f) * 2 - 1, point.y / std::max(screen.y, 1.0f) * 2 - 1);
    // Clip depths -1 and 1 are the near and far planes; each point needs its own division by w
    // after the inverse projection.
    Vec4 nearPoint = inverse * Vec4(ndc, -1, 1), farPoint = inverse * Vec4(ndc, 1, 1);
    origin = Vec3(nearPoint) / nearPoint.w;
    direction = glm::normalize(Vec3(farPoint) / farPoint.w - origin);
}

GameObject* pickObject(Engine& engine, const Camera& camera, Vec2 point, Vec2 screen) {
    Vec3 origin, direction;
    cameraRay(camera, point, screen, origin, direction);
    float reach = camera.farClipPlane;
    if (PhysicsWorld* world = physicsWorldOf(engine)) {
        // The inspector's own ray is not one of the game's casts.
        PhysicsDebugRecord* record = world->debugRecord();
        world->setDebugRecord(nullptr);
        RaycastHit hit;
        bool found =
            world->raycast(origin, direction, hit, reach, layers::All, QueryTriggerInteraction::Collide);
        world->setDebugRecord(record);
        if (found && hit.collider) return &hit.collider->gameObject();
    }
    GameObject* nearest = nullptr;
    // Starting at the far clip distance leaves out renderers beyond it; on a tie the first one
    // found stays.
    float best = reach;
    for (Renderer* r : Renderer::all(engine.scene())) {
        if (!r->isActiveAndEnabled()) continue;
        float d = 0;
        if (rayBox(origin, direction, r->bounds(), d) && d < best) {
            best = d;
            nearest = &r->gameObject();
        }
    }
    return nearest;
}

} // namespace peel
