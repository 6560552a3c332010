#pragma once
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <typeindex>
#include <vector>

#include "engine/core/hook.h"
#include "engine/reflect/value.h"

namespace peel {

class Component;

// The platform's field-attribute base: marks carried by a field for the
// inspector. Run-time code does not read them.
class FieldAttribute {
public:
    virtual ~FieldAttribute() = default;
    // Shown in the inspector but not edited there.
    virtual bool marksReadOnly() const { return false; }
};

// An inspector heading shown above the field.
class HeaderAttribute : public FieldAttribute {
public:
    explicit HeaderAttribute(std::string text) : text(std::move(text)) {}
    std::string text;
};

// A member the inspector leaves out: still stored, read and written through
// the registry, just not drawn (run-time lists, tables built in code).
class HideInInspector : public FieldAttribute {};

// The range the inspector offers for a number.
class InspectorRange : public FieldAttribute {
public:
    InspectorRange(float min, float max) : min(min), max(max) {}
    float min, max;
};

using AttributeList = std::vector<std::shared_ptr<const FieldAttribute>>;

template <class A> const A* findAttribute(const AttributeList& list) {
    for (auto& a : list)
        if (auto* found = dynamic_cast<const A*>(a.get())) return found;
    return nullptr;
}

// Member access goes through an untyped pointer: an Object* for scene objects
// and components, the record itself for everything else.
struct FieldInfo {
    std::string name;
    ValueType type;
    bool isPublic = true;
    AttributeList attributes;
    std::function<Value(const void*)> get;
    std::function<bool(void*, const Value&)> set;
    template <class A> const A* attribute() const { return findAttribute<A>(attributes); }
};

struct PropertyInfo {
    std::string name;
    ValueType type;
    AttributeList attributes;
    std::function<Value(const void*)> get;
    std::function<bool(void*, const Value&)> set; // empty for a read-only property
};

struct OperationInfo {
    std::string name;
    std::vector<ValueType> parameters;
    std::function<Value(void*, std::span<const Value>)> invoke;
    // Calls the operation on an object; arguments are converted to the
    // parameter types. False when the count or a conversion does not fit.
    bool call(Object* self, std::span<const Value> args, Value* result = nullptr) const;
    bool callOn(void* self, std::span<const Value> args, Value* result = nullptr) const;
};

struct TypeInfo {
    enum class Category { Unknown, Object, Record, Enum, Builtin };

    std::string name;
    std::type_index cppType = typeid(void);
    Category category = Category::Unknown;
    const TypeInfo* base = nullptr;
    bool defined = false;
    bool isComponent = false;
    bool isAbstract = false;
    HookMask hooks = 0;

    std::vector<FieldInfo> fields;          // own, in declared order
    std::vector<PropertyInfo> properties;   // own
    std::vector<OperationInfo> operations;  // own
    std::vector<std::pair<std::string, int>> enumerators;

    std::function<std::unique_ptr<Component>()> createComponent;
    std::function<std::shared_ptr<void>()> createShared; // a fresh record held by reference

    bool isA(const TypeInfo& other) const;
    // Own members first, then the base's.
    const FieldInfo* findField(std::string_view name) const;
    const FieldInfo* findPublicField(std::string_view name) const;
    const PropertyInfo* findProperty(std::string_view name) const;
    const OperationInfo* findOperation(std::string_view name) const;
    // Every field from the topmost base down, in declared order.
    std::vector<const FieldInfo*> allFields() const;
    std::vector<const PropertyInfo*> allProperties() const;
    std::optional<int> enumValue(std::string_view name) const;
};

class TypeRegistry {
public:
    // The entry for a C++ type, made empty on first use and filled by its registration.
    static TypeInfo& entry(std::type_index type);
    template <class T> static TypeInfo& of() { return entry(typeid(T)); }
    // Registered types only.
    static const TypeInfo* find(std::type_index type);
    static const TypeInfo* find(std::string_view name);
    static std::vector<const TypeInfo*> all();
    static void addName(TypeInfo& info);
};

std::unique_ptr<Component> makeComponent(const TypeInfo& type);
std::string demangledName(const std::type_info& type);

// The registered type of an object, or null.
const TypeInfo* typeOf(const Object& object);
// The registry's view of a value's payload (vectors, records, objects...).
const TypeInfo* typeOfValue(const Value& value);

} // namespace peel
