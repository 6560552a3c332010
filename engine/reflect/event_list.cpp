/*
 * Delivers an event to a listener wired by name: it finds the target's reflected type, enters the
 * event chain, then calls an operation or sets a member. A missing target, an unknown type or a
 * refused chain returns false without a warning from here.
 */
#include "engine/reflect/event_list.h"

#include "engine/reflect/listener_method.h"
#include "engine/reflect/type_builder.h"

namespace peel {

PEEL_REFLECT(PersistentCall, "PersistentCall") {
    type.doc("A listener wired in scene data: an operation (or settable member) of a target object, called "
             "with the event's arguments or with a constant.");
    type.field("target", &PersistentCall::target)
        .doc("The object or component called.")
        .field("method", &PersistentCall::method)
        .doc("The operation (or settable member) called by name.")
        .field("argument", &PersistentCall::argument)
        .doc("Nothing: pass the event's own arguments.");
}

bool invokePersistentCall(const PersistentCall& call, std::span<const Value> eventArgs) {
    Object* target = call.target.get();
    if (!target) return false; // the target is gone: nothing to call
    const TypeInfo* type = typeOf(*target);
    if (!type) return false;
    // Held until return, so events raised by the listener nest inside this call. It keeps a
    // pointer to call.method, so the PersistentCall must outlive it.
    EventCall guard(*target, call.method);
    if (!guard) return false;
    bool constant = !call.argument.isNone();
    std::span<const Value> args = constant ? std::span<const Value>(&call.argument, 1) : eventArgs;
    ListenerMethod method = findListenerMethod(*type, call.method);
    if (const OperationInfo* op = method.operation) {
        // An operation without parameters accepts any event, whose arguments are dropped.
        if (op->parameters.empty()) return op->call(target, {});
        if (op->call(target, args)) return true;
        logWarning(cat("Event listener ", type->name, ".", call.method, " does not take these arguments"));
        return false;
    }
    // A settable member takes the single argument.
    if (args.size() == 1 && method) {
        // The value is converted to the member's type first. An event with no argument or several,
        // and no constant, cannot set a member and ends at the warning below.
        if (auto v = convertValue(args[0], *method.settableType())) {
            if (method.property) return method.property->set(static_cast<void*>(target), *v);
            return method.field->set(static_cast<void*>(target), *v);
        }
    }
    logWarning(cat("Event listener ", type->name, ".", call.method, " not found"));
    return false;
}

} // namespace peel
