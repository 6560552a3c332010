#pragma once
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/transform.h"

namespace peel {

class Scene;

// A scene object: name, tag, layer, its own active flag, one Transform and
// its components in order. Made through Scene::createObject.
class GameObject final : public Object {
public:
    GameObject(Scene& scene, std::string name);
    ~GameObject() override;

    const std::string& name() const { return name_; }
    void setName(std::string name) { name_ = std::move(name); }
    const std::string& tag() const { return tag_; }
    void setTag(std::string tag) { tag_ = std::move(tag); }
    bool compareTag(std::string_view tag) const { return tag_ == tag; }
    int layer() const { return layer_; }
    void setLayer(int layer) { layer_ = layer; }

    bool activeSelf() const { return activeSelf_; }
    bool activeInHierarchy() const { return activeInHierarchy_; }
    void setActive(bool active);

    Transform& transform() const { return *transform_; }
    Scene& scene() const { return *scene_; }

    // Components. Both ways find the type's hooks; there is no way to hand
    // in a component made elsewhere, whose hooks nobody would have looked up.
    template <class T> T& addComponent() { return static_cast<T&>(attach(makeComponent<T>())); }
    Component& addComponent(const TypeInfo& type);

    const std::vector<std::unique_ptr<Component>>& components() const { return components_; }
    // Bumps whenever a component joins or leaves any object: while it stands
    // still, what was read from components() still holds.
    static uint64_t componentChanges() { return componentChanges_; }
    template <class T> T* getComponent() const {
        for (auto& c : components_)
            if (auto* t = dynamic_cast<T*>(c.get()); t && !c->destroying_) return t;
        return nullptr;
    }
    template <class T> std::vector<T*> getComponents() const {
        std::vector<T*> out;
        for (auto& c : components_)
            if (auto* t = dynamic_cast<T*>(c.get()); t && !c->destroying_) out.push_back(t);
        return out;
    }
    // By registered type name (a derived type answers for its base).
    Component* getComponent(std::string_view typeName) const;
    Component* getComponent(const TypeInfo& type) const;

    // On this object, then its parents, nearest first.
    template <class T> T* getComponentInParent(bool includeInactive = false) const;
    // On this object and its descendants, pre-order (parent before children).
    template <class T> T* getComponentInChildren(bool includeInactive = false) const;
    template <class T> std::vector<T*> getComponentsInChildren(bool includeInactive = false) const;
    template <class T> std::vector<T*> getComponentsInParent(bool includeInactive = false) const;

    // Survives scene loads (only a root object can).
    bool persistent() const { return persistent_; }

private:
    friend class Scene;
    friend class Component;
    friend class Transform;

    Component& attach(std::unique_ptr<Component> component);

    Scene* scene_;
    std::string name_;
    std::string tag_ = "Untagged";
    int layer_ = 0;
    bool activeSelf_ = true;
    bool activeInHierarchy_ = false;
    bool persistent_ = false;
    bool destroying_ = false;
    bool constructed_ = false; // false while a loader or clone is still filling it in
    size_t ownerSlot_ = 0;
    Transform* transform_ = nullptr;
    std::vector<std::unique_ptr<Component>> components_;
    static inline uint64_t componentChanges_ = 0;
};

template <class T> T* GameObject::getComponentInParent(bool includeInactive) const {
    for (const Transform* t = transform_; t; t = t->parent()) {
        const GameObject& go = t->gameObject();
        if (!includeInactive && !go.activeInHierarchy()) continue;
        if (T* c = go.getComponent<T>()) return c;
    }
    return nullptr;
}

template <class T> std::vector<T*> GameObject::getComponentsInParent(bool includeInactive) const {
    std::vector<T*> out;
    for (const Transform* t = transform_; t; t = t->parent()) {
        const GameObject& go = t->gameObject();
        if (!includeInactive && !go.activeInHierarchy()) continue;
        for (T* c : go.getComponents<T>())
            out.push_back(c);
    }
    return out;
}

namespace detail {
template <class T, class F> bool walkPreOrder(const Transform& t, bool includeInactive, F&& f) {
    const GameObject& go = t.gameObject();
    if (!includeInactive && !go.activeInHierarchy()) return false;
    if (f(go)) return true;
    for (Transform* c : t.children())
        if (walkPreOrder<T>(*c, includeInactive, f)) return true;
    return false;
}
} // namespace detail

template <class T> T* GameObject::getComponentInChildren(bool includeInactive) const {
    T* found = nullptr;
    detail::walkPreOrder<T>(*transform_, includeInactive, [&](const GameObject& go) {
        found = go.getComponent<T>();
        return found != nullptr;
    });
    return found;
}

template <class T> std::vector<T*> GameObject::getComponentsInChildren(bool includeInactive) const {
    std::vector<T*> out;
    detail::walkPreOrder<T>(*transform_, includeInactive, [&](const GameObject& go) {
        for (T* c : go.getComponents<T>())
            out.push_back(c);
        return false;
    });
    return out;
}

} // namespace peel
