#pragma once
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "engine/core/asset.h"
#include "engine/core/game_object.h"
#include "engine/core/hook_list.h"
#include "engine/core/log.h"
#include "engine/core/misuse.h"

namespace peel {

class Engine;

// Owns the scene objects and their components, and runs their hooks.
class Scene {
public:
    explicit Scene(Engine& engine);
    ~Scene();
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;

    Engine& engine() const { return *engine_; }

    GameObject& createObject(std::string name = "GameObject", Transform* parent = nullptr);
    // Deep copy; references inside the copy that pointed inside the original
    // point at the copy's own counterparts. The copy's local pose is the original's.
    GameObject& instantiate(const GameObject& original, Transform* parent = nullptr);
    GameObject& instantiate(const GameObject& original, const Vec3& position, const Quat& rotation,
                            Transform* parent = nullptr);

    // Deferred to the end of the frame (or `delay` seconds of scaled time later).
    void destroy(GameObject& object, float delay = 0);
    void destroy(Component& component, float delay = 0);
    // An asset instance (see Asset::destroy), at the end of the frame or later.
    void destroy(std::shared_ptr<Asset> asset, float delay = 0);
    void destroyImmediate(GameObject& object);
    void destroyImmediate(Component& component);
    void dontDestroyOnLoad(GameObject& object);

    const std::vector<Transform*>& roots() const { return roots_; }
    size_t objectCount() const { return objects_.size(); }
    // An object by name, or by a "/"-separated path of names from a root; the
    // first in hierarchy order. Inactive objects only when asked for.
    GameObject* find(std::string_view path, bool includeInactive = false) const;
    GameObject* findWithTag(std::string_view tag) const;
    std::vector<GameObject*> findGameObjectsWithTag(std::string_view tag) const;
    template <class T> T* findObjectOfType(bool includeInactive = false) const;
    template <class T> std::vector<T*> findObjectsOfType(bool includeInactive = false) const;
    // Every object in hierarchy order (pre-order over the roots).
    template <class F> void forEachObject(F&& f, bool includeInactive = true) const;

    // Destroys every object that does not survive scene loads.
    void destroyNonPersistent();

    // The enabled components of one kind that a stage walks each frame
    // (cameras, renderers, canvases), in the order they were enabled. The
    // kind adds itself when enabled and takes itself out when disabled; a
    // handle whose target went away resolves to null and is skipped. Each
    // scene keeps its own, so two engines never see each other's.
    template <class T> std::vector<Ref<T>>& enabledList() const;

    // Objects made while a scope is open wake (creation and enable hooks) when
    // the outermost scope closes, after all their fields are in place.
    class ConstructionScope {
    public:
        explicit ConstructionScope(Scene& scene);
        ~ConstructionScope();
        ConstructionScope(const ConstructionScope&) = delete;

    private:
        Scene& scene_;
    };

    // The frame, as the loop calls it.
    void flushStarts();
    void runFixedUpdate();
    void runUpdate();
    void runAnimationUpdate();
    void runLateUpdate();
    void processDestroyQueue();
    // The scaled clock was set back by `seconds`: delayed destruction keeps what it had left to wait.
    void shiftScaledClock(double seconds);

    // Calls one hook, logging an exception with the component and the hook.
    template <class F> void safeCall(Component& c, Hook hook, F&& f);
    void reportException(Component& c, const char* what, const char* detail);

    // Hook dispatch for backends (physics delivers contacts through these).
    template <class F> void dispatch(GameObject& object, Hook hook, F&& f);

private:
    friend class GameObject;
    friend class Transform;
    friend class Component;

    void wake(Component& c);
    void enableComponent(Component& c);
    void disableComponent(Component& c);
    void refreshActive(GameObject& go, bool parentActive);
    void notifyParentChanged(Transform& t);
    void notifyChildrenChanged(Transform& t);
    void removeRoot(Transform* t);
    void addRoot(Transform* t, int index = -1);
    void destroySubtree(GameObject& go);
    void release(GameObject& go);
    void addToLists(Component& c);
    void removeFromLists(Component& c);

    Engine* engine_;
    std::vector<std::unique_ptr<GameObject>> objects_;
    std::vector<Transform*> roots_;
    HookList fixedList_, updateList_, animationList_, lateList_;
    std::vector<Ref<Component>> pendingStart_;
    struct PendingDestroy {
        ObjectId id;
        double time;
    };
    std::vector<PendingDestroy> pendingDestroy_;
    struct PendingAssetDestroy {
        std::shared_ptr<Asset> asset;
        double time;
    };
    std::vector<PendingAssetDestroy> pendingAssetDestroy_;
    int constructing_ = 0;
    std::vector<Ref<GameObject>> constructed_;
    mutable std::unordered_map<std::type_index, std::shared_ptr<void>> enabledLists_;
};

template <class T> std::vector<Ref<T>>& Scene::enabledList() const {
    std::shared_ptr<void>& list = enabledLists_[std::type_index(typeid(T))];
    if (!list) list = std::make_shared<std::vector<Ref<T>>>();
    return *static_cast<std::vector<Ref<T>>*>(list.get());
}

template <class F> void Scene::safeCall(Component& c, Hook hook, F&& f) {
    try {
        f();
    } catch (const MisuseError&) {
        // Logged where it happened.
    } catch (const std::exception& e) {
        reportException(c, hookName(hook), e.what());
    } catch (...) {
        reportException(c, hookName(hook), "unknown exception");
    }
}

template <class F> void Scene::dispatch(GameObject& object, Hook hook, F&& f) {
    if (!object.activeInHierarchy()) return;
    Ref<GameObject> guard(object);
    auto& list = object.components_;
    // The guard first: a hook may destroy the object, and with it the list.
    for (size_t i = 0; guard && i < list.size(); ++i) {
        Component& c = *list[i];
        if (!(c.hooks() & hookBit(hook)) || !c.live_) continue;
        safeCall(c, hook, [&] { f(c); });
    }
}

template <class F> void Scene::forEachObject(F&& f, bool includeInactive) const {
    for (Transform* r : roots_)
        detail::walkPreOrder<Component>(*r, includeInactive, [&](const GameObject& go) {
            f(const_cast<GameObject&>(go));
            return false;
        });
}

template <class T> T* Scene::findObjectOfType(bool includeInactive) const {
    T* found = nullptr;
    for (Transform* r : roots_) {
        if (found) break;
        detail::walkPreOrder<T>(*r, includeInactive, [&](const GameObject& go) {
            found = go.getComponent<T>();
            return found != nullptr;
        });
    }
    return found;
}

template <class T> std::vector<T*> Scene::findObjectsOfType(bool includeInactive) const {
    std::vector<T*> out;
    forEachObject(
        [&](GameObject& go) {
            for (T* c : go.getComponents<T>())
                out.push_back(c);
        },
        includeInactive);
    return out;
}

} // namespace peel
