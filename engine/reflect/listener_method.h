#pragma once
#include <string_view>

#include "engine/reflect/type_registry.h"

namespace peel {

// What a persistent listener's method names on its target's type: an
// operation, called with the event's arguments or the constant; failing that
// a settable property, or a public field, which takes the one argument. The
// event list calls through it, the scene reader checks a file's listeners
// with it, the scene writer decides by it how a target is named and the
// check of a built scene tests a constant argument by it, so all of them
// agree on what a listener may name.
struct ListenerMethod {
    const OperationInfo* operation = nullptr;
    const PropertyInfo* property = nullptr; // settable
    const FieldInfo* field = nullptr;       // public

    explicit operator bool() const { return operation || property || field; }
    // The type a single argument is converted to for a settable member; null
    // for an operation (its parameters say) and when nothing was found.
    const ValueType* settableType() const;
    // The marks on what was found (what `peelrun check` tests a constant
    // argument against); null when nothing was found.
    const AttributeList* attributes() const;
};

ListenerMethod findListenerMethod(const TypeInfo& type, std::string_view method);

} // namespace peel
