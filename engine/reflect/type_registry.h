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

class CheckReport;
class Component;
class Object;

// The platform's field-attribute base: marks carried by a field for the
// inspector. Run-time code does not read them.
class FieldAttribute {
public:
    virtual ~FieldAttribute() = default;
    // Shown in the inspector but not edited there.
    virtual bool marksReadOnly() const { return false; }
    // Of a read-only field: set before play, so editable while the game is held.
    virtual bool editableBeforePlay() const { return false; }
    // The inspector gives the field a lock that keeps it from being edited.
    virtual bool marksLockable() const { return false; }
    // A two-component vector holding (minimum, maximum) within these limits.
    virtual bool minMaxLimits(float& low, float& high) const { return false; }
    // Not shown in the inspector (still stored in scene files).
    virtual bool marksHidden() const { return false; }
    // How the attribute reads in the type listing: its name and arguments,
    // as in `MinMaxField(-180, 180)`.
    virtual std::string describe() const;
    // A mark that names something (a virtual input, an animator parameter)
    // checks the value it marks on a live component of a scene built for
    // `peelrun check`: `member` is where the value sits ("Inputs/2").
    virtual void checkValue(Object& owner, const std::string& member, const Value& value,
                            CheckReport& report) const {}
};

// Where the checks of a scene built for `peelrun check` report: a member of a
// component by a path of member names and list indices ("Links/2/SourceObjectPath"),
// which the report turns into the file and JSON pointer that set it.
class CheckReport {
public:
    virtual ~CheckReport() = default;
    virtual void error(const Object& owner, const std::string& member, const std::string& what) = 0;
    virtual void warning(const Object& owner, const std::string& member, const std::string& what) = 0;
};

// An inspector heading shown above the field.
class HeaderAttribute : public FieldAttribute {
public:
    explicit HeaderAttribute(std::string text) : text(std::move(text)) {}
    std::string describe() const override { return "Header(\"" + text + "\")"; }
    std::string text;
};

// A member the inspector leaves out: still stored, read and written through
// the registry, just not drawn (run-time lists, tables built in code).
class HideInInspector : public FieldAttribute {
public:
    bool marksHidden() const override { return true; }
    std::string describe() const override { return "HideInInspector"; }
};

// The range the inspector offers for a number.
class InspectorRange : public FieldAttribute {
public:
    InspectorRange(float min, float max) : min(min), max(max) {}
    std::string describe() const override;
    float min, max;
};

// A field whose default leaves its component doing nothing: a scene that
// does not set it is pointed out by `peelrun check` (a camera mode whose
// DistanceLerp stays 0 never leaves its pivot).
class NeedsValue : public FieldAttribute {
public:
    std::string describe() const override { return "NeedsValue"; }
};

using AttributeList = std::vector<std::shared_ptr<const FieldAttribute>>;

// Whether a number (or a (minimum, maximum) pair) keeps to the limits the
// inspector gives the member: its Range, its MinMaxField. `why` says how not,
// "outside its range, 0 to 1". The inspector refuses such an edit and
// `peelrun check` such a value.
bool withinInspectorLimits(const AttributeList& attributes, const Value& value, std::string& why);

template <class A> const A* findAttribute(const AttributeList& list) {
    for (auto& a : list)
        if (auto* found = dynamic_cast<const A*>(a.get())) return found;
    return nullptr;
}

// A member marked read-only for good (not "set before play"): state the game
// keeps while it runs. It is shown, never edited, and a saved scene leaves it out.
inline bool isRunTimeState(const AttributeList& list) {
    for (auto& a : list)
        if (a->marksReadOnly() && !a->editableBeforePlay()) return true;
    return false;
}

// Member access goes through an untyped pointer: an Object* for scene objects
// and components, the record itself for everything else.
struct FieldInfo {
    std::string name;
    ValueType type;
    std::string doc; // one line for designers: what it does, its unit
    bool isPublic = true;
    // An event list: designers wire listeners under its name; it passes
    // these arguments to them.
    bool isEvent = false;
    std::vector<ValueType> eventArguments;
    AttributeList attributes;
    std::function<Value(const void*)> get;
    std::function<bool(void*, const Value&)> set;
    // The member itself inside a holder, for code that reads or writes it
    // every frame without going through a Value. `plain` when the member is
    // stored as exactly bool, int or float (its kind says which).
    std::function<void*(void*)> address;
    bool plain = false;
    template <class A> const A* attribute() const { return findAttribute<A>(attributes); }
};

struct PropertyInfo {
    std::string name;
    ValueType type;
    std::string doc;
    AttributeList attributes;
    std::function<Value(const void*)> get;
    std::function<bool(void*, const Value&)> set; // empty for a read-only property
    // For per-frame code, a property of exactly bool, int or float (its kind
    // says which) read and written without going through a Value: `out` and
    // `in` point at a value of that type.
    struct PlainAccess {
        virtual ~PlainAccess() = default;
        virtual void read(const void* self, void* out) const = 0;
        virtual void write(void* self, const void* in) const = 0; // does nothing when read-only
    };
    std::shared_ptr<const PlainAccess> plain;
};

struct OperationInfo {
    std::string name;
    std::string doc;
    AttributeList attributes; // marks of its one parameter (what a constant argument names)
    std::vector<ValueType> parameters;
    std::optional<ValueType> result; // none for an operation that returns nothing
    std::function<Value(void*, std::span<const Value>)> invoke;
    // Calls the operation on an object; arguments are converted to the
    // parameter types. False when the count or a conversion does not fit.
    bool call(Object* self, std::span<const Value> args, Value* result = nullptr) const;
    bool callOn(void* self, std::span<const Value> args, Value* result = nullptr) const;
};

// What the registry knows of one C++ type: the name scene files and lookups
// use, its base, and the members designers and the inspector reach by name.
// A type's registration (PEEL_REFLECT beside its class) fills it in once, at
// start-up; after that it is only read. Members are the type's own: the
// find and all functions walk the bases as well.
struct TypeInfo {
    // Object: a scene object, component or asset, reached through handles.
    // Record: a plain struct copied by value (or shared, see createShared).
    // Enum: named integers. No registration makes a Builtin type; Unknown is
    // an entry made by a lookup and never registered.
    enum class Category { Unknown, Object, Record, Enum, Builtin };

    std::string name;
    std::string doc;    // one line for designers: what the type is for
    std::string source; // the source file of its registration, as the compiler named it
    std::type_index cppType = typeid(void);
    Category category = Category::Unknown;
    const TypeInfo* base = nullptr;
    bool defined = false; // registered (an entry can exist before, made by a lookup)
    bool isComponent = false;
    bool isAsset = false;
    bool isAbstract = false; // a component type that cannot make one of its own
    HookMask hooks = 0;      // the hooks its class overrides, for the scene's lists

    std::vector<FieldInfo> fields;         // own, in declared order
    std::vector<PropertyInfo> properties;  // own
    std::vector<OperationInfo> operations; // own
    std::vector<std::pair<std::string, int>> enumerators;
    // Checks of a live component of this type that `peelrun check` runs on
    // the scene built but asleep: names it holds that must resolve (paths,
    // member names) and the like. Registered with TypeBuilder::check.
    std::vector<std::function<void(Object&, CheckReport&)>> checks;

    std::function<std::unique_ptr<Component>()> createComponent; // empty for abstract types
    std::function<std::shared_ptr<void>()> createShared;         // a fresh record held by reference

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

// The one registry of types, by C++ type and by name, filled by the static
// registrations before main. Every by-name use of a type (scene files,
// templates, event listeners, the inspector) asks here.
class TypeRegistry {
public:
    // The entry for a C++ type, made empty on first use and filled by its registration.
    static TypeInfo& entry(std::type_index type);
    template <class T> static TypeInfo& of() { return entry(typeid(T)); }
    // Registered types only.
    static const TypeInfo* find(std::type_index type);
    static const TypeInfo* find(std::string_view name);
    // Every registered type, by name.
    static std::vector<const TypeInfo*> all();
    // Makes the entry findable under its name (a registration calls it).
    static void addName(TypeInfo& info);
    // A registration calls it once the members are in: a component type
    // whose registration names no base would lose every inherited member
    // (enabled among them), and is reported as misuse naming the type.
    static void checkDefinition(const TypeInfo& info);
};

std::unique_ptr<Component> makeComponent(const TypeInfo& type);
std::string demangledName(const std::type_info& type);

// The registered type of an object, or null.
const TypeInfo* typeOf(const Object& object);
// The registry's view of a value's payload (vectors, records, objects...).
const TypeInfo* typeOfValue(const Value& value);
// The registry's view of a declared member type: its own type, or the value
// type of a vector, rotation or colour; null for numbers, text and lists.
const TypeInfo* typeOfDeclared(const ValueType& type);
// A record's fields as a new one holds them (none when the type cannot make one).
RecordValue newRecord(const TypeInfo& type);

} // namespace peel
