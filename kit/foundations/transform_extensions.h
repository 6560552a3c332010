#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/game_object.h"

namespace peel {

// Stateless operations over the transform hierarchy.
struct TransformExtensions {
    // "/"-separated child names, ".." for the parent; a leading "/" looks the
    // rest up scene-wide. Nothing as soon as a step finds nothing.
    static Transform* FindByPath(Transform& t, std::string_view path);
    // First child of t's parent, in child order, that carries one of the tags.
    static Transform* FindBrotherWithTag(Transform& t, const std::vector<std::string>& tags);
    // First direct child, in child order, that carries one of the tags.
    static Transform* FindChildWithTag(Transform& t, const std::vector<std::string>& tags);
    static int GetDepth(const Transform* t);
    // The topmost ancestor; nothing for a root.
    static Transform* FindRootParent(Transform& t);
    template <class T> static T* GetComponentInChildrenNoRecursion(Transform& t) {
        for (Transform* c : t.children())
            if (T* found = c->gameObject().getComponent<T>()) return found;
        return nullptr;
    }
    // Closes the fraction Force (clamped to 0..1) of the gap to Target.
    static void FollowToTarget(Transform& t, Transform& Target, float Force, bool WorldSpace);
};

} // namespace peel
