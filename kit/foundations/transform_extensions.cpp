/*
 * Finds transforms by path, tag or place in the hierarchy, and eases one transform towards
 * another. A search that matches nothing gives null, so callers must check the result. Nothing is
 * kept between calls, and FollowToTarget is the one function here that changes a transform.
 */
#include "kit/foundations/transform_extensions.h"

#include <algorithm>

#include "engine/core/scene.h"

namespace peel {

Transform* TransformExtensions::FindByPath(Transform& t, std::string_view path) {
    if (!path.empty() && path.front() == '/') {
        GameObject* found = t.gameObject().scene().find(path.substr(1));
        return found ? &found->transform() : nullptr;
    }
    Transform* current = &t;
    size_t start = 0;
    // For "../Gun/Tip" the passes take "..", "Gun" and "Tip"; the last has no slash after it, so
    // its transform is returned.
    while (true) {
        size_t slash = path.find('/', start);
        std::string_view segment =
            path.substr(start, slash == std::string_view::npos ? std::string_view::npos : slash - start);
        current = segment == ".." ? current->parent() : current->findChild(segment);
        if (!current) return nullptr;
        if (slash == std::string_view::npos) return current;
        start = slash + 1;
    }
}

namespace {
bool carriesAny(const Transform& t, const std::vector<std::string>& tags) {
    // An empty tag list matches nothing.
    return std::any_of(tags.begin(), tags.end(),
                       [&](const std::string& tag) { return t.gameObject().compareTag(tag); });
}
} // namespace

// The search includes t itself, which is returned if it is the first match. A root has no parent
// and gets null.
Transform* TransformExtensions::FindBrotherWithTag(Transform& t, const std::vector<std::string>& tags) {
    Transform* parent = t.parent();
    return parent ? FindChildWithTag(*parent, tags) : nullptr;
}

Transform* TransformExtensions::FindChildWithTag(Transform& t, const std::vector<std::string>& tags) {
    for (Transform* c : t.children())
        if (carriesAny(*c, tags)) return c;
    return nullptr;
}

// Counts the ancestors: 0 for a root and also for null, 2 for a grandchild of a root.
int TransformExtensions::GetDepth(const Transform* t) {
    int depth = 0;
    for (; t && t->parent(); t = t->parent())
        ++depth;
    return depth;
}

Transform* TransformExtensions::FindRootParent(Transform& t) {
    if (!t.parent()) return nullptr;
    return &t.root();
}

void TransformExtensions::FollowToTarget(Transform& t, Transform& Target, float Force, bool WorldSpace) {
    // Force is the share closed per call: with a still target, two calls at 0.5 leave a quarter of
    // the distance.
    float a = std::clamp(Force, 0.0f, 1.0f);
    if (WorldSpace) {
        t.setPosition(math::lerp(t.position(), Target.position(), a));
        t.setRotation(math::slerp(t.rotation(), Target.rotation(), a));
    } else {
        t.setLocalPosition(math::lerp(t.localPosition(), Target.localPosition(), a));
        t.setLocalRotation(math::slerp(t.localRotation(), Target.localRotation(), a));
    }
}

} // namespace peel
