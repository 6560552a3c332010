/*
 * Keeps an object's components in joining order, with the Transform made by the constructor always
 * first. Later ones pass through attach, which takes ownership and has the scene wake them if the
 * object is active. Lookups return the first match in that order.
 */
#include "engine/core/game_object.h"

#include "engine/core/misuse.h"
#include "engine/core/scene.h"
#include "engine/reflect/type_registry.h"

namespace peel {

GameObject::GameObject(Scene& scene, std::string name) : scene_(&scene), name_(std::move(name)) {
    // Stored directly, because attach refuses every Transform.
    auto t = makeComponent<Transform>();
    t->gameObject_ = this;
    transform_ = t.get();
    components_.push_back(std::move(t));
}

GameObject::~GameObject() {
    // Components go in reverse order so that the transform is last.
    ++componentChanges_;
    while (!components_.empty())
        components_.pop_back();
    ObjectTable::setDepartedName(id(), name_);
}

void GameObject::setActive(bool active) {
    if (activeSelf_ == active) return;
    activeSelf_ = active;
    Transform* p = transform_->parent();
    // A root has no parent to hold it inactive, so it passes true.
    scene_->refreshActive(*this, p ? p->gameObject().activeInHierarchy() : true);
}

Component& GameObject::attach(std::unique_ptr<Component> component) {
    if (dynamic_cast<Transform*>(component.get()))
        reportMisuseAndThrow(
            cat("Transform '", name_, "': added as a component, but every object has its own"));
    // Taken before the move empties the pointer; the component itself stays put when the vector
    // grows.
    Component& c = *component;
    c.gameObject_ = this;
    components_.push_back(std::move(component));
    // Counted before wake, so code run by it already sees the change.
    ++componentChanges_;
    // An object being destroyed wakes nothing new: its destroy hooks have run.
    if (activeInHierarchy_ && !destroying_) scene_->wake(c);
    return c;
}

Component& GameObject::addComponent(const TypeInfo& type) {
    auto component = makeComponent(type);
    if (!component)
        reportMisuseAndThrow(
            cat(type.name, " '", name_, "': added as a component, but the type cannot make one"));
    return attach(std::move(component));
}

Component* GameObject::getComponent(const TypeInfo& type) const {
    for (auto& c : components_) {
        // A component being destroyed may still be listed, but is no longer found.
        if (c->destroying_) continue;
        const TypeInfo* t = c->type();
        if (t && t->isA(type)) return c.get();
    }
    return nullptr;
}

Component* GameObject::getComponent(std::string_view typeName) const {
    const TypeInfo* type = TypeRegistry::find(typeName);
    // An unregistered name gives null, just like a missing component.
    return type ? getComponent(*type) : nullptr;
}

} // namespace peel
