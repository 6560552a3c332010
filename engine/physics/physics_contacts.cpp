// Touching pairs: read from Bullet's manifolds after each step, then handed
// to the contact and trigger hooks of both sides in the order the colliders
// were registered.
#include <algorithm>

#include "engine/core/game_object.h"
#include "engine/core/scene.h"
#include "engine/physics/collision.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/physics_world_impl.h"
#include "engine/physics/rigidbody.h"

namespace peel {

using namespace physics_detail;

namespace {

uint64_t pairKey(uint32_t lo, uint32_t hi) {
    return (uint64_t(lo) << 32) | hi;
}

bool byKey(const PairState* a, const PairState* b) {
    return a->key < b->key;
}

void unlink(std::vector<PairState*>& list, PairState* p) {
    auto it = std::find(list.begin(), list.end(), p);
    if (it == list.end()) return;
    *it = list.back();
    list.pop_back();
}

// Whether Bullet looked at an object's touches in the latest step: bodies
// as they were when the step began (it may put them to sleep at its end),
// static colliders and triggers as they are (only we change them).
// (A body's flag is kept on its Bullet object too, markStepStart: read there,
// the walk over the manifolds need not visit the body's entry.)
bool awakeAtStep(const btCollisionObject* o) {
    const int body = o->getUserIndex3();
    if (body >= 0) return body != 0;
    return o->isActive();
}

// Both sides in the world and asleep through the latest step.
bool resting(const PairState& p) {
    for (const ColliderRec* r : {p.lo, p.hi}) {
        const Entry* e = r->entry;
        if (!e || !e->inWorld || !e->object || awakeAtStep(e->object.get())) return false;
    }
    return true;
}

// The objects that hear about a collider's touches: its own, and its body's.
template <class F> void forReceivers(ColliderRec& r, F&& f) {
    if (!r.collider) return;
    GameObject& own = r.collider->gameObject();
    Ref<GameObject> bodyObject;
    if (r.attached && &r.attached->gameObject() != &own)
        bodyObject = Ref<GameObject>(r.attached->gameObject());
    f(own);
    if (GameObject* b = bodyObject.get()) f(*b);
}

// Where a manifold keeps what the walk after a step reads first: its points'
// distances and the two bodies (after the four points). Only for asking the
// memory ahead: a wrong guess costs time, never a wrong result.
struct ManifoldLayout {
    size_t points, distance, bodies;
};
const ManifoldLayout& manifoldLayout() {
    static const ManifoldLayout layout = [] {
        btManifoldPoint p;
        const size_t distance = size_t(reinterpret_cast<char*>(&p.m_distance1) - reinterpret_cast<char*>(&p));
        const size_t align = alignof(btManifoldPoint);
        const size_t points = (sizeof(btTypedObject) + align - 1) / align * align;
        return ManifoldLayout{points, distance, points + MANIFOLD_CACHE_SIZE * sizeof(btManifoldPoint)};
    }();
    return layout;
}

} // namespace

PairState* PhysicsWorld::Impl::findPair(ColliderRec* lo, ColliderRec* hi) const {
    // The ground touches everything: search the shorter list.
    const auto& list = lo->touching.size() <= hi->touching.size() ? lo->touching : hi->touching;
    for (PairState* p : list)
        if (p->lo == lo && p->hi == hi) return p;
    return nullptr;
}

PairState* PhysicsWorld::Impl::addPair(ColliderRec* lo, ColliderRec* hi) {
    auto p = std::make_unique<PairState>();
    p->lo = lo;
    p->hi = hi;
    p->key = pairKey(lo->seq, hi->seq);
    p->trigger = lo->trigger || hi->trigger;
    p->index = pairs.size();
    lo->touching.push_back(p.get());
    hi->touching.push_back(p.get());
    pairs.push_back(std::move(p));
    return pairs.back().get();
}

void PhysicsWorld::Impl::dropPair(PairState* p) {
    if (p->dead) return;
    p->dead = true;
    unlink(p->lo->touching, p);
    unlink(p->hi->touching, p);
    size_t i = p->index;
    std::unique_ptr<PairState> owned = std::move(pairs[i]);
    if (i + 1 != pairs.size()) {
        pairs[i] = std::move(pairs.back());
        pairs[i]->index = i;
    }
    pairs.pop_back();
    deadPairs.push_back(std::move(owned));
}

// What is read at the start of a dispatch is read again only when a
// component has joined or left an object since: until then it still holds.
void PhysicsWorld::Impl::freshListens() {
    if (GameObject::componentChanges() == listenChanges) return;
    listenChanges = GameObject::componentChanges();
    ++listenEpoch;
}

HookMask PhysicsWorld::Impl::listensOf(ColliderRec& r) {
    if (r.listenEpoch == listenEpoch && r.listenCollider == r.collider && r.listenBody == r.attached)
        return r.listens;
    r.listenEpoch = listenEpoch;
    r.listenCollider = r.collider;
    r.listenBody = r.attached;
    r.listens = 0;
    if (!r.collider) return 0;
    for (auto& c : r.collider->gameObject().components())
        r.listens |= c->hooks();
    if (r.attached && &r.attached->gameObject() != &r.collider->gameObject())
        for (auto& c : r.attached->gameObject().components())
            r.listens |= c->hooks();
    return r.listens;
}

bool PhysicsWorld::Impl::heard(PairState& p) {
    const HookMask contactHooks =
        hookBit(Hook::CollisionEnter) | hookBit(Hook::CollisionStay) | hookBit(Hook::CollisionExit);
    return (listensOf(*p.lo) | listensOf(*p.hi)) & contactHooks;
}

// Reads a manifold's points into the pairs of the colliders they belong to.
void PhysicsWorld::Impl::collectPoints(const btPersistentManifold& m, uint64_t step) {
    const int n = m.getNumContacts();
    if (n == 0) return;
    const btCollisionObject* o0 = m.getBody0();
    const btCollisionObject* o1 = m.getBody1();
    const bool compound0 = o0->getCollisionShape()->isCompound();
    const bool compound1 = o1->getCollisionShape()->isCompound();
    // The points of one manifold nearly always belong to one collider pair.
    int last0 = -2;
    int last1 = -2;
    PairState* current = nullptr;
    bool swapped = false;
    for (int k = 0; k < n; ++k) {
        const btManifoldPoint& pt = m.getContactPoint(k);
        if (pt.getDistance() > owner.contactOffset) continue;
        int i0 = compound0 ? pt.m_index0 : 0;
        int i1 = compound1 ? pt.m_index1 : 0;
        if (i0 != last0 || i1 != last1) {
            last0 = i0;
            last1 = i1;
            current = nullptr;
            ColliderRec* a = childRec(o0, i0);
            ColliderRec* b = childRec(o1, i1);
            if (!a || !b || a == b) continue;
            if (!(owner.collisionMasks_[a->layer] & layers::bit(b->layer))) continue;
            swapped = a->seq > b->seq;
            ColliderRec* lo = swapped ? b : a;
            ColliderRec* hi = swapped ? a : b;
            current = findPair(lo, hi);
            if (!current) current = addPair(lo, hi);
            if (current->seen != step) {
                current->seen = step;
                current->contacts.clear();
                current->pointsRead = !current->trigger && heard(*current);
                // A touch nobody hears enters quietly; only the rest are delivered.
                if (current->trigger || current->pointsRead)
                    events.push_back(current);
                else
                    current->entered = true;
            }
        }
        if (!current) continue;
        PairState& ps = *current;
        if (!ps.pointsRead || ps.contacts.size() >= 8) continue; // nobody reads the points
        // Bullet's normal points from body 1 towards body 0.
        Vec3 normal = fromBt(pt.m_normalWorldOnB);
        if (swapped) normal = -normal; // now from hi towards lo
        Vec3 point = (fromBt(pt.getPositionWorldOnA()) + fromBt(pt.getPositionWorldOnB())) * 0.5f;
        ps.contacts.push_back({point, normal, pt.getDistance(), pt.getAppliedImpulse()});
    }
}

// A resting touch that someone has begun to listen to: its points are
// read once from the manifolds Bullet keeps for the two objects.
void PhysicsWorld::Impl::collectPointsAgain(PairState& p, uint64_t step) {
    btBroadphaseProxy* a = p.lo->entry->object->getBroadphaseHandle();
    btBroadphaseProxy* b = p.hi->entry->object->getBroadphaseHandle();
    btBroadphasePair* bp = a && b ? world.getPairCache()->findPair(a, b) : nullptr;
    if (!bp || !bp->m_algorithm) return;
    btManifoldArray manifolds;
    bp->m_algorithm->getAllContactManifolds(manifolds);
    for (int i = 0; i < manifolds.size(); ++i)
        collectPoints(*manifolds[i], step);
}

void PhysicsWorld::Impl::dispatchContacts() {
    const uint64_t step = ++stepId;
    freshListens();
    events.clear();
    exits.clear();
    deadPairs.clear();
    const int count = dispatcher.getNumManifolds();
    // The manifolds lie where Bullet left them, long out of the cache by now:
    // each is asked for ahead of its turn (its bodies a little later, once
    // the manifold that names them has come in).
    auto ahead = [&](int i) {
        if (i + 16 < count) {
            const char* far = reinterpret_cast<const char*>(dispatcher.getManifoldByIndexInternal(i + 16));
            __builtin_prefetch(far + manifoldLayout().points + manifoldLayout().distance);
            __builtin_prefetch(far + manifoldLayout().points + sizeof(btManifoldPoint) +
                               manifoldLayout().distance);
            __builtin_prefetch(far + manifoldLayout().bodies);
        }
        if (i + 8 < count) {
            const btPersistentManifold* near = dispatcher.getManifoldByIndexInternal(i + 8);
            __builtin_prefetch(near->getBody0());
            __builtin_prefetch(near->getBody1());
        }
    };
    for (int i = 0; i < count; ++i) {
        ahead(i);
        const btPersistentManifold& m = *dispatcher.getManifoldByIndexInternal(i);
        // Bullet leaves the points between two resting objects as they were;
        // their pairs carry over below without reading them again.
        if (!awakeAtStep(m.getBody0()) && !awakeAtStep(m.getBody1())) continue;
        collectPoints(m, step);
    }
    auto look = [&](PairState& pair) {
        if (pair.visited == step) return;
        pair.visited = step;
        if (pair.seen == step) return;
        // Every touch is seen or carried over each step, or it ends: one not
        // seen now was seen or carried in the step before.
        if (resting(pair)) {
            const bool quiet = !pair.trigger && !heard(pair);
            if (!pair.trigger && !pair.pointsRead && !quiet) collectPointsAgain(pair, step);
            if (pair.seen != step) {
                pair.seen = step;
                if (quiet)
                    pair.entered = true;
                else
                    events.push_back(&pair);
            }
            return;
        }
        exits.push_back(&pair);
    };
    // (By index: reading a resting touch's points again may add touches.)
    auto lookAtTouches = [&](ColliderRec& r) {
        for (size_t k = 0; k < r.touching.size(); ++k)
            look(*r.touching[k]);
    };
    if (walkedStamp != structureStamp || walkedEpoch != listenEpoch) {
        walkedStamp = structureStamp;
        walkedEpoch = listenEpoch;
        for (size_t k = 0; k < pairs.size(); ++k)
            look(*pairs[k]);
        watchColliders();
    } else {
        for (Entry* e : awakeBodies)
            for (ColliderRec* r : e->children)
                lookAtTouches(*r);
        for (ColliderRec* r : watched)
            lookAtTouches(*r);
    }
    // A touch between colliders whose objects have no contact hooks at all is
    // heard by nobody: it entered quietly above, and it ends quietly here;
    // only the rest are ordered and delivered.
    auto quiet = [&](PairState* p) { return !p->trigger && !heard(*p); };
    std::erase_if(exits, [&](PairState* p) {
        if (!quiet(p)) return false;
        dropPair(p);
        return true;
    });
    std::sort(events.begin(), events.end(), byKey);
    std::sort(exits.begin(), exits.end(), byKey);

    for (PairState* p : events) {
        if (p->dead) continue; // a listener ended it
        bool enter = !p->entered;
        p->entered = true;
        if (p->trigger) {
            if (enter) deliverTrigger(*p, true);
        } else {
            deliverCollision(*p, enter ? Hook::CollisionEnter : Hook::CollisionStay);
        }
    }
    for (PairState* p : exits) {
        if (p->dead) continue;
        dropPair(p);
        if (p->entered) deliverExit(*p);
    }
}

// The colliders whose touches are looked at every step, whether or not a
// body was awake: those whose objects never sleep, and those someone hears.
void PhysicsWorld::Impl::watchColliders() {
    const HookMask contactHooks =
        hookBit(Hook::CollisionEnter) | hookBit(Hook::CollisionStay) | hookBit(Hook::CollisionExit);
    watched.clear();
    for (auto& rp : recs) {
        ColliderRec& r = *rp;
        if (r.removed || !r.collider) continue;
        const bool awake = r.own && r.own->object->isActive();
        if (awake || r.trigger || (listensOf(r) & contactHooks)) watched.push_back(&r);
    }
}

std::vector<PairState*> PhysicsWorld::Impl::endTouches(ColliderRec& r) {
    freshListens();
    structureChanged();
    std::vector<PairState*> ended(r.touching.begin(), r.touching.end());
    std::sort(ended.begin(), ended.end(), byKey);
    for (PairState* p : ended)
        dropPair(p);
    return ended;
}

// Both sides of each ended touch that had begun hear its exit; their bodies wake.
void PhysicsWorld::Impl::endedTouchesHeard(const std::vector<PairState*>& ended) {
    for (PairState* pair : ended) {
        PairState& p = *pair;
        if (!p.entered) continue;
        for (ColliderRec* side : {p.lo, p.hi})
            if (side->attached && side->attached->record_) {
                Entry* e = bodyEntry(*side->attached);
                if (e->rb && e->inWorld) e->rb->activate(true);
            }
        deliverExit(p);
    }
}

void PhysicsWorld::Impl::fillCollision(Collision& out, const PairState& ps, bool forLo) {
    ColliderRec* self = forLo ? ps.lo : ps.hi;
    ColliderRec* other = forLo ? ps.hi : ps.lo;
    out.collider = Ref<Collider>(other->collider);
    out.thisCollider = Ref<Collider>(self->collider);
    out.rigidbody = Ref<Rigidbody>(other->attached);
    Vec3 vs(0), vo(0);
    // The velocities the two sides came in with, before the step resolved the touch.
    if (self->attached && self->attached->record_) vs = bodyEntry(*self->attached)->stepStartVelocity;
    if (other->attached && other->attached->record_) vo = bodyEntry(*other->attached)->stepStartVelocity;
    out.relativeVelocity = vo - vs;
    out.impulse = Vec3(0);
    out.contacts.clear();
    for (const PairContact& c : ps.contacts) {
        Vec3 n = forLo ? c.normal : -c.normal;
        out.contacts.push_back({c.point, n, c.separation, out.thisCollider, out.collider});
        out.impulse += n * c.impulse;
    }
}

void PhysicsWorld::Impl::deliverCollision(const PairState& ps, Hook hook) {
    // Copy what is needed: listeners may end this pair while it is delivered.
    ColliderRec* lo = ps.lo;
    ColliderRec* hi = ps.hi;
    if (!((listensOf(*lo) | listensOf(*hi)) & hookBit(hook))) return;
    if (scratch.size() < size_t(2 * (depth + 1))) scratch.resize(size_t(2 * (depth + 1)));
    Collision& forLo = scratch[size_t(2 * depth)];
    Collision& forHi = scratch[size_t(2 * depth + 1)];
    struct Level {
        int& d;
        ~Level() { --d; }
    } level{++depth};
    fillCollision(forLo, ps, true);
    fillCollision(forHi, ps, false);
    auto send = [hook](GameObject& g, const Collision& col) {
        g.scene().dispatch(g, hook, [&](Component& c) {
            if (hook == Hook::CollisionEnter)
                c.onCollisionEnter(col);
            else if (hook == Hook::CollisionStay)
                c.onCollisionStay(col);
            else
                c.onCollisionExit(col);
        });
    };
    forReceivers(*lo, [&](GameObject& g) { send(g, forLo); });
    // The far side still exists only if its collider is still registered.
    if (hook != Hook::CollisionExit && ps.dead) return;
    if (!hi->collider) return;
    forReceivers(*hi, [&](GameObject& g) { send(g, forHi); });
}

void PhysicsWorld::Impl::deliverTrigger(const PairState& ps, bool enter) {
    ColliderRec* lo = ps.lo;
    ColliderRec* hi = ps.hi;
    Ref<Collider> loC(lo->collider), hiC(hi->collider);
    Hook hook = enter ? Hook::TriggerEnter : Hook::TriggerExit;
    auto send = [&](ColliderRec& r, Ref<Collider> other) {
        forReceivers(r, [&](GameObject& g) {
            Collider* o = other.get();
            if (!o) return;
            g.scene().dispatch(g, hook, [&](Component& c) {
                if (enter)
                    c.onTriggerEnter(*o);
                else
                    c.onTriggerExit(*o);
            });
        });
    };
    send(*lo, hiC);
    if (enter && ps.dead) return;
    if (!loC || !hiC) return;
    send(*hi, loC);
}

void PhysicsWorld::Impl::deliverExit(const PairState& ps) {
    if (ps.trigger)
        deliverTrigger(ps, false);
    else
        deliverCollision(ps, Hook::CollisionExit);
}

// The contact points of the latest step, for a tool that watches.
void PhysicsWorld::Impl::recordContacts(PhysicsDebugRecord& record) {
    auto& out = record.contacts;
    out.clear();
    int count = dispatcher.getNumManifolds();
    for (int i = 0; i < count && out.size() < PhysicsDebugRecord::limit; ++i) {
        btPersistentManifold* m = dispatcher.getManifoldByIndexInternal(i);
        for (int k = 0; k < m->getNumContacts() && out.size() < PhysicsDebugRecord::limit; ++k) {
            const btManifoldPoint& pt = m->getContactPoint(k);
            if (pt.getDistance() > owner.contactOffset) continue;
            Vec3 point = (fromBt(pt.getPositionWorldOnA()) + fromBt(pt.getPositionWorldOnB())) * 0.5f;
            out.push_back({point, fromBt(pt.m_normalWorldOnB)});
        }
    }
}

} // namespace peel
