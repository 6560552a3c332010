// Questions asked of the world between steps: rays, swept spheres and
// overlaps, against every collider or against one.
#include <algorithm>

#include "engine/core/engine.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/physics_world_impl.h"

namespace peel {

using namespace physics_detail;

namespace {

// Filtering has two stages: acceptsEntry discards whole objects early by their combined layer
// bits, then accepts checks the layer and trigger flag of the single collider that was touched.
struct QueryFilter {
    uint32_t mask;
    bool triggers;
    bool accepts(const ColliderRec* r) const {
        return r && (mask & layers::bit(r->layer)) && (triggers || !r->trigger);
    }
    bool acceptsEntry(const btCollisionObject* o) const {
        auto* e = static_cast<const Entry*>(o->getUserPointer());
        // Objects without an Entry are never candidates.
        return e && (e->layerBits & mask);
    }
};

// UseGlobal falls back to the world's own setting, Collide always includes triggers, and any other
// value leaves them out.
QueryFilter queryFilter(uint32_t mask, QueryTriggerInteraction triggers, bool triggersByDefault) {
    return {mask, triggers == QueryTriggerInteraction::Collide ||
                      (triggers == QueryTriggerInteraction::UseGlobal && triggersByDefault)};
}

// The collider a query touched: for a body, the child shape it reports.
ColliderRec* queryRec(PhysicsWorld::Impl* impl, const btCollisionObject* o,
                      const btCollisionWorld::LocalShapeInfo* info) {
    auto* e = static_cast<const Entry*>(o->getUserPointer());
    if (!e) return nullptr;
    // Bullet reports the child of a compound shape in m_triangleIndex. A body hit without shape
    // info uses child 0, as do entries that are not bodies.
    int index = 0;
    if (e->kind == Entry::Kind::Body) index = info ? info->m_triangleIndex : 0;
    return impl->childRec(o, index);
}

// The hit a query reports on one collider it touched; false when the filter
// leaves the collider out or the touch is at the very start.
bool hitOf(PhysicsWorld::Impl* impl, const QueryFilter& filter, const btCollisionObject* o,
           const btCollisionWorld::LocalShapeInfo* info, btScalar fraction, const btVector3& normal,
           bool normalInWorldSpace, float length, RaycastHit& hit) {
    ColliderRec* rec = queryRec(impl, o, info);
    // A fraction of 0 means the query began touching or inside the collider. A null record is
    // turned down by the filter too.
    if (!filter.accepts(rec) || fraction <= 0) return false;
    // Bullet may give the normal in the object's own space, so it is rotated into the world when
    // the flag says so.
    btVector3 n = normalInWorldSpace ? normal : o->getWorldTransform().getBasis() * normal;
    hit.collider = Ref<Collider>(rec->collider);
    // The fraction is a share of the whole path: 0.25 of a length of 20 is a distance of 5.
    hit.distance = fraction * length;
    hit.normal = math::normalizeSafe(fromBt(n));
    return true;
}

// What every query's collector holds: the world it asks and which colliders count.
template <class Callback> struct QueryCollector : Callback {
    PhysicsWorld::Impl* impl = nullptr;
    QueryFilter filter{};

    // This replaces Bullet's own group and mask test, so the query's mask decides and the layer
    // collision matrix has no say.
    bool needsCollision(btBroadphaseProxy* proxy) const override {
        return filter.acceptsEntry(static_cast<btCollisionObject*>(proxy->m_clientObject));
    }
};

// A ray's or a sweep's: every hit, or the nearest one alone.
template <class Callback> struct HitCollector : QueryCollector<Callback> {
    bool all = false;
    float length = 0;
    std::vector<RaycastHit> hits;
    RaycastHit best;

    // Lowering m_closestHitFraction lets Bullet skip whatever lies farther along. The test on best
    // also admits a first hit at fraction 1, the very end of the path, where a plain comparison
    // would fail.
    void keepNearest(const RaycastHit& hit, btScalar fraction) {
        if (!best || fraction < this->m_closestHitFraction) {
            best = hit;
            this->m_closestHitFraction = fraction;
        }
    }
};

struct RayCollector : HitCollector<btCollisionWorld::RayResultCallback> {
    btVector3 from, to;

    btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorldSpace) override {
        RaycastHit hit;
        // A rejected hit returns the fraction unchanged, so a filtered trigger does not hide the
        // wall behind it.
        if (!hitOf(impl, filter, r.m_collisionObject, r.m_localShapeInfo, r.m_hitFraction, r.m_hitNormalLocal,
                   normalInWorldSpace, length, hit))
            return m_closestHitFraction;
        // Found along the ray itself: from (0, 0, 0) to (10, 0, 0), a fraction of 0.3 gives (3, 0,
        // 0).
        hit.point = fromBt(from.lerp(to, r.m_hitFraction));
        m_collisionObject = r.m_collisionObject;
        // When every hit is wanted the closest fraction is left alone, so Bullet keeps looking
        // along the full ray.
        if (all) {
            hits.push_back(hit);
            return m_closestHitFraction;
        }
        keepNearest(hit, r.m_hitFraction);
        return m_closestHitFraction;
    }
};

struct SweepCollector : HitCollector<btCollisionWorld::ConvexResultCallback> {

    btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r, bool normalInWorldSpace) override {
        RaycastHit hit;
        if (!hitOf(impl, filter, r.m_hitCollisionObject, r.m_localShapeInfo, r.m_hitFraction,
                   r.m_hitNormalLocal, normalInWorldSpace, length, hit))
            return m_closestHitFraction;
        // Despite its name, Bullet gives this point in world space for a sweep, so it needs no
        // transform.
        hit.point = fromBt(r.m_hitPointLocal);
        if (all) {
            // A swept shape may touch one collider more than once: the nearest touch counts.
            auto same = std::find_if(hits.begin(), hits.end(),
                                     [&](const RaycastHit& h) { return h.collider == hit.collider; });
            if (same == hits.end())
                hits.push_back(hit);
            else if (hit.distance < same->distance)
                *same = hit;
            return m_closestHitFraction;
        }
        keepNearest(hit, r.m_hitFraction);
        return m_closestHitFraction;
    }
};

// Every collider a sphere overlaps, once each.
struct OverlapCollector : QueryCollector<btCollisionWorld::ContactResultCallback> {
    std::vector<Collider*> out;

    btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int i0,
                             const btCollisionObjectWrapper* w1, int, int i1) override {
        // Bullet may pass the probe as either side. The probe is known by its null user pointer,
        // and the child index must come from the other side.
        bool probeFirst = w0->getCollisionObject()->getUserPointer() == nullptr;
        const btCollisionObject* o = probeFirst ? w1->getCollisionObject() : w0->getCollisionObject();
        int index = probeFirst ? i1 : i0;
        auto* e = static_cast<const Entry*>(o->getUserPointer());
        ColliderRec* r = impl->childRec(o, e && e->kind == Entry::Kind::Body ? index : 0);
        // Bullet also reports points that are merely close, with a positive distance; only
        // touching or overlapping ones count. One collider can yield several points, hence the
        // search for duplicates.
        if (filter.accepts(r) && cp.getDistance() <= 0 &&
            std::find(out.begin(), out.end(), r->collider) == out.end())
            out.push_back(r->collider);
        return 0;
    }
};

bool rayParameters(const Vec3& direction, float maxDistance, Vec3& dir, float& length) {
    float len = glm::length(direction);
    // Written as negated comparisons so that NaN fails as well, along with zero directions and
    // distances of zero or less.
    if (!(len > 1e-7f) || !(maxDistance > 0)) return false;
    dir = direction / len;
    // Bullet needs a finite end point, so an endless query reaches 1e6 units.
    length = std::isfinite(maxDistance) ? maxDistance : 1e6f;
    return true;
}

// The sort is stable, so hits at equal distances keep the order in which Bullet reported them.
void nearestFirst(std::vector<RaycastHit>& hits) {
    std::stable_sort(hits.begin(), hits.end(),
                     [](const RaycastHit& a, const RaycastHit& b) { return a.distance < b.distance; });
}

} // namespace

bool PhysicsWorld::raycast(const Vec3& origin, const Vec3& direction, RaycastHit& hit, float maxDistance,
                           uint32_t mask, QueryTriggerInteraction triggers) {
    // Cleared before anything can fail, so a miss never leaves the caller with an old hit.
    hit = RaycastHit{};
    Vec3 dir;
    float length;
    if (!rayParameters(direction, maxDistance, dir, length)) return false;
    syncIfNeeded();
    RayCollector cb;
    cb.impl = impl_.get();
    cb.filter = queryFilter(mask, triggers, queriesHitTriggers);
    cb.length = length;
    cb.from = toBt(origin);
    cb.to = toBt(origin + dir * length);
    impl_->world.rayTest(cb.from, cb.to, cb);
    // Misses are recorded too: the span over best then has a count of 0 and the cast is kept at
    // its full length.
    if (debugRecord_) recordCast(origin, dir, length, 0, {&cb.best, cb.best ? 1u : 0u});
    if (!cb.best) return false;
    hit = cb.best;
    return true;
}

bool PhysicsWorld::raycast(const Vec3& origin, const Vec3& direction, float maxDistance, uint32_t mask,
                           QueryTriggerInteraction triggers) {
    RaycastHit hit;
    return raycast(origin, direction, hit, maxDistance, mask, triggers);
}

std::vector<RaycastHit> PhysicsWorld::raycastAll(const Vec3& origin, const Vec3& direction, float maxDistance,
                                                 uint32_t mask, QueryTriggerInteraction triggers) {
    Vec3 dir;
    float length;
    if (!rayParameters(direction, maxDistance, dir, length)) return {};
    syncIfNeeded();
    RayCollector cb;
    cb.impl = impl_.get();
    cb.filter = queryFilter(mask, triggers, queriesHitTriggers);
    cb.all = true;
    cb.length = length;
    cb.from = toBt(origin);
    cb.to = toBt(origin + dir * length);
    impl_->world.rayTest(cb.from, cb.to, cb);
    // Recording before sorting is fine, since recordCast finds the nearest hit itself.
    if (debugRecord_) recordCast(origin, dir, length, 0, cb.hits);
    nearestFirst(cb.hits);
    return cb.hits;
}

bool PhysicsWorld::sphereCast(const Vec3& origin, float radius, const Vec3& direction, RaycastHit& hit,
                              float maxDistance, uint32_t mask, QueryTriggerInteraction triggers) {
    hit = RaycastHit{};
    // Costs as much as the full sweep: all hits are collected and sorted, and the first is the
    // nearest.
    auto all = sphereCastAll(origin, radius, direction, maxDistance, mask, triggers);
    if (all.empty()) return false;
    hit = all.front();
    return true;
}

std::vector<RaycastHit> PhysicsWorld::sphereCastAll(const Vec3& origin, float radius, const Vec3& direction,
                                                    float maxDistance, uint32_t mask,
                                                    QueryTriggerInteraction triggers) {
    Vec3 dir;
    float length;
    // A radius of zero or less, or NaN, gives no hits; only raycast handles a line without
    // thickness.
    if (!rayParameters(direction, maxDistance, dir, length) || !(radius > 0)) return {};
    syncIfNeeded();
    SweepCollector cb;
    cb.impl = impl_.get();
    cb.filter = queryFilter(mask, triggers, queriesHitTriggers);
    cb.all = true;
    cb.length = length;
    btSphereShape sphere(radius);
    btTransform from = toBt(origin, math::Identity);
    btTransform to = toBt(origin + dir * length, math::Identity);
    impl_->world.convexSweepTest(&sphere, from, to, cb, 0);
    if (debugRecord_) recordCast(origin, dir, length, radius, cb.hits);
    nearestFirst(cb.hits);
    return cb.hits;
}

std::vector<Collider*> PhysicsWorld::overlapSphere(const Vec3& center, float radius, uint32_t mask,
                                                   QueryTriggerInteraction triggers) {
    syncIfNeeded();
    OverlapCollector cb;
    cb.impl = impl_.get();
    cb.filter = queryFilter(mask, triggers, queriesHitTriggers);
    // A tiny minimum keeps the shape valid, so a radius of 0 acts almost like a point.
    btSphereShape sphere(std::max(radius, 1e-4f));
    // The probe is never added to the world and must keep its null user pointer, by which
    // OverlapCollector tells it from real objects.
    btCollisionObject probe;
    probe.setCollisionShape(&sphere);
    probe.setWorldTransform(toBt(center, math::Identity));
    impl_->world.contactTest(&probe, cb);
    return cb.out;
}

bool PhysicsWorld::raycastCollider(const Collider& c, const Vec3& origin, const Vec3& direction,
                                   RaycastHit& hit, float maxDistance) {
    hit = RaycastHit{};
    Vec3 dir;
    float length;
    if (!rayParameters(direction, maxDistance, dir, length)) return false;
    syncIfNeeded();
    ColliderRec* r = Impl::recOf(c);
    // A collider that has no shape or has not been placed yet simply misses.
    if (!r || !r->placed || !r->entry || !r->shape) return false;
    const btCollisionObject* object = r->entry->object.get();
    btTransform world = r->own && !r->collider ? object->getWorldTransform() : impl_->colliderWorld(*r);
    btVector3 from = toBt(origin), to = toBt(origin + dir * length);
    btCollisionWorld::ClosestRayResultCallback cb(from, to);
    // Tests this one shape directly, without the broadphase, so neither layers nor the trigger
    // setting can leave it out.
    btCollisionWorld::rayTestSingle(btTransform(btQuaternion::getIdentity(), from),
                                    btTransform(btQuaternion::getIdentity(), to),
                                    const_cast<btCollisionObject*>(object), r->shape.get(), world, cb);
    // As in the world queries, a ray that starts in contact does not count as a hit.
    if (!cb.hasHit() || cb.m_closestHitFraction <= 0) return false;
    hit.collider = Ref<Collider>(const_cast<Collider*>(&c));
    hit.distance = cb.m_closestHitFraction * length;
    hit.point = fromBt(cb.m_hitPointWorld);
    hit.normal = math::normalizeSafe(fromBt(cb.m_hitNormalWorld));
    return true;
}

// A cast of this frame, kept for a tool that watches: where it went and how far.
void PhysicsWorld::recordCast(const Vec3& origin, const Vec3& direction, float length, float radius,
                              std::span<const RaycastHit> hits) {
    // Callers check that a record is attached before calling; it is dereferenced here without a
    // test.
    PhysicsDebugRecord& r = *debugRecord_;
    uint64_t frame = engine_->time().frameCount;
    // The first cast of a new frame clears the old ones. A frame without casts leaves them in
    // place, so castFrame tells which frame they belong to.
    if (r.castFrame != frame) {
        r.casts.clear();
        r.castFrame = frame;
    }
    // Once the list is full, further casts of the frame are dropped and the earliest ones stay.
    if (r.casts.size() >= PhysicsDebugRecord::limit) return;
    PhysicsDebugRecord::Cast c{origin, direction, length, radius, false};
    // Hits may come in any order: with a reach of 20 and hits at 7, 9 and 4, length goes from 20
    // to 7, stays, then becomes 4.
    for (const RaycastHit& h : hits)
        if (!c.hit || h.distance < c.length) {
            c.length = h.distance;
            c.hit = true;
        }
    r.casts.push_back(c);
}

} // namespace peel
