#pragma once
#include <memory>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include "engine/core/asset.h"
#include "engine/core/color.h"
#include "engine/core/math.h"
#include "engine/core/object.h"

namespace peel {

struct TypeInfo;

enum class ValueKind : uint8_t {
    None,
    Bool,
    Int,
    Float,
    String,
    Vec2,
    Vec3,
    Vec4,
    Quat,
    Color,
    Object, // a scene object or component, by handle
    Asset,  // a shared resource
    Shared, // a record shared by reference
    Enum,
    List,
    Record, // a record copied by value: its fields by name
};

const char* valueKindName(ValueKind kind);

// The declared type of a field, property or argument.
struct ValueType {
    ValueType() = default;
    ValueType(ValueKind k, const TypeInfo* t = nullptr) : kind(k), type(t) {}
    ValueKind kind = ValueKind::None;
    const TypeInfo* type = nullptr;           // object, asset, shared, enum and record types
    std::shared_ptr<const ValueType> element; // list element type
    std::string describe() const;
    bool operator==(const ValueType& o) const;
};

class Value;

struct EnumValue {
    const TypeInfo* type = nullptr;
    int value = 0;
    bool operator==(const EnumValue& o) const { return value == o.value; }
};
struct SharedValue {
    const TypeInfo* type = nullptr;
    std::shared_ptr<void> pointer;
    bool operator==(const SharedValue& o) const { return pointer == o.pointer; }
};
struct RecordValue {
    const TypeInfo* type = nullptr;
    std::vector<std::pair<std::string, Value>> fields;
    const Value* find(std::string_view name) const;
    Value* find(std::string_view name);
    bool operator==(const RecordValue& o) const;
};

// What a Value holds, in ValueKind's order: a value's kind is the index of
// the alternative it holds (checked below the class).
using ValueData =
    std::variant<std::monostate, bool, int, float, std::string, Vec2, Vec3, Vec4, Quat, Color, ObjectId,
                 std::shared_ptr<Asset>, SharedValue, EnumValue, std::vector<Value>, RecordValue>;

// One small tagged value that crosses the registry.
class Value {
public:
    Value() = default;
    Value(bool v) : data_(v) {}
    Value(int v) : data_(v) {}
    Value(float v) : data_(v) {}
    Value(double v) : data_(float(v)) {}
    Value(const char* v) : data_(std::string(v)) {}
    Value(std::string v) : data_(std::move(v)) {}
    Value(const Vec2& v) : data_(v) {}
    Value(const Vec3& v) : data_(v) {}
    Value(const Vec4& v) : data_(v) {}
    Value(const Quat& v) : data_(v) {}
    Value(const Color& v) : data_(v) {}
    Value(ObjectId v) : data_(v) {}
    Value(std::shared_ptr<Asset> v) : data_(std::move(v)) {}
    Value(SharedValue v) : data_(std::move(v)) {}
    Value(EnumValue v) : data_(v) {}
    Value(std::vector<Value> v) : data_(std::move(v)) {}
    Value(RecordValue v) : data_(std::move(v)) {}

    ValueKind kind() const { return ValueKind(data_.index()); }
    bool isNone() const { return kind() == ValueKind::None; }

    template <class T> const T* as() const { return std::get_if<T>(&data_); }
    template <class T> T* as() { return std::get_if<T>(&data_); }

    // The object a handle value refers to, null when none or destroyed.
    Object* object() const;
    // The address of the payload for member access through the registry.
    void* address();

    std::string toString() const;
    bool operator==(const Value& other) const;

private:
    ValueData data_;
};

namespace detail {
template <ValueKind K, class T>
inline constexpr bool valueKindHolds = std::is_same_v<std::variant_alternative_t<size_t(K), ValueData>, T>;
} // namespace detail
static_assert(std::variant_size_v<ValueData> == size_t(ValueKind::Record) + 1,
              "one ValueKind per alternative");
static_assert(detail::valueKindHolds<ValueKind::None, std::monostate>);
static_assert(detail::valueKindHolds<ValueKind::Bool, bool>);
static_assert(detail::valueKindHolds<ValueKind::Int, int>);
static_assert(detail::valueKindHolds<ValueKind::Float, float>);
static_assert(detail::valueKindHolds<ValueKind::String, std::string>);
static_assert(detail::valueKindHolds<ValueKind::Vec2, Vec2>);
static_assert(detail::valueKindHolds<ValueKind::Vec3, Vec3>);
static_assert(detail::valueKindHolds<ValueKind::Vec4, Vec4>);
static_assert(detail::valueKindHolds<ValueKind::Quat, Quat>);
static_assert(detail::valueKindHolds<ValueKind::Color, Color>);
static_assert(detail::valueKindHolds<ValueKind::Object, ObjectId>);
static_assert(detail::valueKindHolds<ValueKind::Asset, std::shared_ptr<Asset>>);
static_assert(detail::valueKindHolds<ValueKind::Shared, SharedValue>);
static_assert(detail::valueKindHolds<ValueKind::Enum, EnumValue>);
static_assert(detail::valueKindHolds<ValueKind::List, std::vector<Value>>);
static_assert(detail::valueKindHolds<ValueKind::Record, RecordValue>);

inline bool RecordValue::operator==(const RecordValue& o) const {
    return type == o.type && fields == o.fields;
}

// Conversions used where designers copy a value into a member of another type:
// bool, integer, float and text convert among each other (floats into text
// with two decimals, floats to integers to the nearest with halves to even);
// any other value passes only into exactly its own type, and every value into
// a member or parameter declared as any value. Nothing when it fails.
std::optional<Value> convertValue(const Value& value, const ValueType& target);

// "0.00" formatting of a float.
std::string formatTwoDecimals(float v);

} // namespace peel
