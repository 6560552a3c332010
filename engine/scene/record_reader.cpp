/*
 * Turns parsed JSON into typed engine values by following reflection data, and writes them onto a
 * live object. readRecordFields matches each key of a JSON object to a field or settable property,
 * readPlainValue converts the value by its declared kind, and withinDeclaredRange checks the
 * result before it is set. Lists and records recurse through readPlainValue, which carries the
 * JSON pointer and the depth along. Inside a value the first problem ends the reading and travels
 * up in a single JsonProblem; readRecordFields passes it to the JsonReader and goes on with the
 * next key.
 */
#include "engine/scene/record_reader.h"

#include <algorithm>

#include "engine/reflect/valid_range.h"
#include "engine/scene/asset_loader.h"

namespace peel {

namespace {

// Fills `problem` and returns nothing in one step, so a reader can refuse with a single return
// statement. Whatever `problem` held before is overwritten.
std::optional<Value> refuse(JsonProblem& problem, const std::string& pointer, std::string what) {
    problem = {pointer, std::move(what)};
    return std::nullopt;
}

// The fallback covers both a missing type and one with an empty name, so messages always have a
// word for it.
std::string typeName(const TypeInfo* t, const char* fallback) {
    return t && !t->name.empty() ? t->name : fallback;
}

std::optional<Value> readEnum(const Json& j, const ValueType& type, const std::string& pointer,
                              JsonProblem& problem) {
    // Names are gathered before the value is looked at because the refusals below list them. With
    // enumerators Off and On, `known` becomes "Off, On" and `oneOf` " (one of: Off, On)"; without
    // a type both stay empty and the message ends early.
    std::vector<std::string> names;
    if (type.type)
        for (auto& [n, v] : type.type->enumerators)
            names.push_back(n);
    std::string label = typeName(type.type, "enumeration");
    std::string known;
    for (auto& n : names)
        known += (known.empty() ? "" : ", ") + n;
    std::string oneOf = known.empty() ? "" : " (one of: " + known + ")";
    if (j.is_string()) {
        const std::string& name = j.get_ref<const std::string&>();
        if (type.type)
            if (auto v = type.type->enumValue(name)) return Value(EnumValue{type.type, *v});
        return refuse(problem, pointer,
                      label + " has no value " + inQuotes(name) + didYouMean(name, names) + oneOf);
    }
    // jsonInt comes first, so a number that is no int is refused in the common wording before any
    // enumerator is compared.
    if (j.is_number()) {
        std::string why;
        auto n = jsonInt(j, why);
        if (!n) return refuse(problem, pointer, why);
        // A number must be one of the enumerators: anything else has no meaning to the component.
        if (type.type)
            for (auto& [name, v] : type.type->enumerators)
                if (v == *n) return Value(EnumValue{type.type, *n});
        return refuse(problem, pointer, label + " has no value " + std::to_string(*n) + oneOf);
    }
    return refuse(problem, pointer,
                  "expected a " + label + " value by name or number, got " + describeJson(j));
}

std::optional<Value> readAsset(const Json& j, const ValueType& type, const std::string& pointer,
                               JsonProblem& problem) {
    // Null is a valid value here: it gives an empty asset pointer, still typed as an asset, not an
    // empty Value.
    if (j.is_null()) return Value(std::shared_ptr<Asset>());
    std::string label = type.type ? assetTypeName(*type.type) : std::string("asset");
    // Exactly one key is accepted, so even a "//" comment key beside "asset" is refused. The
    // contains test must stay ahead of the lookup below, since operator[] on a const Json may not
    // be used with a missing key.
    if (!j.is_object() || j.size() != 1 || !j.contains("asset"))
        return refuse(problem, pointer,
                      "expected an asset {\"asset\": \"path/under/assets\"} (" + label + ") or null, got " +
                          describeJson(j));
    const Json& path = j["asset"];
    // Problems with the path itself are reported one level deeper, at "/mesh/asset" for a member
    // "/mesh", while a wrong shape is reported at the member.
    std::string at = jsonAt(pointer, "asset");
    if (!path.is_string())
        return refuse(problem, at, "expected a path under assets/, got " + describeJson(path));
    if (!type.type) return refuse(problem, pointer, "this member's asset type is not known");
    std::string why;
    auto asset = loadAsset(*type.type, path.get<std::string>(), why);
    if (!asset) return refuse(problem, at, why);
    return Value(std::move(asset));
}

std::optional<Value> readAny(const Json& j, const std::string& pointer, JsonProblem& problem, int depth) {
    std::string why;
    if (j.is_null()) return Value();
    if (j.is_boolean()) return Value(j.get<bool>());
    // Whole numbers are tried as int first, so 3 becomes an int and 3.0 a float. One too large for
    // int, such as 3000000000, is not refused here but falls through to the float branch.
    if (j.is_number_integer() || j.is_number_unsigned())
        if (auto v = jsonInt(j, why)) return Value(*v);
    if (j.is_number()) {
        if (auto v = jsonFloat(j, why)) return Value(*v);
        return refuse(problem, pointer, why);
    }
    if (j.is_string()) return Value(j.get<std::string>());
    if (j.is_array()) {
        std::vector<Value> items;
        for (size_t i = 0; i < j.size(); ++i) {
            // Items go back through readPlainValue rather than readAny, so its depth limit also
            // bounds arrays nested in arrays.
            auto item = readPlainValue(j[i], ValueType{}, jsonAt(pointer, i), problem, depth + 1);
            if (!item) return std::nullopt;
            items.push_back(std::move(*item));
        }
        return Value(std::move(items));
    }
    return refuse(problem, pointer,
                  "expected a bool, number, string, null or an array of those, got " + describeJson(j));
}

// The fields of a record type, each read and range-checked, onto `apply`.
template <class Apply>
bool readFields(const Json& j, const TypeInfo& type, const std::string& pointer, JsonProblem& problem,
                int depth, Apply&& apply) {
    // Stops at the first bad field, when earlier fields have already gone to `apply`. The target
    // must therefore be something the caller can throw away, as the fresh object in readPlainValue
    // is. Fields the file leaves out are not touched.
    for (auto& [key, value] : j.items()) {
        if (isCommentKey(key)) continue;
        const FieldInfo* f = type.findField(key);
        std::string at = jsonAt(pointer, key);
        if (!f) {
            std::vector<std::string> names;
            for (const FieldInfo* x : type.allFields())
                names.push_back(x->name);
            problem = {at, type.name + " has no field " + inQuotes(key) + didYouMean(key, names)};
            return false;
        }
        auto v = readPlainValue(value, f->type, at, problem, depth + 1);
        if (!v) return false;
        std::string why;
        if (!withinDeclaredRange(f->attributes, *v, why)) {
            problem = {at, why};
            return false;
        }
        apply(*f, std::move(*v));
    }
    return true;
}

} // namespace

// Kinds that can hold other values, or refer to a scene object, are not leaves. The default branch
// makes any kind not listed here a leaf, so a new container kind has to be added to the list.
bool isLeafKind(ValueKind kind) {
    switch (kind) {
    case ValueKind::None:
    case ValueKind::Object:
    case ValueKind::List:
    case ValueKind::Record:
    case ValueKind::Shared:
        return false;
    default:
        return true;
    }
}

std::optional<Value> readPlainValue(const Json& j, const ValueType& type, const std::string& pointer,
                                    JsonProblem& problem, int depth) {
    // Each array item or record field adds one to `depth`, and a value exactly at maxValueDepth is
    // still read. Testing before the switch stops the recursion for every kind, including record
    // types that contain themselves.
    if (depth > maxValueDepth)
        return refuse(problem, pointer,
                      "values nest deeper than " + std::to_string(maxValueDepth) + " levels");
    std::string why;
    // `why` is captured by reference: the json... call in the argument runs before this body, so
    // its message is already there when the value is missing.
    auto leaf = [&](auto v) -> std::optional<Value> {
        if (v) return Value(*v);
        return refuse(problem, pointer, why);
    };
    switch (type.kind) {
    case ValueKind::None:
        return readAny(j, pointer, problem, depth);
    case ValueKind::Bool:
        return leaf(jsonBool(j, why));
    case ValueKind::Int:
        return leaf(jsonInt(j, why));
    case ValueKind::Float:
        return leaf(jsonFloat(j, why));
    case ValueKind::String:
        return leaf(jsonString(j, why));
    case ValueKind::Vec2:
        return leaf(jsonVec2(j, why));
    case ValueKind::Vec3:
        return leaf(jsonVec3(j, why));
    case ValueKind::Vec4:
        return leaf(jsonVec4(j, why));
    case ValueKind::Quat:
        return leaf(jsonRotation(j, why));
    case ValueKind::Color:
        return leaf(jsonColor(j, why));
    case ValueKind::Enum:
        return readEnum(j, type, pointer, problem);
    case ValueKind::Asset:
        return readAsset(j, type, pointer, problem);
    case ValueKind::Object:
        return refuse(problem, pointer,
                      "a reference to a scene object can only be set in a scene or template file");
    case ValueKind::List: {
        if (!j.is_array())
            return refuse(problem, pointer,
                          "expected an array (" + type.describe() + "), got " + describeJson(j));
        // A list without a declared element type reads its items with a default ValueType.
        ValueType element = type.element ? *type.element : ValueType{};
        std::vector<Value> items;
        for (size_t i = 0; i < j.size(); ++i) {
            auto item = readPlainValue(j[i], element, jsonAt(pointer, i), problem, depth + 1);
            // One bad item refuses the whole list, and `problem` already names that item, for
            // example "/points/2".
            if (!item) return std::nullopt;
            items.push_back(std::move(*item));
        }
        return Value(std::move(items));
    }
    case ValueKind::Record:
    case ValueKind::Shared: {
        bool shared = type.kind == ValueKind::Shared;
        // Null means no object for a shared record. A plain record has no such state, so null
        // reaches the object test below and is refused.
        if (shared && j.is_null()) return Value();
        std::string label = typeName(type.type, "record");
        if (!type.type || !type.type->defined || !type.type->createShared)
            return refuse(problem, pointer, label + " cannot be made from a file");
        if (!j.is_object())
            return refuse(problem, pointer,
                          "expected an object with the fields of " + label + ", got " + describeJson(j));
        // Fields are written onto a newly made object, so those missing from the file keep the
        // values createShared gave them. On failure the object is dropped and nothing half-filled
        // gets out.
        auto fresh = type.type->createShared();
        bool ok = readFields(j, *type.type, pointer, problem, depth,
                             [&](const FieldInfo& f, Value v) { f.set(fresh.get(), v); });
        if (!ok) return std::nullopt;
        if (shared) return Value(SharedValue{type.type, fresh});
        // A plain record is handed on as name and value pairs, read back from the object for every
        // field, not just those in the file. A shared one hands on the object itself.
        RecordValue r{type.type, {}};
        for (const FieldInfo* f : type.type->allFields())
            r.fields.emplace_back(f->name, f->get(fresh.get()));
        return Value(std::move(r));
    }
    }
    // Reached only by a kind that has no case above, since every case returns.
    return refuse(problem, pointer, "this member's type cannot be set from a file");
}

// Without a ValidRange attribute everything passes, and so do values that are not a float, int or
// vector. `why` is written only on failure: with a range from 0 to 4, the value 5 gives "expected
// a number from 0 to 4, got 5".
bool withinDeclaredRange(const AttributeList& attributes, const Value& value, std::string& why) {
    const ValidRange* valid = findAttribute<ValidRange>(attributes);
    if (!valid) return true;
    const NumberRange& range = valid->range;
    auto words = [&] { return rangeWords(range); };
    auto check = [&](double v, const char* what) {
        if (range.contains(v)) return true;
        why = std::string("expected ") + what + " " + words() + ", got " + NumberRange::format(v);
        return false;
    };
    // Walks the vector as an array starting at `x`, which relies on its components being
    // consecutive floats in order. The first one out of range is reported: (1, 7, 9) against 0 to
    // 4 names index 1.
    auto components = [&](const float* c, int n) {
        for (int i = 0; i < n; ++i)
            if (!range.contains(c[i])) {
                why = "expected every component " + words() + ", got " + NumberRange::format(c[i]) +
                      " at index " + std::to_string(i);
                return false;
            }
        return true;
    };
    if (auto f = value.as<float>()) return check(*f, "a number");
    if (auto i = value.as<int>()) return check(*i, "a whole number");
    if (auto v = value.as<Vec2>()) return components(&v->x, 2);
    if (auto v = value.as<Vec3>()) return components(&v->x, 3);
    if (auto v = value.as<Vec4>()) return components(&v->x, 4);
    return true;
}

// `self` must point to an object of `type`, because the setters write through it untyped. Good
// values are set even when other keys fail, so false can leave the object partly updated. An
// absent or non-object `object` gives false with no error reported.
bool readRecordFields(JsonReader& reader, const JsonAt& object, const TypeInfo& type, void* self,
                      const std::vector<std::string>& ownKeys) {
    if (!object || !object->is_object()) return false;
    bool ok = true;
    for (auto& [key, value] : object->items()) {
        // `ownKeys` are skipped before any lookup, so a field of the same name is not set from
        // here.
        if (isCommentKey(key) || std::find(ownKeys.begin(), ownKeys.end(), key) != ownKeys.end()) continue;
        std::string at = jsonAt(object.pointer, key);
        const FieldInfo* f = type.findField(key);
        // A field wins over a property of the same name. A property without a setter counts as
        // unknown and is left out of the suggestions.
        const PropertyInfo* p = f ? nullptr : type.findProperty(key);
        if (!f && !(p && p->set)) {
            std::vector<std::string> names = ownKeys;
            for (const FieldInfo* x : type.allFields())
                names.push_back(x->name);
            for (const PropertyInfo* x : type.allProperties())
                if (x->set) names.push_back(x->name);
            std::string list;
            for (auto& n : names)
                list += (list.empty() ? "" : ", ") + n;
            reader.error(at, "unknown key " + inQuotes(key) + didYouMean(key, names) + " (" + type.name +
                                 " has " + list + ")");
            ok = false;
            continue;
        }
        JsonProblem problem;
        auto v = readPlainValue(value, f ? f->type : p->type, at, problem);
        std::string why;
        // Dropping the value sends a range failure down the same path as a failed read, so each
        // key reports one error.
        if (v && !withinDeclaredRange(f ? f->attributes : p->attributes, *v, why))
            problem = {at, why}, v.reset();
        if (!v) {
            // `problem.pointer` may lie deeper than `at`, such as an item inside a list, so it is
            // the one reported.
            reader.error(problem.pointer, problem.what);
            ok = false;
            continue;
        }
        // A setter can still turn down a value that passed the range check; that counts as an
        // error of this key, and the loop goes on.
        if (!(f ? f->set(self, *v) : p->set(self, *v))) {
            reader.error(at, type.name + "." + key + " refused the value");
            ok = false;
        }
    }
    return ok;
}

} // namespace peel
