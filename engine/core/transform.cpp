/*
 * Keeps a tree of local poses and works out world matrices and rotations only when they are read.
 * Local setters store the new value and call markDirty, which flags the whole subtree; the next
 * read goes through updateWorld, which first brings the parent up to date. World setters convert
 * into the parent's space and end in the local ones. A transform's place in the tree is held
 * twice, in parent_ and in the parent's children_ or the scene's root list, and setParent updates
 * both before it runs the scene's hooks.
 */
#include "engine/core/transform.h"

#include <algorithm>
#include <glm/gtc/matrix_inverse.hpp>

#include "engine/core/game_object.h"
#include "engine/core/scene.h"

namespace peel {

// Does not stop at a child that is already dirty: version_ has to rise on every change, not just
// on the first since the last read.
void Transform::markDirty() {
    ++changeCount_;
    dirty_ = true;
    ++version_;
    for (Transform* c : children_)
        c->markDirty();
}

void Transform::updateWorld() const {
    // The flag alone vouches for the cache, since a change to any ancestor sets it here through
    // markDirty.
    if (!dirty_) return;
    Mat4 local = math::trs(localPosition_, localRotation_, localScale_);
    if (parent_) {
        world_ = parent_->localToWorldMatrix() * local;
        // Rotation is combined apart from the matrix, which may hold uneven scale. Normalizing
        // keeps rounding errors from growing down a long chain.
        worldRotation_ = glm::normalize(parent_->rotation() * localRotation_);
    } else {
        world_ = local;
        worldRotation_ = localRotation_;
    }
    dirty_ = false;
}

void Transform::setLocalPosition(const Vec3& p) {
    localPosition_ = p;
    markDirty();
}

void Transform::setLocalRotation(const Quat& q) {
    localRotation_ = glm::normalize(q);
    markDirty();
}

void Transform::setLocalPositionAndRotation(const Vec3& p, const Quat& q) {
    localPosition_ = p;
    localRotation_ = glm::normalize(q);
    markDirty();
}

void Transform::setLocalPoses(std::span<const LocalPose> poses) {
    for (const LocalPose& p : poses) {
        Transform& t = *p.transform;
        t.localPosition_ = p.position;
        t.localRotation_ = glm::normalize(p.rotation);
        // Every flag is set before the next loop tests it, so the order of the poses does not
        // matter.
        t.inPoseBatch_ = true;
    }
    // The topmost written transform of each chain marks the subtree under
    // it, and so every written transform below it.
    for (const LocalPose& p : poses) {
        Transform& t = *p.transform;
        // With hip, knee and foot written, only hip marks. With just hip and foot written, foot
        // marks itself too, as only the direct parent is tested.
        if (!(t.parent_ && t.parent_->inPoseBatch_)) t.markDirty();
    }
    // A flag left set would make a later batch skip marking this transform's children.
    for (const LocalPose& p : poses)
        p.transform->inPoseBatch_ = false;
}

void Transform::setLocalScale(const Vec3& s) {
    localScale_ = s;
    markDirty();
}

const Mat4& Transform::localToWorldMatrix() const {
    updateWorld();
    return world_;
}

// Inverted anew on each call. A zero scale on the way up to the root leaves the matrix without an
// inverse.
Mat4 Transform::worldToLocalMatrix() const {
    return glm::inverse(localToWorldMatrix());
}

Vec3 Transform::position() const {
    return Vec3(localToWorldMatrix()[3]);
}

Quat Transform::rotation() const {
    updateWorld();
    return worldRotation_;
}

// Multiplies scales axis by axis and ignores rotation. Under a parent scaled (2, 1, 1), an
// unscaled child turned 90 degrees about z reports (2, 1, 1), though its own y axis is the one
// stretched.
Vec3 Transform::lossyScale() const {
    if (!parent_) return localScale_;
    return parent_->lossyScale() * localScale_;
}

void Transform::setPosition(const Vec3& p) {
    if (parent_)
        setLocalPosition(parent_->inverseTransformPoint(p));
    else
        setLocalPosition(p);
}

void Transform::setRotation(const Quat& q) {
    if (parent_)
        setLocalRotation(glm::inverse(parent_->rotation()) * q);
    else
        setLocalRotation(q);
}

void Transform::setPositionAndRotation(const Vec3& p, const Quat& q) {
    // The same local values setPosition and setRotation work out (neither
    // reads this transform's own pose), written with one change.
    if (parent_)
        setLocalPositionAndRotation(parent_->inverseTransformPoint(p), glm::inverse(parent_->rotation()) * q);
    else
        setLocalPositionAndRotation(p, q);
}

Vec3 Transform::transformPoint(const Vec3& p) const {
    return Vec3(localToWorldMatrix() * Vec4(p, 1));
}
Vec3 Transform::inverseTransformPoint(const Vec3& p) const {
    return Vec3(worldToLocalMatrix() * Vec4(p, 1));
}
Vec3 Transform::transformDirection(const Vec3& d) const {
    return rotation() * d;
}
Vec3 Transform::inverseTransformDirection(const Vec3& d) const {
    return glm::inverse(rotation()) * d;
}
// The 0 in w drops the translation but keeps scale, whereas transformDirection only rotates and so
// keeps the length.
Vec3 Transform::transformVector(const Vec3& v) const {
    return Vec3(localToWorldMatrix() * Vec4(v, 0));
}
Vec3 Transform::inverseTransformVector(const Vec3& v) const {
    return Vec3(worldToLocalMatrix() * Vec4(v, 0));
}

// In Self space the delta is turned but not scaled: a delta of length 1 moves one world unit even
// in an object scaled by 5.
void Transform::translate(const Vec3& delta, Space space) {
    if (space == Space::World)
        setPosition(position() + delta);
    else
        setPosition(position() + transformDirection(delta));
}

void Transform::rotate(const Vec3& eulerDegrees, Space space) {
    Quat r = math::euler(eulerDegrees);
    if (space == Space::Self)
        setLocalRotation(localRotation_ * r);
    else
        setRotation(r * rotation());
}

void Transform::rotateAround(const Vec3& point, const Vec3& axis, float degrees) {
    Quat r = math::angleAxis(degrees, axis);
    setPosition(point + r * (position() - point));
    setRotation(r * rotation());
}

void Transform::lookAt(const Vec3& worldPoint, const Vec3& worldUp) {
    Vec3 d = worldPoint - position();
    if (glm::length(d) < 1e-9f) return;
    setRotation(math::lookRotation(d, worldUp));
}

Transform* Transform::child(int index) const {
    if (index < 0 || index >= int(children_.size())) return nullptr;
    return children_[size_t(index)];
}

Transform* Transform::findChild(std::string_view name) const {
    for (Transform* c : children_)
        if (c->gameObject().name() == name) return c;
    return nullptr;
}

// "Arm/Hand" looks up "Arm", moves start to 4, then looks up "Hand" and stops for want of a slash.
// A missing segment makes current null, which ends the loop and is the result.
Transform* Transform::find(std::string_view path) const {
    const Transform* current = this;
    size_t start = 0;
    while (current) {
        size_t slash = path.find('/', start);
        std::string_view segment =
            path.substr(start, slash == std::string_view::npos ? path.npos : slash - start);
        current = current->findChild(segment);
        if (slash == std::string_view::npos) break;
        start = slash + 1;
    }
    return const_cast<Transform*>(current);
}

int Transform::siblingIndex() const {
    const auto& list = parent_ ? parent_->children_ : gameObject().scene().roots();
    auto it = std::find(list.begin(), list.end(), this);
    return it == list.end() ? 0 : int(it - list.begin());
}

void Transform::setSiblingIndex(int index) {
    auto& list = parent_ ? parent_->children_ : gameObject().scene().roots_;
    auto it = std::find(list.begin(), list.end(), this);
    if (it == list.end()) return;
    list.erase(it);
    // The index counts positions after the removal: in A, B, C, moving A to 1 gives B, A, C.
    index = std::clamp(index, 0, int(list.size()));
    list.insert(list.begin() + index, this);
    if (parent_) gameObject().scene().notifyChildrenChanged(*parent_);
}

void Transform::setAsLastSibling() {
    setSiblingIndex(1 << 30);
}

Transform& Transform::root() {
    Transform* t = this;
    while (t->parent_)
        t = t->parent_;
    return *t;
}

bool Transform::isChildOf(const Transform& ancestor) const {
    for (const Transform* t = this; t; t = t->parent_)
        if (t == &ancestor) return true;
    return false;
}

void Transform::detachChildren() {
    while (!children_.empty())
        children_.back()->setParent(nullptr, true);
}

void Transform::attach(Transform* parent, int index) {
    Scene& scene = gameObject().scene();
    if (parent) {
        auto& list = parent->children_;
        if (index < 0 || index > int(list.size())) index = int(list.size());
        list.insert(list.begin() + index, this);
    } else {
        scene.addRoot(this, index);
    }
    parent_ = parent;
}

void Transform::setParent(Transform* parent, bool worldPositionStays) {
    if (parent == parent_) return;
    // A loop in the tree would keep markDirty and root from ever ending. isChildOf counts a
    // transform as its own child, so this refuses self-parenting too.
    if (parent && parent->isChildOf(*this)) {
        logError(cat("Cannot make '", parent->gameObject().name(), "' the parent of its own ancestor '",
                     gameObject().name(), "'"));
        return;
    }
    Scene& scene = gameObject().scene();
    // Read before unlinking, because the world values are worked out through parent_.
    Vec3 p = position();
    Quat r = rotation();
    Vec3 s = lossyScale();
    Transform* old = parent_;
    if (old) {
        auto& list = old->children_;
        list.erase(std::find(list.begin(), list.end(), this));
    } else {
        scene.removeRoot(this);
    }
    if (gameObject().persistent_ && parent) gameObject().persistent_ = false;
    attach(parent, -1);
    if (worldPositionStays) {
        Vec3 ps = parent ? parent->lossyScale() : Vec3(1);
        // A world scale of 6 under a parent scale of 2 becomes 3 locally. Where the parent's scale
        // is 0, the world scale is stored undivided.
        localScale_ =
            Vec3(ps.x != 0 ? s.x / ps.x : s.x, ps.y != 0 ? s.y / ps.y : s.y, ps.z != 0 ? s.z / ps.z : s.z);
        markDirty();
        setRotation(r);
        setPosition(p);
    } else {
        markDirty();
    }
    // The enable, disable and children hooks below may destroy any of the
    // three objects; each is asked for through a handle before it is used.
    Ref<GameObject> self(gameObject());
    Ref<GameObject> oldParent = old ? Ref<GameObject>(old->gameObject()) : Ref<GameObject>();
    Ref<GameObject> newParent = parent ? Ref<GameObject>(parent->gameObject()) : Ref<GameObject>();
    scene.refreshActive(gameObject(), parent ? parent->gameObject().activeInHierarchy() : true);
    if (GameObject* g = oldParent.get()) scene.notifyChildrenChanged(g->transform());
    if (GameObject* g = newParent.get()) scene.notifyChildrenChanged(g->transform());
    if (self) scene.notifyParentChanged(*this);
}

} // namespace peel
