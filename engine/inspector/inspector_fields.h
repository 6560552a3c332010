#pragma once
// An object's registered members as the inspector shows and edits them,
// honouring the field attributes: hidden fields are not there, read-only ones
// are shown but refuse edits (those set before play accept them while the
// game is held), lockable ones refuse edits while locked, a range or a
// (minimum, maximum) pair refuses values outside it.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/reflect/type_registry.h"
#include "engine/reflect/value.h"

namespace peel {

struct InspectorEdit {
    bool ok = true;
    std::string why; // what refused the edit
    explicit operator bool() const { return ok; }
    static InspectorEdit refused(std::string why) { return {false, std::move(why)}; }
};

struct FieldRow {
    std::string label; // "volume", "[2]"
    std::string path;  // how edits name it: "sounds/2/volume"
    ValueType type;
    Value value;
    std::string header; // a heading the registry shows above the field
    bool property = false;
    bool readOnly = false;
    std::string readOnlyWhy; // "run-time state", "set before play: hold the game to edit", "no setter"
    bool lockable = false;
    bool locked = false;
    bool hasRange = false; // numbers within [low, high]
    bool minMax = false;   // a (minimum, maximum) pair within [low, high]
    float low = 0, high = 0;
    std::vector<FieldRow> children; // a record's fields, a list's items, an event's listeners
};

// Which (object, path) pairs the designer has locked.
using LockQuery = std::function<bool(const Object&, std::string_view path)>;

struct FieldContext {
    bool held = false; // the game is held: fields set before play may be edited
    LockQuery locked;
};

// The rows of an object's fields.
std::vector<FieldRow> fieldRows(const Object& target, const FieldContext& context);
// The rows of an object's properties, without those its type `except` declares.
std::vector<FieldRow> propertyRows(const Object& target, const FieldContext& context,
                                   const TypeInfo* except = nullptr);
// The rows of the named members only (a transform's local pose, a game object's name...).
std::vector<FieldRow> memberRows(const Object& target, const std::vector<std::string>& names,
                                 const FieldContext& context);

// Sets the member at `path` ("speed", "stats/hp", "sounds/2/volume") through
// the registry, as the rows describe it; refused with the reason otherwise.
InspectorEdit editField(Object& target, std::string_view path, const Value& value,
                        const FieldContext& context);

// "Target.method(argument)" of an event's persistent listener.
std::string describeListener(const Value& listener);

} // namespace peel
