/*
 * Runs the life of scene objects and their components: creation, waking, per-frame hooks,
 * searching and destruction. A new object is attached to the hierarchy first and then made active,
 * which wakes and enables its components; these wait in a start queue and join the per-frame lists
 * once started. Deferred destruction collects ids and deadlines, and a later pass hands the due
 * ones to the immediate path, which runs the disable and destroy hooks before freeing memory.
 * Hooks can create, disable or destroy nearly anything, so the code sets its state flags before
 * calling them and checks a Ref handle afterwards.
 */
#include "engine/core/scene.h"

#include <algorithm>

#include "engine/core/engine.h"
#include "engine/core/misuse.h"

namespace peel {

Scene::Scene(Engine& engine) : engine_(&engine) {}

Scene::~Scene() {
    // Destroying a root takes it out of roots_, so the list shrinks until it is empty. Working
    // from the back spares shifting the remaining entries.
    while (!roots_.empty())
        destroyImmediate(roots_.back()->gameObject());
}

GameObject& Scene::createObject(std::string name, Transform* parent) {
    auto owned = std::make_unique<GameObject>(*this, std::move(name));
    GameObject& go = *owned;
    // The object remembers its index in objects_, which lets release() take it out without a
    // search.
    go.ownerSlot_ = objects_.size();
    objects_.push_back(std::move(owned));
    go.transform_->attach(parent, -1);
    // Inside a construction scope the object stays unconstructed, and so inactive, until the
    // outermost scope closes. No children-changed hook is sent for it here.
    if (constructing_ > 0) {
        constructed_.push_back(Ref<GameObject>(go));
        return go;
    }
    go.constructed_ = true;
    refreshActive(go, parent ? parent->gameObject().activeInHierarchy() : true);
    if (parent) notifyChildrenChanged(*parent);
    return go;
}

Scene::ConstructionScope::ConstructionScope(Scene& scene) : scene_(scene) {
    ++scene_.constructing_;
}

Scene::ConstructionScope::~ConstructionScope() {
    // Scopes nest by counting: with two open, closing the inner one takes the count from 2 to 1
    // and wakes nothing.
    if (--scene_.constructing_ > 0) return;
    std::vector<Ref<GameObject>> made;
    // The list is emptied before any hook runs, so a hook that opens a scope of its own collects
    // into a fresh list.
    made.swap(scene_.constructed_);
    // Every object is marked before the first one wakes, because refreshActive() treats an
    // unmarked child as inactive when it descends from the parent.
    for (auto& r : made)
        if (r) r->constructed_ = true;
    // Wake from the top of each new subtree down, in the order they were made.
    for (auto& r : made) {
        GameObject* go = r.get();
        // An object that is already active was woken through an ancestor or by a hook.
        if (!go || go->activeInHierarchy_) continue;
        Transform* p = go->transform_->parent();
        bool parentActive = p ? p->gameObject().activeInHierarchy() : true;
        // When the parent was made in the same batch, the parent's own refresh reaches this
        // object, so waking it here would break the top-down order.
        if (p && std::find(made.begin(), made.end(), Ref<GameObject>(p->gameObject())) != made.end())
            continue;
        scene_.refreshActive(*go, parentActive);
    }
}

void Scene::reportException(Component& c, const char* what, const char* detail) {
    logError(cat("Exception in ", what, " of ", c.typeName(), " on '", c.gameObject().name(), "': ", detail));
}

void Scene::addToLists(Component& c) {
    if (c.hooks_ & hookBit(Hook::FixedUpdate)) fixedList_.add(&c, c.slots_[Component::FixedSlot]);
    if (c.hooks_ & hookBit(Hook::Update)) updateList_.add(&c, c.slots_[Component::UpdateSlot]);
    if (c.hooks_ & hookBit(Hook::AnimationUpdate)) animationList_.add(&c, c.slots_[Component::AnimationSlot]);
    if (c.hooks_ & hookBit(Hook::LateUpdate)) lateList_.add(&c, c.slots_[Component::LateSlot]);
}

// All four slots are cleared whatever hooks the component has. A live component still waiting for
// its start is in none of the lists, so remove() has to accept an unused slot.
void Scene::removeFromLists(Component& c) {
    fixedList_.remove(c.slots_[Component::FixedSlot]);
    updateList_.remove(c.slots_[Component::UpdateSlot]);
    animationList_.remove(c.slots_[Component::AnimationSlot]);
    lateList_.remove(c.slots_[Component::LateSlot]);
}

void Scene::wake(Component& c) {
    if (!c.awoken_) {
        // Set before the hook, so that enabling the component from inside awake() does not run
        // awake() a second time.
        c.awoken_ = true;
        if (c.hooks_ & hookBit(Hook::Awake)) {
            Ref<Component> guard(c);
            safeCall(c, Hook::Awake, [&] { c.awake(); });
            if (!guard) return;
        }
    }
    // Asked after awake(), which may have changed either condition. A disabled component on an
    // active object is thus awoken but not enabled.
    if (c.enabled_ && c.gameObject_->activeInHierarchy_) enableComponent(c);
}

void Scene::enableComponent(Component& c) {
    if (c.live_ || c.destroying_) return;
    // wake() sets awoken_ and comes back here if the component should be enabled, so the mutual
    // call ends after one round.
    if (!c.awoken_) {
        wake(c);
        return;
    }
    c.live_ = true;
    if (c.hooks_ & hookBit(Hook::OnEnable)) {
        Ref<Component> guard(c);
        safeCall(c, Hook::OnEnable, [&] { c.onEnable(); });
        // onEnable() may have disabled the component again; it must then not be queued or listed.
        if (!guard || !c.live_) return;
    }
    // A component that has started before rejoins the frame lists at once; a new one waits for
    // flushStarts(). The pendingStart_ flag keeps enable, disable, enable before a flush down to
    // one queue entry.
    if (c.started_) {
        addToLists(c);
    } else if (!c.pendingStart_) {
        c.pendingStart_ = true;
        pendingStart_.push_back(Ref<Component>(c));
    }
}

void Scene::disableComponent(Component& c) {
    if (!c.live_) return;
    // Cleared before the hook, so a nested disable returns at once and onDisable() runs once per
    // enable.
    c.live_ = false;
    removeFromLists(c);
    if (c.hooks_ & hookBit(Hook::OnDisable)) safeCall(c, Hook::OnDisable, [&] { c.onDisable(); });
}

void Scene::refreshActive(GameObject& go, bool parentActive) {
    // Any hook below may destroy this object (a duplicate manager removes
    // itself while it wakes): the guard is asked before the object is read again.
    Ref<GameObject> guard(go);
    // All four conditions must hold: an object switched on under an inactive parent gives false,
    // and so does one that is being destroyed.
    bool now = parentActive && go.activeSelf_ && go.constructed_ && !go.destroying_;
    // When the state is unchanged the components are left alone, but the children are still
    // visited below.
    if (now != go.activeInHierarchy_) {
        go.activeInHierarchy_ = now;
        // Index loop: a hook may add components to its own object.
        for (size_t i = 0; guard && i < go.components_.size(); ++i) {
            Component& c = *go.components_[i];
            if (now)
                wake(c);
            else
                disableComponent(c);
        }
        if (!guard) return;
        if (!now)
            for (auto& c : go.components_)
                engine_->routines().stopAll(c->id());
    }
    // A snapshot of handles, since hooks may reparent or destroy children while the loop runs.
    std::vector<Ref<GameObject>> children;
    children.reserve(go.transform_->children_.size());
    for (Transform* c : go.transform_->children_)
        children.push_back(Ref<GameObject>(c->gameObject()));
    for (auto& c : children) {
        if (!guard) return;
        // The state is read afresh for each child, because a hook of an earlier child may have
        // switched this object off.
        if (c) refreshActive(*c, go.activeInHierarchy_);
    }
}

// Collects the whole subtree, inactive objects included, before the first hook runs, so hooks can
// rearrange it freely. dispatch() then passes over the inactive ones.
void Scene::notifyParentChanged(Transform& t) {
    std::vector<Ref<GameObject>> subtree;
    detail::walkPreOrder<Component>(t, true, [&](const GameObject& go) {
        subtree.push_back(Ref<GameObject>(const_cast<GameObject&>(go)));
        return false;
    });
    for (auto& r : subtree)
        if (r) dispatch(*r, Hook::ParentChanged, [](Component& c) { c.onTransformParentChanged(); });
}

void Scene::notifyChildrenChanged(Transform& t) {
    dispatch(t.gameObject(), Hook::ChildrenChanged, [](Component& c) { c.onTransformChildrenChanged(); });
}

void Scene::addRoot(Transform* t, int index) {
    // A negative or too large index appends: with 3 roots, both -1 and 5 become 3.
    if (index < 0 || index > int(roots_.size())) index = int(roots_.size());
    roots_.insert(roots_.begin() + index, t);
}

void Scene::removeRoot(Transform* t) {
    auto it = std::find(roots_.begin(), roots_.end(), t);
    if (it != roots_.end()) roots_.erase(it);
}

void Scene::flushStarts() {
    if (pendingStart_.empty()) return;
    std::vector<Ref<Component>> batch;
    // Components enabled by a start hook go into the emptied queue and wait for the next flush.
    batch.swap(pendingStart_);
    for (auto& r : batch) {
        Component* c = r.get();
        if (!c) continue;
        // Cleared even when the start is skipped, so a component disabled before its start can be
        // queued again when it is next enabled.
        c->pendingStart_ = false;
        if (!c->live_ || c->started_) continue;
        c->started_ = true;
        if (c->hooks_ & hookBit(Hook::Start)) {
            safeCall(*c, Hook::Start, [&] { c->start(); });
            if (!r) continue;
        }
        // start() may have disabled the component. If it threw, safeCall() has dealt with the
        // exception and the component still joins the lists.
        if (c->live_) addToLists(*c);
    }
}

void Scene::runFixedUpdate() {
    // safeCall() wraps each component separately, so an exception from one does not keep the rest
    // from running. The other run methods work the same way.
    fixedList_.forEach([this](Component& c) { safeCall(c, Hook::FixedUpdate, [&] { c.fixedUpdate(); }); });
}

void Scene::runUpdate() {
    updateList_.forEach([this](Component& c) { safeCall(c, Hook::Update, [&] { c.update(); }); });
}

void Scene::runAnimationUpdate() {
    animationList_.forEach(
        [this](Component& c) { safeCall(c, Hook::AnimationUpdate, [&] { c.animationUpdate(); }); });
}

void Scene::runLateUpdate() {
    lateList_.forEach([this](Component& c) { safeCall(c, Hook::LateUpdate, [&] { c.lateUpdate(); }); });
}

void Scene::destroy(GameObject& object, float delay) {
    // Stores the id, not a pointer, so the object may go away before its deadline. A negative
    // delay counts as 0; at time 10 a delay of 2.5 gives the deadline 12.5.
    pendingDestroy_.push_back({object.id(), engine_->time().time + double(std::max(0.0f, delay))});
}

void Scene::destroy(Component& component, float delay) {
    pendingDestroy_.push_back({component.id(), engine_->time().time + double(std::max(0.0f, delay))});
}

void Scene::destroy(std::shared_ptr<Asset> asset, float delay) {
    if (!asset) return;
    // The queue shares ownership, which keeps the asset alive until its deadline.
    pendingAssetDestroy_.push_back({std::move(asset), engine_->time().time + double(std::max(0.0f, delay))});
}

void Scene::shiftScaledClock(double seconds) {
    // Deadlines are absolute and must move with the clock: at time 10 a deadline of 12.5 has 2.5
    // left, and after setting the clock back by 10 it is 2.5 at time 0.
    for (auto& p : pendingDestroy_)
        p.time -= seconds;
    for (auto& p : pendingAssetDestroy_)
        p.time -= seconds;
}

void Scene::processDestroyQueue() {
    double now = engine_->time().time;
    if (!pendingAssetDestroy_.empty()) {
        // Entries still waiting move to the front and due ones to the back, both in request order.
        // The 1e-6 tolerance lets a deadline of 2.0000005 count as due at time 2.
        auto keep =
            std::stable_partition(pendingAssetDestroy_.begin(), pendingAssetDestroy_.end(),
                                  [now](const PendingAssetDestroy& p) { return p.time > now + 1e-6; });
        std::vector<PendingAssetDestroy> due(std::make_move_iterator(keep),
                                             std::make_move_iterator(pendingAssetDestroy_.end()));
        pendingAssetDestroy_.erase(keep, pendingAssetDestroy_.end());
        for (auto& p : due)
            p.asset->destroy();
    }
    if (pendingDestroy_.empty()) return;
    std::vector<PendingDestroy> due;
    auto keep = std::stable_partition(pendingDestroy_.begin(), pendingDestroy_.end(),
                                      [now](const PendingDestroy& p) { return p.time > now + 1e-6; });
    due.assign(keep, pendingDestroy_.end());
    // The due entries leave the queue before any hook runs, so a hook may queue more destruction
    // without disturbing this loop; those requests wait for the next pass.
    pendingDestroy_.erase(keep, pendingDestroy_.end());
    for (auto& p : due) {
        Object* o = ObjectTable::resolve(p.id);
        // An object requested twice, or destroyed along with its parent, no longer resolves and is
        // passed over.
        if (!o) continue;
        if (auto* go = dynamic_cast<GameObject*>(o))
            destroyImmediate(*go);
        else if (auto* c = dynamic_cast<Component*>(o))
            destroyImmediate(*c);
    }
}

void Scene::destroySubtree(GameObject& go) {
    // Disable and destroy hooks of the whole subtree while it is still intact.
    // The hooks may add or destroy components of this object, or destroy an
    // ancestor (which frees this object): the components are walked through
    // handles, and the walk ends when the object itself is gone.
    Ref<GameObject> guard(go);
    // Set before the hooks: a nested destroyImmediate() on this object returns at once, and
    // refreshActive() can no longer activate it.
    go.destroying_ = true;
    std::vector<Ref<Component>> components;
    components.reserve(go.components_.size());
    for (auto& c : go.components_)
        components.push_back(Ref<Component>(*c));
    // Every component is disabled before the first onDestroy() runs.
    for (auto& r : components) {
        if (!guard) return;
        if (Component* c = r.get()) disableComponent(*c);
    }
    for (auto& r : components)
        if (r) engine_->routines().stopAll(r.id());
    for (auto& r : components) {
        if (!guard) return;
        Component* c = r.get();
        if (!c || c->destroying_) continue;
        c->destroying_ = true;
        // A component that never woke gets no onDestroy().
        if (c->awoken_ && (c->hooks_ & hookBit(Hook::OnDestroy)))
            safeCall(*c, Hook::OnDestroy, [&] { c->onDestroy(); });
    }
    if (!guard) return;
    go.activeInHierarchy_ = false;
    std::vector<Ref<GameObject>> children;
    for (Transform* t : go.transform_->children_)
        children.push_back(Ref<GameObject>(t->gameObject()));
    // Hooks run from parent to child, while release() later frees from child to parent.
    for (auto& c : children) {
        if (!guard) return;
        if (c && !c->destroying_) destroySubtree(*c);
    }
}

void Scene::release(GameObject& go) {
    // Children first; each leaves its parent's list before it goes.
    while (!go.transform_->children_.empty())
        release(go.transform_->children_.back()->gameObject());
    Transform* t = go.transform_;
    if (t->parent_) {
        auto& list = t->parent_->children_;
        list.erase(std::find(list.begin(), list.end(), t));
    } else {
        removeRoot(t);
    }
    size_t slot = go.ownerSlot_;
    // Ownership moves to a local first, so the object is freed at the end, once the hierarchy and
    // objects_ no longer mention it.
    std::unique_ptr<GameObject> owned = std::move(objects_[slot]);
    // The last object fills the gap instead of shifting the rest: removing slot 1 of 4 moves the
    // object in slot 3 to slot 1 and updates its ownerSlot_. The order of objects_ therefore means
    // nothing.
    if (slot + 1 != objects_.size()) {
        objects_[slot] = std::move(objects_.back());
        objects_[slot]->ownerSlot_ = slot;
    }
    objects_.pop_back();
    owned.reset();
}

void Scene::destroyImmediate(GameObject& object) {
    if (object.destroying_) return;
    Ref<GameObject> guard(object);
    Transform* parent = object.transform_->parent_;
    // Taken now because the object is gone by the time the parent is notified, and a hook may have
    // destroyed the parent too.
    Ref<GameObject> parentRef = parent ? Ref<GameObject>(parent->gameObject()) : Ref<GameObject>();
    destroySubtree(object);
    // A hook destroyed an ancestor, which has already released this object.
    if (!guard) return;
    release(object);
    if (parentRef && !parentRef->destroying_) notifyChildrenChanged(parentRef->transform());
}

void Scene::destroyImmediate(Component& component) {
    if (dynamic_cast<Transform*>(&component)) {
        reportMisuse(
            cat("Cannot destroy the Transform of '", component.gameObject().name(), "'; destroy the object"));
        return;
    }
    if (component.destroying_) return;
    GameObject& go = component.gameObject();
    Ref<Component> guard(component);
    disableComponent(component);
    if (!guard) return; // its disable hook destroyed the object
    engine_->routines().stopAll(component.id());
    component.destroying_ = true;
    if (component.awoken_ && (component.hooks_ & hookBit(Hook::OnDestroy)))
        safeCall(component, Hook::OnDestroy, [&] { component.onDestroy(); });
    if (!guard) return;
    auto& list = go.components_;
    // Searched for only now, since the hooks above may have added or removed components and
    // shifted positions.
    auto it = std::find_if(list.begin(), list.end(), [&](auto& p) { return p.get() == &component; });
    if (it != list.end()) list.erase(it);
    ++GameObject::componentChanges_;
}

void Scene::dontDestroyOnLoad(GameObject& object) {
    Transform& root = object.transform_->root();
    if (&root != object.transform_)
        logWarning(cat("Only a root object survives scene loads; keeping the root of '", object.name(), "'"));
    // The mark goes on the root because destroyNonPersistent() looks at roots only; the whole tree
    // under it survives.
    root.gameObject().persistent_ = true;
}

void Scene::destroyNonPersistent() {
    // Gathered first, as each destruction changes roots_ and may take other roots with it through
    // hooks.
    std::vector<Ref<GameObject>> doomed;
    for (Transform* r : roots_)
        if (!r->gameObject().persistent_) doomed.push_back(Ref<GameObject>(r->gameObject()));
    for (auto& r : doomed)
        if (r) destroyImmediate(*r);
    // Drops requests whose target is gone; delayed destruction of surviving objects stays queued.
    pendingDestroy_.erase(std::remove_if(pendingDestroy_.begin(), pendingDestroy_.end(),
                                         [](const PendingDestroy& p) { return !ObjectTable::resolve(p.id); }),
                          pendingDestroy_.end());
}

static GameObject* findByName(const std::vector<Transform*>& list, std::string_view name,
                              bool includeInactive) {
    for (Transform* t : list) {
        const GameObject& go = t->gameObject();
        // Skips the whole subtree, as nothing below an inactive object is active.
        if (!includeInactive && !go.activeInHierarchy()) continue;
        if (go.name() == name) return const_cast<GameObject*>(&go);
        if (GameObject* found = findByName(t->children(), name, includeInactive)) return found;
    }
    return nullptr;
}

GameObject* Scene::find(std::string_view path, bool includeInactive) const {
    // A plain name is searched for at every depth, whereas "/Door" matches roots only.
    if (path.find('/') == std::string_view::npos) return findByName(roots_, path, includeInactive);
    if (!path.empty() && path.front() == '/') path.remove_prefix(1);
    size_t slash = path.find('/');
    std::string_view first = path.substr(0, slash);
    // For "/World/Door" each root named "World" is asked for "Door", so a second root of that name
    // is tried when the first has no usable match.
    for (Transform* r : roots_) {
        if (r->gameObject().name() != first) continue;
        Transform* t = slash == std::string_view::npos ? r : r->find(path.substr(slash + 1));
        if (t && (includeInactive || t->gameObject().activeInHierarchy())) return &t->gameObject();
    }
    return nullptr;
}

GameObject* Scene::findWithTag(std::string_view tag) const {
    GameObject* found = nullptr;
    for (Transform* r : roots_) {
        if (found) break;
        detail::walkPreOrder<Component>(*r, false, [&](const GameObject& go) {
            if (go.compareTag(tag)) found = const_cast<GameObject*>(&go);
            // Returning true ends the walk at the first match; the check at the top of the loop
            // then skips the remaining roots.
            return found != nullptr;
        });
    }
    return found;
}

std::vector<GameObject*> Scene::findGameObjectsWithTag(std::string_view tag) const {
    std::vector<GameObject*> out;
    forEachObject(
        [&](GameObject& go) {
            if (go.compareTag(tag)) out.push_back(&go);
        },
        false);
    return out;
}

} // namespace peel
