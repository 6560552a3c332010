#pragma once
#include <span>
#include <string_view>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/math.h"

namespace peel {

enum class Space { World, Self };

// Position, rotation and scale of a scene object, local to its parent, with
// the world values derived and cached. Every object has exactly one.
class Transform final : public Component {
public:
    // Local values.
    const Vec3& localPosition() const { return localPosition_; }
    const Quat& localRotation() const { return localRotation_; }
    const Vec3& localScale() const { return localScale_; }
    void setLocalPosition(const Vec3& p);
    void setLocalRotation(const Quat& q);
    void setLocalScale(const Vec3& s);
    // Both at once: the subtree is marked changed once, not twice.
    void setLocalPositionAndRotation(const Vec3& p, const Quat& q);
    // Many local poses written together, each as setLocalPositionAndRotation
    // writes it, with the same outcome as writing them one after the other;
    // but a transform whose parent is written too is marked changed with its
    // parent's subtree, not again on its own (a skeleton posed bone by bone
    // would mark each bone's subtree once per ancestor).
    struct LocalPose {
        Transform* transform;
        Vec3 position;
        Quat rotation;
    };
    static void setLocalPoses(std::span<const LocalPose> poses);
    Vec3 localEulerAngles() const { return math::eulerAngles(localRotation_); }
    void setLocalEulerAngles(const Vec3& degrees) { setLocalRotation(math::euler(degrees)); }

    // World values.
    Vec3 position() const;
    Quat rotation() const;
    Vec3 lossyScale() const;
    void setPosition(const Vec3& p);
    void setRotation(const Quat& q);
    void setPositionAndRotation(const Vec3& p, const Quat& q);
    Vec3 eulerAngles() const { return math::eulerAngles(rotation()); }
    void setEulerAngles(const Vec3& degrees) { setRotation(math::euler(degrees)); }

    Vec3 forward() const { return rotation() * math::Forward; }
    Vec3 right() const { return rotation() * math::Right; }
    Vec3 up() const { return rotation() * math::Up; }
    // Each turns the object so that the axis points along the vector: forward
    // keeps the world up, up and right take the shortest turn from the
    // unrotated axis.
    void setForward(const Vec3& f) { setRotation(math::lookRotation(f)); }
    void setUp(const Vec3& u) { setRotation(math::fromToRotation(math::Up, u)); }
    void setRight(const Vec3& r) { setRotation(math::fromToRotation(math::Right, r)); }

    const Mat4& localToWorldMatrix() const;
    Mat4 worldToLocalMatrix() const;
    Vec3 transformPoint(const Vec3& p) const;
    Vec3 inverseTransformPoint(const Vec3& p) const;
    Vec3 transformDirection(const Vec3& d) const;
    Vec3 inverseTransformDirection(const Vec3& d) const;
    Vec3 transformVector(const Vec3& v) const;
    Vec3 inverseTransformVector(const Vec3& v) const;

    void translate(const Vec3& delta, Space space = Space::Self);
    void rotate(const Vec3& eulerDegrees, Space space = Space::Self);
    void rotateAround(const Vec3& point, const Vec3& axis, float degrees);
    void lookAt(const Vec3& worldPoint, const Vec3& worldUp = math::Up);

    // Hierarchy.
    Transform* parent() const { return parent_; }
    // Re-parents; with worldPositionStays the world pose is kept.
    void setParent(Transform* parent, bool worldPositionStays = true);
    int childCount() const { return int(children_.size()); }
    Transform* child(int index) const;
    const std::vector<Transform*>& children() const { return children_; }
    // Direct child by name; the first match in child order.
    Transform* findChild(std::string_view name) const;
    // Descendant by a "/"-separated path of child names.
    Transform* find(std::string_view path) const;
    int siblingIndex() const;
    void setSiblingIndex(int index);
    void setAsFirstSibling() { setSiblingIndex(0); }
    void setAsLastSibling();
    Transform& root();
    bool isChildOf(const Transform& ancestor) const;
    void detachChildren();

    // Bumps on every change of the world pose, including a parent's.
    uint64_t version() const { return version_; }
    // Bumps on every change of any transform (physics queries sync only after one).
    static uint64_t changeCount() { return changeCount_; }

private:
    friend class Scene;
    friend class GameObject;
    void markDirty();
    void updateWorld() const;
    void attach(Transform* parent, int index);

    Vec3 localPosition_{0};
    Quat localRotation_{1, 0, 0, 0};
    Vec3 localScale_{1};
    Transform* parent_ = nullptr;
    std::vector<Transform*> children_;

    mutable Mat4 world_{1};
    mutable Quat worldRotation_{1, 0, 0, 0};
    mutable bool dirty_ = true;
    bool inPoseBatch_ = false; // within setLocalPoses only
    uint64_t version_ = 1;
    static inline uint64_t changeCount_ = 0;
};

} // namespace peel
