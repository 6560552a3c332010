/*
 * Keeps one entry per C++ type and answers lookups by type, by name and by live value. An entry is
 * made empty by the first request for it and filled in by its registration, so a base pointer can
 * be taken before the base is registered; finds by type therefore hide entries that are not yet
 * defined. Member searches and listings walk the chain of base pointers. The rest builds on these
 * entries: converting a call's arguments, making components and records, and finding the type
 * behind a Value.
 */
#include "engine/reflect/type_registry.h"

#include <cxxabi.h>
#include <map>
#include <unordered_map>

#include "engine/core/component.h"
#include "engine/core/misuse.h"

namespace peel {
namespace {
// byType owns the entries and byName points into them. The ordered map gives TypeRegistry::all its
// name order, and std::less<> lets it be searched by string_view without building a string.
struct Registry {
    std::unordered_map<std::type_index, std::unique_ptr<TypeInfo>> byType;
    std::map<std::string, TypeInfo*, std::less<>> byName;
};
Registry& registry() {
    // Made on the first call, so static registrations in other source files can use it whatever
    // order they run in.
    static Registry r;
    return r;
}
} // namespace

std::string FieldAttribute::describe() const {
    return demangledName(typeid(*this));
}

std::string InspectorRange::describe() const {
    return "Range(" + Value(min).toString() + ", " + Value(max).toString() + ")";
}

bool withinInspectorLimits(const AttributeList& attributes, const Value& value, std::string& why) {
    auto number = [](float v) { return Value(v).toString(); };
    if (auto* range = findAttribute<InspectorRange>(attributes)) {
        auto* i = value.as<int>();
        auto* f = value.as<float>();
        float x = i ? float(*i) : f ? *f : 0;
        if ((i || f) && (x < range->min || x > range->max)) {
            why = "outside its range, " + number(range->min) + " to " + number(range->max);
            return false;
        }
    }
    for (auto& a : attributes) {
        float low = 0, high = 0;
        auto* pair = value.as<Vec2>();
        if (!pair || !a->minMaxLimits(low, high)) continue;
        // One end is tested against each limit, and the order test below covers the rest. With
        // limits -180 to 180, (-200, 10) fails here; (200, 100) passes here and fails below, as
        // its minimum is above its maximum.
        if (pair->x < low || pair->y > high) {
            why = "outside its limits, " + number(low) + " to " + number(high);
            return false;
        }
        if (pair->x > pair->y) {
            why = "its minimum is above its maximum";
            return false;
        }
    }
    return true;
}

bool TypeInfo::isA(const TypeInfo& other) const {
    for (const TypeInfo* t = this; t; t = t->base)
        if (t == &other) return true;
    return false;
}

const FieldInfo* TypeInfo::findField(std::string_view n) const {
    for (const TypeInfo* t = this; t; t = t->base)
        for (auto& f : t->fields)
            if (f.name == n) return &f;
    return nullptr;
}

const FieldInfo* TypeInfo::findPublicField(std::string_view n) const {
    // A private field does not end the search: a public one of the same name further up the chain
    // is still found.
    for (const TypeInfo* t = this; t; t = t->base)
        for (auto& f : t->fields)
            if (f.name == n && f.isPublic) return &f;
    return nullptr;
}

const PropertyInfo* TypeInfo::findProperty(std::string_view n) const {
    for (const TypeInfo* t = this; t; t = t->base)
        for (auto& p : t->properties)
            if (p.name == n) return &p;
    return nullptr;
}

const OperationInfo* TypeInfo::findOperation(std::string_view n) const {
    for (const TypeInfo* t = this; t; t = t->base)
        for (auto& o : t->operations)
            if (o.name == n) return &o;
    return nullptr;
}

std::vector<const FieldInfo*> TypeInfo::allFields() const {
    std::vector<const TypeInfo*> chain;
    for (const TypeInfo* t = this; t; t = t->base)
        chain.push_back(t);
    std::vector<const FieldInfo*> out;
    // The chain was gathered from the derived type up, so it is read backwards to put the topmost
    // base first. A name declared at two levels is listed twice.
    for (auto it = chain.rbegin(); it != chain.rend(); ++it)
        for (auto& f : (*it)->fields)
            out.push_back(&f);
    return out;
}

std::vector<const PropertyInfo*> TypeInfo::allProperties() const {
    std::vector<const TypeInfo*> chain;
    for (const TypeInfo* t = this; t; t = t->base)
        chain.push_back(t);
    std::vector<const PropertyInfo*> out;
    for (auto it = chain.rbegin(); it != chain.rend(); ++it)
        for (auto& p : (*it)->properties)
            out.push_back(&p);
    return out;
}

std::optional<int> TypeInfo::enumValue(std::string_view n) const {
    for (auto& [name, v] : enumerators)
        if (name == n) return v;
    return std::nullopt;
}

bool OperationInfo::callOn(void* self, std::span<const Value> args, Value* result) const {
    if (args.size() != parameters.size()) return false;
    std::vector<Value> converted;
    converted.reserve(args.size());
    // All arguments are converted before the call, so a false return means the operation has not
    // run and `result` is untouched.
    for (size_t i = 0; i < args.size(); ++i) {
        auto c = convertValue(args[i], parameters[i]);
        if (!c) return false;
        converted.push_back(std::move(*c));
    }
    Value r = invoke(self, converted);
    if (result) *result = std::move(r);
    return true;
}

bool OperationInfo::call(Object* self, std::span<const Value> args, Value* result) const {
    return callOn(static_cast<void*>(self), args, result);
}

TypeInfo& TypeRegistry::entry(std::type_index type) {
    auto& r = registry();
    auto it = r.byType.find(type);
    if (it != r.byType.end()) return *it->second;
    auto info = std::make_unique<TypeInfo>();
    info->cppType = type;
    // Taken before the move; the TypeInfo stays at the same heap address, also when the map
    // rehashes, so references handed out stay valid.
    TypeInfo& ref = *info;
    r.byType.emplace(type, std::move(info));
    return ref;
}

const TypeInfo* TypeRegistry::find(std::type_index type) {
    auto& r = registry();
    auto it = r.byType.find(type);
    return it != r.byType.end() && it->second->defined ? it->second.get() : nullptr;
}

const TypeInfo* TypeRegistry::find(std::string_view name) {
    auto& r = registry();
    auto it = r.byName.find(name);
    return it == r.byName.end() ? nullptr : it->second;
}

void TypeRegistry::addName(TypeInfo& info) {
    // A second type registered under the same name replaces the first here; both stay reachable by
    // C++ type.
    registry().byName[info.name] = &info;
}

void TypeRegistry::checkDefinition(const TypeInfo& info) {
    if (info.isComponent && !info.base)
        reportMisuse(info.name, "",
                     "registered as a component without type.base<...>(): the fields, properties and "
                     "operations of its base classes (enabled among them) are not reached by name");
}

std::vector<const TypeInfo*> TypeRegistry::all() {
    std::vector<const TypeInfo*> out;
    for (auto& [name, info] : registry().byName)
        out.push_back(info);
    return out;
}

std::unique_ptr<Component> makeComponent(const TypeInfo& type) {
    if (!type.createComponent) return nullptr;
    auto c = type.createComponent();
    c->hooks_ = type.hooks;
    return c;
}

std::string demangledName(const std::type_info& type) {
    int status = 0;
    // The demangler allocates its buffer with malloc, hence the free below. If it fails, the raw
    // type name is used.
    char* d = abi::__cxa_demangle(type.name(), nullptr, nullptr, &status);
    std::string out = status == 0 && d ? d : type.name();
    std::free(d);
    // Six characters is the length of "peel::", so peel::Vec2 reads as Vec2; the prefix inside
    // template arguments stays.
    if (out.rfind("peel::", 0) == 0) out = out.substr(6);
    return out;
}

const TypeInfo* typeOf(const Object& object) {
    // Looks up the object's exact class: an unregistered subclass gives null even when its base is
    // registered.
    return TypeRegistry::find(typeid(object));
}

RecordValue newRecord(const TypeInfo& type) {
    RecordValue r{&type, {}};
    if (!type.createShared) return r;
    // Reads the fields from a newly made instance, so the record starts with the type's own
    // default values, inherited fields included.
    auto fresh = type.createShared();
    for (const FieldInfo* f : type.allFields())
        r.fields.emplace_back(f->name, f->get(fresh.get()));
    return r;
}

const TypeInfo* typeOfValue(const Value& value) {
    switch (value.kind()) {
    case ValueKind::Object: {
        Object* o = value.object();
        return o ? typeOf(*o) : nullptr;
    }
    case ValueKind::Shared:
        return value.as<SharedValue>()->type;
    case ValueKind::Record:
        return value.as<RecordValue>()->type;
    case ValueKind::Asset: {
        auto& a = *value.as<std::shared_ptr<Asset>>();
        return a ? TypeRegistry::find(typeid(*a)) : nullptr;
    }
    default:
        // Leaves just the kind to go on, so vectors, rotations and colours are resolved by name
        // and other kinds give null.
        return typeOfDeclared(ValueType(value.kind()));
    }
}

const TypeInfo* typeOfDeclared(const ValueType& type) {
    if (type.type) return type.type;
    switch (type.kind) {
    case ValueKind::Vec2:
        return TypeRegistry::find("Vector2");
    case ValueKind::Vec3:
        return TypeRegistry::find("Vector3");
    case ValueKind::Vec4:
        return TypeRegistry::find("Vector4");
    case ValueKind::Quat:
        return TypeRegistry::find("Quaternion");
    case ValueKind::Color:
        return TypeRegistry::find("Color");
    default:
        return nullptr;
    }
}

} // namespace peel
