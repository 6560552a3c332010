#include "engine/physics/collider.h"

#include <algorithm>
#include <limits>

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/physics/box_collider.h"
#include "engine/physics/capsule_collider.h"
#include "engine/physics/mesh_collider.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigidbody.h"
#include "engine/physics/sphere_collider.h"
#include "engine/render/mesh.h"

namespace peel {

std::shared_ptr<PhysicMaterial> PhysicMaterial::instanceOf(const PhysicMaterial& source) {
    auto m = std::make_shared<PhysicMaterial>(source);
    m->name = source.name + " (Instance)";
    m->path.clear();
    return m;
}

std::shared_ptr<PhysicMaterial> Collider::material() {
    if (!instance_ || instanceSource_ != sharedMaterial.get()) {
        if (sharedMaterial)
            instance_ = PhysicMaterial::instanceOf(*sharedMaterial);
        else
            instance_ = PhysicMaterial::instanceOf(PhysicMaterial("Default"));
        instanceSource_ = sharedMaterial.get();
    }
    return instance_;
}

void Collider::setMaterial(std::shared_ptr<PhysicMaterial> m) {
    instance_ = std::move(m);
    instanceSource_ = sharedMaterial.get();
}

Rigidbody* Collider::attachedRigidbody() const {
    for (const Transform* t = &transform(); t; t = t->parent())
        if (Rigidbody* b = t->gameObject().getComponent<Rigidbody>()) return b;
    return nullptr;
}

Vec3 Collider::worldCenter() const {
    return transform().transformPoint(center);
}

Vec3 Collider::closestPoint(const Vec3& position) const {
    const Transform& t = transform();
    Vec3 scale = glm::abs(t.lossyScale());
    Quat rot = t.rotation();
    // The collider's frame without scale: origin at the object, axes its rotation.
    Vec3 local = glm::inverse(rot) * (position - t.position());
    return t.position() + rot * closestPointLocal(local, scale);
}

Bounds Collider::bounds() const {
    const Transform& t = transform();
    Bounds local = localBounds(glm::abs(t.lossyScale()));
    Mat4 m = math::trs(t.position(), t.rotation(), Vec3(1));
    return local.transformed(m);
}

bool Collider::raycast(const Vec3& origin, const Vec3& direction, RaycastHit& hit, float maxDistance) const {
    hit = RaycastHit{};
    if (!world_) return false;
    return world_->raycastCollider(*this, origin, direction, hit, maxDistance);
}

void Collider::onEnable() {
    world_ = physicsWorldOf(engine());
    if (world_) world_->addCollider(*this);
}

void Collider::onDisable() {
    if (world_) world_->removeCollider(*this);
}

void Collider::onTransformParentChanged() {
    if (world_) world_->structureChanged();
}

// Box.
ColliderShapeKey BoxCollider::shapeKey() const {
    ColliderShapeKey k;
    k.values = {center.x, center.y, center.z, size.x, size.y, size.z, 0, 0};
    return k;
}

Vec3 BoxCollider::closestPointLocal(const Vec3& local, const Vec3& scale) const {
    Vec3 c = center * scale;
    Vec3 half = glm::abs(size * scale) * 0.5f;
    return glm::clamp(local, c - half, c + half);
}

Bounds BoxCollider::localBounds(const Vec3& scale) const {
    return {center * scale, glm::abs(size * scale) * 0.5f};
}

// Sphere.
ColliderShapeKey SphereCollider::shapeKey() const {
    ColliderShapeKey k;
    k.values = {center.x, center.y, center.z, radius, 0, 0, 0, 0};
    return k;
}

float SphereCollider::worldRadius(const Vec3& scale) const {
    return std::abs(radius) * std::max({scale.x, scale.y, scale.z});
}

Vec3 SphereCollider::closestPointLocal(const Vec3& local, const Vec3& scale) const {
    Vec3 c = center * scale;
    float r = worldRadius(scale);
    Vec3 d = local - c;
    float len = glm::length(d);
    if (len <= r) return local;
    return c + d * (r / len);
}

Bounds SphereCollider::localBounds(const Vec3& scale) const {
    return {center * scale, Vec3(worldRadius(scale))};
}

// Capsule.
ColliderShapeKey CapsuleCollider::shapeKey() const {
    ColliderShapeKey k;
    k.values = {center.x, center.y, center.z, radius, height, float(axis()), 0, 0};
    return k;
}

void CapsuleCollider::worldDimensions(const Vec3& scale, float& r, float& halfSegment) const {
    int a = axis();
    float s1 = scale[(a + 1) % 3], s2 = scale[(a + 2) % 3];
    r = std::abs(radius) * std::max(s1, s2);
    float h = std::abs(height) * scale[a];
    halfSegment = std::max(0.0f, h * 0.5f - r);
}

Vec3 CapsuleCollider::closestPointLocal(const Vec3& local, const Vec3& scale) const {
    float r, half;
    worldDimensions(scale, r, half);
    Vec3 c = center * scale;
    Vec3 dir(0);
    dir[axis()] = 1;
    float s = std::clamp(glm::dot(local - c, dir), -half, half);
    Vec3 onSegment = c + dir * s;
    Vec3 d = local - onSegment;
    float len = glm::length(d);
    if (len <= r) return local;
    return onSegment + d * (r / len);
}

Bounds CapsuleCollider::localBounds(const Vec3& scale) const {
    float r, half;
    worldDimensions(scale, r, half);
    Vec3 e(r);
    e[axis()] += half;
    return {center * scale, e};
}

// Mesh.
ColliderShapeKey MeshCollider::shapeKey() const {
    ColliderShapeKey k;
    k.values[0] = convex ? 1.0f : 0.0f;
    k.mesh = sharedMesh.get();
    k.meshVersion = sharedMesh ? sharedMesh->version() : 0;
    return k;
}

namespace {
Vec3 closestOnTriangle(const Vec3& p, const Vec3& a, const Vec3& b, const Vec3& c) {
    // Ericson, Real-Time Collision Detection 5.1.5.
    Vec3 ab = b - a, ac = c - a, ap = p - a;
    float d1 = glm::dot(ab, ap), d2 = glm::dot(ac, ap);
    if (d1 <= 0 && d2 <= 0) return a;
    Vec3 bp = p - b;
    float d3 = glm::dot(ab, bp), d4 = glm::dot(ac, bp);
    if (d3 >= 0 && d4 <= d3) return b;
    float vc = d1 * d4 - d3 * d2;
    if (vc <= 0 && d1 >= 0 && d3 <= 0) return a + ab * (d1 / (d1 - d3));
    Vec3 cp = p - c;
    float d5 = glm::dot(ab, cp), d6 = glm::dot(ac, cp);
    if (d6 >= 0 && d5 <= d6) return c;
    float vb = d5 * d2 - d1 * d6;
    if (vb <= 0 && d2 >= 0 && d6 <= 0) return a + ac * (d2 / (d2 - d6));
    float va = d3 * d6 - d5 * d4;
    if (va <= 0 && (d4 - d3) >= 0 && (d5 - d6) >= 0)
        return b + (c - b) * ((d4 - d3) / ((d4 - d3) + (d5 - d6)));
    float denom = 1.0f / (va + vb + vc);
    return a + ab * (vb * denom) + ac * (vc * denom);
}
} // namespace

Vec3 MeshCollider::closestPointLocal(const Vec3& local, const Vec3& scale) const {
    if (!sharedMesh) return local;
    const std::vector<Vec3> v = sharedMesh->placedVertices();
    std::vector<uint32_t> tri = sharedMesh->triangles();
    Vec3 best = local;
    float bestD = std::numeric_limits<float>::max();
    // Inside a closed convex hull the point lies on the same side of every face.
    bool anyFront = false, anyBack = false;
    for (size_t i = 0; i + 2 < tri.size(); i += 3) {
        if (tri[i] >= v.size() || tri[i + 1] >= v.size() || tri[i + 2] >= v.size()) continue;
        Vec3 a = v[tri[i]] * scale, b = v[tri[i + 1]] * scale, c = v[tri[i + 2]] * scale;
        Vec3 q = closestOnTriangle(local, a, b, c);
        float d = glm::dot(q - local, q - local);
        if (d < bestD) {
            bestD = d;
            best = q;
        }
        Vec3 n = glm::cross(b - a, c - a);
        float side = glm::dot(local - a, n);
        if (side > 0) anyFront = true;
        if (side < 0) anyBack = true;
    }
    bool inside = convex && !tri.empty() && !(anyFront && anyBack);
    return inside ? local : best;
}

Bounds MeshCollider::localBounds(const Vec3& scale) const {
    if (!sharedMesh || sharedMesh->vertices().empty()) return {};
    const std::vector<Vec3> placed = sharedMesh->placedVertices();
    Bounds b{placed[0] * scale, Vec3(0)};
    for (const Vec3& p : placed)
        b.encapsulate(p * scale);
    return b;
}

} // namespace peel
