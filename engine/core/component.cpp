/*
 * Connects a component to its object, scene and engine, and turns delayed calls into routines
 * owned by the component. The scene and engine are reached through the game object, so those
 * accessors need an attached component. Delayed work goes down one path: invoke wraps an operation
 * name for callAfter, which wraps a callback in a waiting coroutine for startRoutine, which turns
 * away inactive or dying components.
 */
#include "engine/core/component.h"

#include <iterator>

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/reflect/type_registry.h"

namespace peel {

const char* hookName(Hook h) {
    static const char* names[] = {"awake",
                                  "onEnable",
                                  "start",
                                  "fixedUpdate",
                                  "update",
                                  "animationUpdate",
                                  "lateUpdate",
                                  "onDisable",
                                  "onDestroy",
                                  "onTransformParentChanged",
                                  "onTransformChildrenChanged",
                                  "onCollisionEnter",
                                  "onCollisionStay",
                                  "onCollisionExit",
                                  "onTriggerEnter",
                                  "onTriggerExit",
                                  "onParticleCollision",
                                  "onJointBreak"};
    // Names are picked by the hook's numeric value, so their order must follow the enum. This
    // catches a differing count, but not two swapped names.
    static_assert(std::size(names) == size_t(Hook::Count));
    return names[size_t(h)];
}

Component::~Component() {
    if (gameObject_) ObjectTable::setDepartedName(id(), gameObject_->name());
}

Transform& Component::transform() const {
    return gameObject_->transform();
}
Scene& Component::scene() const {
    return gameObject_->scene();
}
Engine& Component::engine() const {
    return gameObject_->scene().engine();
}

const TypeInfo* Component::type() const {
    return TypeRegistry::find(typeid(*this));
}

std::string Component::typeName() const {
    if (const TypeInfo* t = type()) return t->name;
    return demangledName(typeid(*this));
}

// The flag changes before the scene is told, so isActiveAndEnabled already gives the new answer to
// whatever the scene calls. On an inactive object only the flag changes.
void Component::setEnabled(bool enabled) {
    if (enabled_ == enabled) return;
    enabled_ = enabled;
    if (!gameObject_ || !gameObject_->activeInHierarchy()) return;
    Scene& s = scene();
    if (enabled)
        s.enableComponent(*this);
    else
        s.disableComponent(*this);
}

bool Component::isActiveAndEnabled() const {
    return enabled_ && gameObject_ && gameObject_->activeInHierarchy();
}

RoutineId Component::startRoutine(RoutineBase&& routine) {
    if (!gameObject_ || !gameObject_->activeInHierarchy() || destroying_) {
        logWarning(cat("Routine not started: '", gameObject_ ? gameObject_->name() : std::string("?"),
                       "' is inactive"));
        return 0;
    }
    return engine().routines().start(id(), std::move(routine));
}

void Component::stopRoutine(RoutineId routine) {
    engine().routines().stop(routine);
}

void Component::stopAllRoutines() {
    engine().routines().stopAll(id());
}

namespace {
// fn is taken by value so that the coroutine frame keeps its own copy through the wait; a
// reference could dangle by the time it is called.
Routine delayed(float seconds, std::function<void()> fn) {
    co_await WaitSeconds{seconds};
    fn();
}
} // namespace

RoutineId Component::callAfter(float seconds, std::function<void()> fn) {
    return startRoutine(delayed(seconds, std::move(fn)));
}

RoutineId Component::invoke(std::string operation, float seconds) {
    // The reference is resolved when the wait ends, and a null result drops the call. The
    // operation is looked up then as well, so an unknown name is only reported after the delay.
    Ref<Component> self(this);
    return callAfter(seconds, [self, operation] {
        Component* c = self.get();
        if (!c) return;
        const TypeInfo* t = c->type();
        const OperationInfo* op = t ? t->findOperation(operation) : nullptr;
        if (!op) {
            logWarning(cat("No operation '", operation, "' on ", c->typeName()));
            return;
        }
        op->call(c, {});
    });
}

} // namespace peel
