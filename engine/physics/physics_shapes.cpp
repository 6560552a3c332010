// Colliders in the simulation: registration, the Bullet shape each kind
// makes, and where it is placed (a child of its body's compound, or an
// object of its own).
#include <algorithm>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/physics/box_collider.h"
#include "engine/physics/capsule_collider.h"
#include "engine/physics/mesh_collider.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/physics_world_impl.h"
#include "engine/physics/rigidbody.h"
#include "engine/physics/sphere_collider.h"
#include "engine/render/mesh.h"

namespace peel {

using namespace physics_detail;

// Only registers the collider: it has no shape or place until syncColliders finds it unplaced.
// `seq` records the order of registration, which later orders the children of a body.
void PhysicsWorld::addCollider(Collider& c) {
    if (c.record_) return;
    auto r = std::make_unique<ColliderRec>();
    r->collider = &c;
    r->seq = impl_->nextSeq++;
    c.record_ = r.get();
    c.world_ = this;
    impl_->recs.push_back(std::move(r));
    structureDirty_ = true;
}

void PhysicsWorld::removeCollider(Collider& c) {
    ColliderRec* r = Impl::recOf(c);
    if (!r) return;
    // Touches are ended while the collider is still placed, but reported only at the end, once it
    // is out of the world and its lists. The record's `collider` pointer stays valid until that is
    // done.
    std::vector<PairState*> ended = impl_->endTouches(*r);
    impl_->unplace(*r);
    r->removed = true;
    c.record_ = nullptr;
    impl_->forget(*r);
    structureDirty_ = true;
    impl_->endedTouchesHeard(ended);
    r->collider = nullptr;
}

// The record is handed to `bury` instead of being freed by the erase, since removeCollider goes on
// using it after this call.
void PhysicsWorld::Impl::forget(ColliderRec& r) {
    structureChanged();
    auto it = std::find_if(recs.begin(), recs.end(), [&](auto& p) { return p.get() == &r; });
    if (it != recs.end()) {
        bury(std::move(*it));
        recs.erase(it);
    }
}

namespace {
std::unique_ptr<btCollisionShape> boxShape(const BoxCollider& box, const Vec3& scale) {
    // Bullet takes half extents: size (2,1,1) at scale (1,3,1) gives (1, 1.5, 0.5). The floor
    // keeps a flat box from having zero thickness, and abs accepts negative sizes.
    Vec3 half = glm::max(glm::abs(box.size * scale) * 0.5f, Vec3(1e-4f));
    return std::make_unique<btBoxShape>(toBt(half));
}

std::unique_ptr<btCollisionShape> sphereShape(const SphereCollider& sphere, const Vec3& scale) {
    return std::make_unique<btSphereShape>(std::max(1e-4f, sphere.worldRadius(scale)));
}

std::unique_ptr<btCollisionShape> capsuleShape(const CapsuleCollider& capsule, const Vec3& scale) {
    float radius, half;
    capsule.worldDimensions(scale, radius, half);
    radius = std::max(radius, 1e-4f);
    // Bullet's capsule height is the distance between the centres of the two caps, without the
    // caps: radius 0.5 and half 0.5 make a capsule 2 units tall. An axis other than 0 or 2 means
    // y.
    if (capsule.axis() == 0) return std::make_unique<btCapsuleShapeX>(radius, half * 2);
    if (capsule.axis() == 2) return std::make_unique<btCapsuleShapeZ>(radius, half * 2);
    return std::make_unique<btCapsuleShape>(radius, half * 2);
}

std::unique_ptr<btCollisionShape> hullShape(const std::vector<Vec3>& placed, const Vec3& scale) {
    auto hull = std::make_unique<btConvexHullShape>();
    for (const Vec3& v : placed)
        hull->addPoint(toBt(v * scale), false);
    hull->recalcLocalAabb();
    return hull;
}

// A triangle mesh over `store`, which the shape reads from while it lives;
// null when the mesh has no triangles.
std::unique_ptr<btCollisionShape> triangleShape(const Mesh& mesh, const std::vector<Vec3>& placed,
                                                const Vec3& scale, TriangleStore& store) {
    for (const Vec3& v : placed)
        store.vertices.push_back(toBt(v * scale));
    for (uint32_t i : mesh.triangles())
        store.indices.push_back(int(std::min<size_t>(i, mesh.vertices().size() - 1)));
    int count = int(store.indices.size() / 3);
    if (count == 0) return nullptr;
    // Bullet keeps pointers into both vectors, so they must not grow after this. The vertex stride
    // is that of btVector3, which has a fourth, unused float.
    store.array = std::make_unique<btTriangleIndexVertexArray>(
        count, store.indices.data(), int(3 * sizeof(int)), int(store.vertices.size()),
        &store.vertices[0].m_floats[0], int(sizeof(btVector3)));
    return std::make_unique<btBvhTriangleMeshShape>(store.array.get(), true);
}

// A mesh collider's shape: a convex hull when asked for or when it rides a
// body, the triangles themselves otherwise, nothing for an empty mesh.
void buildMeshShape(ColliderRec& r, const MeshCollider& mc) {
    // Replaces the offset buildShape took from `center`: a mesh is placed by its vertices alone.
    r.offset = Vec3(0);
    const Mesh* mesh = mc.sharedMesh.get();
    if (!mesh || mesh->vertices().empty()) {
        // An empty shape rather than null: syncColliders takes a null shape as one still to be
        // built and would rebuild it on each pass.
        r.shape = std::make_unique<btEmptyShape>();
        return;
    }
    // A trigger is left out because it gets an object of its own even on a body, and so may keep
    // its triangles.
    bool onBody = r.attached && !r.trigger;
    if (onBody && !mc.convex)
        logWarning(cat("MeshCollider on '", mc.gameObject().name(),
                       "' moves with a rigid body and is treated as convex"));
    const std::vector<Vec3> placed = mesh->placedVertices();
    if (mc.convex || onBody) {
        r.shape = hullShape(placed, r.scale);
        return;
    }
    auto store = std::make_unique<TriangleStore>();
    r.shape = triangleShape(*mesh, placed, r.scale, *store);
    if (!r.shape) {
        r.shape = std::make_unique<btEmptyShape>();
        return;
    }
    // Moving the pointer leaves the store where it is, so the addresses held by the shape stay
    // good. The record must keep it as long as the shape.
    r.triangles = std::move(store);
}
} // namespace

void PhysicsWorld::Impl::buildShape(ColliderRec& r) {
    // Not freed on the spot: unplace only marks a body's compound for rebuilding, so the compound
    // can still point to the old shape.
    if (r.shape) bury(std::move(r.shape));
    if (r.triangles) bury(std::move(r.triangles));
    Collider& c = *r.collider;
    r.offset = c.center * r.scale;
    switch (c.kind()) {
    case ColliderKind::Box:
        r.shape = boxShape(static_cast<BoxCollider&>(c), r.scale);
        break;
    case ColliderKind::Sphere:
        r.shape = sphereShape(static_cast<SphereCollider&>(c), r.scale);
        break;
    case ColliderKind::Capsule:
        r.shape = capsuleShape(static_cast<CapsuleCollider&>(c), r.scale);
        break;
    case ColliderKind::Mesh:
        buildMeshShape(r, static_cast<MeshCollider&>(c));
        break;
    }
}

// The offset is already scaled, so it is only rotated: offset (0,2,0) on an object turned 90
// degrees about z lies 2 units along -x.
btTransform PhysicsWorld::Impl::colliderWorld(const ColliderRec& r) const {
    const Transform& t = r.collider->transform();
    Quat q = t.rotation();
    return toBt(t.position() + q * r.offset, q);
}

// Going through world space gives the right pose for a collider on the body's own object and for
// one on a descendant alike.
btTransform PhysicsWorld::Impl::childLocal(const Entry& e, const ColliderRec& r) const {
    const Transform& bt = e.body->transform();
    btTransform body = toBt(bt.position(), bt.rotation());
    return body.inverse() * colliderWorld(r);
}

void PhysicsWorld::Impl::applySurface(btCollisionObject& o, const Collider& c) {
    // Without a material a collider keeps Bullet's own friction and restitution.
    static const btCollisionObject bulletDefaults;
    auto m = c.surface();
    o.setFriction(m ? m->dynamicFriction : bulletDefaults.getFriction());
    o.setRestitution(m ? m->bounciness : bulletDefaults.getRestitution());
}

// Placement of a collider: a child of its body's compound, or its own object.
void PhysicsWorld::Impl::place(ColliderRec& r) {
    // Bullet's flags belong to a whole object, so a trigger inside the compound could not be
    // without contact response while its solid siblings have it.
    if (!r.trigger && r.attached)
        placeInBody(r);
    else
        placeAlone(r);
    r.placed = true;
}

void PhysicsWorld::Impl::placeInBody(ColliderRec& r) {
    Entry* e = bodyEntry(*r.attached);
    // Kept sorted by `seq`, so a collider placed again returns to its old position. The first
    // child matters: its surface is the body's.
    auto it = std::lower_bound(e->children.begin(), e->children.end(), &r,
                               [](ColliderRec* a, ColliderRec* b) { return a->seq < b->seq; });
    e->children.insert(it, &r);
    e->rebuild = true;
    r.entry = e;
    structureChanged();
}

void PhysicsWorld::Impl::placeAlone(ColliderRec& r) {
    structureChanged();
    Collider& c = *r.collider;
    auto e = std::make_unique<Entry>();
    // An attached collider reaching this point is a trigger, since solid ones go into the body. A
    // trigger without a body is of kind Static, with `trigger` set.
    e->kind = r.attached ? Entry::Kind::Trigger : Entry::Kind::Static;
    e->owner = &r;
    e->body = r.attached;
    e->trigger = r.trigger;
    e->layerBits = layers::bit(r.layer);
    e->object = std::make_unique<btCollisionObject>();
    e->object->setCollisionShape(r.shape.get());
    e->object->setUserPointer(e.get());
    int flags = r.attached ? btCollisionObject::CF_KINEMATIC_OBJECT : btCollisionObject::CF_STATIC_OBJECT;
    if (r.trigger) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
    e->object->setCollisionFlags(flags);
    e->object->setWorldTransform(colliderWorld(r));
    applySurface(*e->object, c);
    // All group and mask bits are set, so Bullet's own group filter turns no pair away.
    world.addCollisionObject(e->object.get(), -1, -1);
    // Triggers stay awake so that they notice sleeping bodies too; solid static
    // colliders sleep (a pile at rest costs nothing) until code first moves them.
    bool awake = r.attached || r.trigger;
    e->object->forceActivationState(awake ? DISABLE_DEACTIVATION : ISLAND_SLEEPING);
    e->inWorld = true;
    // The pose was just set from this version, so syncColliderPoses leaves the object alone until
    // the transform changes.
    r.version = c.transform().version();
    r.entry = e.get();
    r.child = 0;
    r.own = std::move(e);
}

// The shape stays in the record, so a change of layer alone can place it again without building a
// new one. Calling this on an unplaced collider does nothing.
void PhysicsWorld::Impl::unplace(ColliderRec& r) {
    if (!r.placed) return;
    structureChanged();
    if (r.own) {
        if (r.own->inWorld) world.removeCollisionObject(r.own->object.get());
        r.own.reset();
    } else if (r.entry) {
        auto& ch = r.entry->children;
        ch.erase(std::remove(ch.begin(), ch.end(), &r), ch.end());
        r.entry->rebuild = true;
    }
    r.entry = nullptr;
    r.child = -1;
    r.placed = false;
}

// The nearest registered body wins, starting with the collider's own object and going up through
// its parents; null when there is none.
Rigidbody* PhysicsWorld::Impl::findBody(const Collider& c) const {
    for (const Transform* t = &c.transform(); t; t = t->parent())
        for (auto& comp : t->gameObject().components())
            if (auto* b = dynamic_cast<Rigidbody*>(comp.get()); b && b->record_) return b;
    return nullptr;
}

// What code changed about each collider, brought into the simulation: a new
// material is applied in place; anything else places the collider again,
// with a new shape when its shape changed.
void PhysicsWorld::Impl::syncColliders(bool structureChanged) {
    for (auto& rp : recs) {
        ColliderRec& r = *rp;
        Collider& c = *r.collider;
        // The walk up the parents is made only when the structure changed or the collider has no
        // place yet; otherwise the last answer stands.
        Rigidbody* att = (structureChanged || !r.placed) ? findBody(c) : r.attached;
        ColliderShapeKey key = c.shapeKey();
        // A scale changes only with the transform: unmoved since the last
        // sync, the collider keeps the scale it was given then.
        Vec3 scale =
            r.shape && c.transform().version() == r.version ? r.scale : glm::abs(c.transform().lossyScale());
        bool trigger = c.isTrigger;
        int layer = c.gameObject().layer();
        // A change of body matters to a mesh's shape, because a solid mesh is a hull on a body and
        // triangles off it. Other kinds keep their shape when they change bodies.
        bool shapeChanged = !r.shape || !(key == r.key) || scale != r.scale ||
                            (att != r.attached && c.kind() == ColliderKind::Mesh);
        if (!shapeChanged && r.placed && att == r.attached && trigger == r.trigger && layer == r.layer) {
            const PhysicMaterial* surface = c.surface().get();
            if (surface != r.surface && r.entry) {
                r.surface = surface;
                if (r.own)
                    applySurface(*r.own->object, c);
                else if (!r.entry->children.empty() && r.entry->children[0] == &r)
                    applySurface(*r.entry->rb, c);
            }
            continue;
        }
        r.surface = c.surface().get();
        // Taken out before anything is rebuilt, since its own object still points to the old
        // shape. The fields below come before buildShape and place, which read them.
        unplace(r);
        r.key = key;
        r.scale = scale;
        r.trigger = trigger;
        r.layer = layer;
        r.attached = att;
        if (shapeChanged) buildShape(r);
        place(r);
    }
}

// Colliders with an object of their own follow their transforms.
void PhysicsWorld::Impl::syncColliderPoses() {
    for (auto& rp : recs) {
        ColliderRec& r = *rp;
        // Colliders inside a compound are moved by their body and have no object to update here.
        if (!r.own) continue;
        uint64_t v = r.collider->transform().version();
        if (v == r.version) continue;
        r.version = v;
        r.own->object->setWorldTransform(colliderWorld(r));
        // A static collider was put to sleep when placed; its first move wakes it for good, so
        // that bodies resting against it are noticed.
        if (r.own->object->getActivationState() != DISABLE_DEACTIVATION) {
            r.own->object->forceActivationState(DISABLE_DEACTIVATION);
            structureChanged(); // it never sleeps again: watched from now on
        }
        // Comes after the new transform, from which the bounds follow.
        world.refreshBounds(r.own->object.get());
    }
}

} // namespace peel
