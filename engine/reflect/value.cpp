/*
 * Names, looks up, prints, compares and converts the tagged values that cross the registry. Most
 * routines switch on the kind, which is the index of the alternative held, so the payload pointer
 * for that kind needs no null check. Text goes through small parsers that return nothing on bad
 * input, which convertValue passes on as a failed conversion. Object handles are resolved again at
 * each use, so a destroyed object shows up as null.
 */
#include "engine/reflect/value.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>

#include "engine/reflect/type_registry.h"

namespace peel {

// Indexed by the kind itself, so the table must hold one name per ValueKind in the enum's order; a
// kind inserted in the middle without its name would shift each later one.
const char* valueKindName(ValueKind kind) {
    static const char* names[] = {
        "nothing",       "bool",        "integer",    "float",  "string",           "vector2",
        "vector3",       "vector4",     "quaternion", "colour", "object reference", "asset",
        "shared record", "enumeration", "list",       "record"};
    return names[size_t(kind)];
}

// Recurses through list elements, so a list of lists of floats gives "list of list of float". A
// list with no element type falls back to "list of values".
std::string ValueType::describe() const {
    switch (kind) {
    case ValueKind::None:
        return "any value";
    case ValueKind::List:
        return "list of " + (element ? element->describe() : std::string("values"));
    case ValueKind::Object:
    case ValueKind::Asset:
    case ValueKind::Shared:
    case ValueKind::Enum:
    case ValueKind::Record:
        if (type) return std::string(valueKindName(kind)) + " " + type->name;
        return valueKindName(kind);
    default:
        return valueKindName(kind);
    }
}

bool ValueType::operator==(const ValueType& o) const {
    if (kind != o.kind || type != o.type) return false;
    // The element type is held by pointer, so its presence is compared first and then what it
    // points to: two separately built "list of integer" types are equal.
    if (bool(element) != bool(o.element)) return false;
    return !element || *element == *o.element;
}

// Linear search that returns the first field of that name. The pointer leads into the fields
// vector, so adding or removing fields can invalidate it.
const Value* RecordValue::find(std::string_view name) const {
    for (auto& [n, v] : fields)
        if (n == name) return &v;
    return nullptr;
}

Value* RecordValue::find(std::string_view name) {
    for (auto& [n, v] : fields)
        if (n == name) return &v;
    return nullptr;
}

Object* Value::object() const {
    if (auto* id = as<ObjectId>()) return ObjectTable::resolve(*id);
    return nullptr;
}

// For handles and shared pointers this is the thing referred to, null when there is none; for the
// rest it is the payload inside this Value, which lasts only until the Value is assigned or
// destroyed. An object's address is that of its Object base, which selfAs expects to cast from.
void* Value::address() {
    switch (kind()) {
    case ValueKind::Object:
        return object();
    case ValueKind::Shared:
        return as<SharedValue>()->pointer.get();
    case ValueKind::Asset:
        return as<std::shared_ptr<Asset>>()->get();
    default:
        return std::visit([](auto& v) -> void* { return &v; }, data_);
    }
}

std::string formatTwoDecimals(float v) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.2f", double(v));
    return buf;
}

namespace {
// %g keeps six significant digits and drops trailing zeros: 0.5 gives "0.5" and 1234567 gives
// "1.23457e+06".
std::string fmtFloat(float v) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%g", double(v));
    return buf;
}

std::string_view trim(std::string_view s) {
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front())))
        s.remove_prefix(1);
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back())))
        s.remove_suffix(1);
    return s;
}

// Accepts either word in any letter case with spaces around it, as in " TRUE "; digits such as "1"
// are refused.
std::optional<bool> parseBool(std::string_view s) {
    s = trim(s);
    auto eq = [&](std::string_view w) {
        return s.size() == w.size() &&
               std::equal(s.begin(), s.end(), w.begin(), [](char a, char b) { return std::tolower(a) == b; });
    };
    if (eq("true")) return true;
    if (eq("false")) return false;
    return std::nullopt;
}

std::optional<int> parseInt(std::string_view s) {
    std::string t(trim(s));
    if (t.empty()) return std::nullopt;
    errno = 0;
    char* end = nullptr;
    long v = std::strtol(t.c_str(), &end, 10);
    // errno catches a number too big for long, *end catches leftovers such as "12px" or "3.5", and
    // the limits catch what fits a 64-bit long but not an int.
    if (errno || *end || v < std::numeric_limits<int>::min() || v > std::numeric_limits<int>::max())
        return std::nullopt;
    return int(v);
}

std::optional<float> parseFloat(std::string_view s) {
    std::string t(trim(s));
    if (t.empty()) return std::nullopt;
    errno = 0;
    char* end = nullptr;
    float v = std::strtof(t.c_str(), &end);
    // The whole text has to be used up, so "1.5m" fails, and a magnitude beyond float such as
    // "1e50" fails through errno.
    if (errno || *end) return std::nullopt;
    return v;
}

std::optional<int> roundHalfEven(float v) {
    if (!std::isfinite(v)) return std::nullopt;
    double r = std::nearbyint(double(v)); // the default rounding mode sends halves to even
    // Compared as double, which holds both int limits exactly; as a float the upper limit would
    // round up to 2147483648 and let that value through to an overflowing cast. 2.5 gives 2 and
    // 3.5 gives 4.
    if (r < double(std::numeric_limits<int>::min()) || r > double(std::numeric_limits<int>::max()))
        return std::nullopt;
    return int(r);
}
} // namespace

std::string Value::toString() const {
    switch (kind()) {
    case ValueKind::None:
        return "";
    case ValueKind::Bool:
        return *as<bool>() ? "True" : "False";
    case ValueKind::Int:
        return std::to_string(*as<int>());
    case ValueKind::Float:
        return fmtFloat(*as<float>());
    case ValueKind::String:
        return *as<std::string>();
    case ValueKind::Vec2: {
        auto v = *as<Vec2>();
        return "(" + fmtFloat(v.x) + ", " + fmtFloat(v.y) + ")";
    }
    case ValueKind::Vec3: {
        auto v = *as<Vec3>();
        return "(" + fmtFloat(v.x) + ", " + fmtFloat(v.y) + ", " + fmtFloat(v.z) + ")";
    }
    case ValueKind::Vec4: {
        auto v = *as<Vec4>();
        return "(" + fmtFloat(v.x) + ", " + fmtFloat(v.y) + ", " + fmtFloat(v.z) + ", " + fmtFloat(v.w) + ")";
    }
    case ValueKind::Quat: {
        auto v = *as<Quat>();
        return "(" + fmtFloat(v.x) + ", " + fmtFloat(v.y) + ", " + fmtFloat(v.z) + ", " + fmtFloat(v.w) + ")";
    }
    case ValueKind::Color: {
        auto v = *as<Color>();
        return "RGBA(" + fmtFloat(v.r) + ", " + fmtFloat(v.g) + ", " + fmtFloat(v.b) + ", " + fmtFloat(v.a) +
               ")";
    }
    case ValueKind::Object:
        return object() ? "object" : "null";
    case ValueKind::Asset: {
        auto& a = *as<std::shared_ptr<Asset>>();
        return a ? a->name : "null";
    }
    case ValueKind::Enum: {
        auto e = *as<EnumValue>();
        // The first enumerator with this value names it, so of two aliases the one listed earlier
        // is printed; an unlisted value prints as its number.
        if (e.type)
            for (auto& [n, v] : e.type->enumerators)
                if (v == e.value) return n;
        return std::to_string(e.value);
    }
    case ValueKind::Shared:
        return "shared";
    case ValueKind::List:
        return "list";
    case ValueKind::Record:
        return "record";
    }
    return "";
}

// The variants compare the kind before the payload, so integer 1 and float 1 are unequal.
bool Value::operator==(const Value& other) const {
    return data_ == other.data_;
}

std::optional<Value> convertValue(const Value& value, const ValueType& target) {
    ValueKind from = value.kind();
    switch (target.kind) {
    case ValueKind::None:
        return value; // a member or parameter that takes any value
    case ValueKind::Bool:
        switch (from) {
        case ValueKind::Bool:
            return value;
        case ValueKind::Int:
            return Value(*value.as<int>() != 0);
        case ValueKind::Float:
            return Value(*value.as<float>() != 0.0f);
        case ValueKind::String:
            if (auto b = parseBool(*value.as<std::string>())) return Value(*b);
            return std::nullopt;
        default:
            return std::nullopt;
        }
    case ValueKind::Int:
        switch (from) {
        case ValueKind::Bool:
            return Value(*value.as<bool>() ? 1 : 0);
        case ValueKind::Int:
            return value;
        case ValueKind::Float:
            if (auto i = roundHalfEven(*value.as<float>())) return Value(*i);
            return std::nullopt;
        case ValueKind::String:
            if (auto i = parseInt(*value.as<std::string>())) return Value(*i);
            return std::nullopt;
        default:
            return std::nullopt;
        }
    case ValueKind::Float:
        switch (from) {
        case ValueKind::Bool:
            return Value(*value.as<bool>() ? 1.0f : 0.0f);
        case ValueKind::Int:
            return Value(float(*value.as<int>()));
        case ValueKind::Float:
            return value;
        case ValueKind::String:
            if (auto f = parseFloat(*value.as<std::string>())) return Value(*f);
            return std::nullopt;
        default:
            return std::nullopt;
        }
    case ValueKind::String:
        switch (from) {
        case ValueKind::Bool:
            return Value(std::string(*value.as<bool>() ? "True" : "False"));
        case ValueKind::Int:
            return Value(std::to_string(*value.as<int>()));
        case ValueKind::Float:
            return Value(formatTwoDecimals(*value.as<float>()));
        case ValueKind::String:
            return value;
        default:
            return std::nullopt;
        }
    default:
        break;
    }
    // From here on the value passes unchanged or not at all.
    if (from != target.kind) return std::nullopt;
    switch (from) {
    case ValueKind::Object: {
        // Nothing, or an object of the declared type.
        Object* o = value.object();
        // An empty or dead handle fits any object type, so clearing a reference succeeds.
        if (!o || !target.type) return value;
        // typeid looks at the live object, so a handle to a derived component passes where its
        // base is declared; a class the registry does not find is refused.
        const TypeInfo* actual = TypeRegistry::find(typeid(*o));
        if (actual && actual->isA(*target.type)) return value;
        return std::nullopt;
    }
    case ValueKind::Enum:
    case ValueKind::Shared:
    case ValueKind::Record: {
        const TypeInfo* t = from == ValueKind::Enum     ? value.as<EnumValue>()->type
                            : from == ValueKind::Shared ? value.as<SharedValue>()->type
                                                        : value.as<RecordValue>()->type;
        // Refuses only a known mismatch: with either type unset, the matching kind is enough.
        if (target.type && t && !t->isA(*target.type)) return std::nullopt;
        return value;
    }
    default:
        return value;
    }
}

} // namespace peel
