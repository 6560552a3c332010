#pragma once
// Values read against the registry's declared types. Scene files and asset
// files (surface materials, mixer groups, clips) accept a registered field by
// the same rule: what a scene's "fields" take, an asset file's keys take too.
#include <optional>
#include <string>
#include <vector>

#include "engine/reflect/type_registry.h"
#include "engine/scene/json_reader.h"

namespace peel {

// Lists of lists and records in records nest at most this deep.
inline constexpr int maxValueDepth = 48;

// A value that holds no reference to a scene object: bool, numbers, strings,
// vectors, rotations, colours, enumerations (by name or enumerator number),
// assets ({"asset": path}) and lists and records of those. Nothing, with the
// problem's pointer and message in `problem`, when the value does not fit.
// `type` kinds this cannot read (scene objects, event lists) are problems too.
std::optional<Value> readPlainValue(const Json& j, const ValueType& type, const std::string& pointer,
                                    JsonProblem& problem, int depth = 0);

// Whether readPlainValue reads values of this kind on its own (the scene
// loader reads the others: references, lists and records that may hold them).
bool isLeafKind(ValueKind kind);

// The range a member declares it can take at all (ValidRange), applied to a
// number or to every component of a vector. False with "expected ..." in `why`.
bool withinDeclaredRange(const AttributeList& attributes, const Value& value, std::string& why);

// Fills `self`, a registered record or asset of `type`, from the keys of
// `object`, by the rules of a component's "fields" in a scene: an unknown key
// or a value that does not fit is an error. Keys in `ownKeys` (read by the
// caller) and comments are skipped. False when any key was refused.
bool readRecordFields(JsonReader& reader, const JsonAt& object, const TypeInfo& type, void* self,
                      const std::vector<std::string>& ownKeys = {});

} // namespace peel
