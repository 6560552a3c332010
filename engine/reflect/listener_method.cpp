/*
 * Resolves a listener's method name to at most one member, so the accessors just take whichever of
 * the three pointers is set.
 */
#include "engine/reflect/listener_method.h"

namespace peel {

const ValueType* ListenerMethod::settableType() const {
    if (property) return &property->type;
    if (field) return &field->type;
    return nullptr;
}

const AttributeList* ListenerMethod::attributes() const {
    if (operation) return &operation->attributes;
    if (property) return &property->attributes;
    if (field) return &field->attributes;
    return nullptr;
}

ListenerMethod findListenerMethod(const TypeInfo& type, std::string_view method) {
    ListenerMethod found;
    if ((found.operation = type.findOperation(method))) return found;
    // The nearest property of that name decides: if it is read-only, the search moves on to
    // fields.
    if (const PropertyInfo* p = type.findProperty(method); p && p->set) {
        found.property = p;
        return found;
    }
    found.field = type.findPublicField(method);
    return found;
}

} // namespace peel
