/*
 * Feeds a table of source values and target kinds through convertValue and compares each result
 * with the expected value, or with an expected refusal. A single loop checks all rows, so a new
 * conversion rule needs only a new row.
 */
#include <gtest/gtest.h>

#include "engine/reflect/value.h"

namespace peel {
namespace {

struct Case {
    Value from;
    ValueKind to;
    // Empty means the conversion must be refused, as for "yes" to Bool.
    std::optional<Value> expected;
};

TEST(Conversion, TableOfBoolIntegerFloatAndText) {
    // Floats round to the nearest integer with ties going to the even one: 2.5 gives 2, 3.5 gives
    // 4. 1e20 doesn't fit an int and is refused.
    std::vector<Case> cases = {
        {Value(true), ValueKind::Int, Value(1)},
        {Value(false), ValueKind::Float, Value(0.0f)},
        {Value(true), ValueKind::String, Value("True")},
        {Value(0), ValueKind::Bool, Value(false)},
        {Value(-3), ValueKind::Bool, Value(true)},
        {Value(7), ValueKind::Float, Value(7.0f)},
        {Value(-42), ValueKind::String, Value("-42")},
        {Value(0.0f), ValueKind::Bool, Value(false)},
        {Value(0.1f), ValueKind::Bool, Value(true)},
        {Value(2.5f), ValueKind::Int, Value(2)},
        {Value(3.5f), ValueKind::Int, Value(4)},
        {Value(-2.5f), ValueKind::Int, Value(-2)},
        {Value(2.6f), ValueKind::Int, Value(3)},
        {Value(0.5f), ValueKind::String, Value("0.50")},
        {Value(12.345f), ValueKind::String, Value("12.35")},
        {Value("  TRUE "), ValueKind::Bool, Value(true)},
        {Value("False"), ValueKind::Bool, Value(false)},
        {Value("yes"), ValueKind::Bool, std::nullopt},
        {Value(" 17 "), ValueKind::Int, Value(17)},
        {Value("1.5"), ValueKind::Int, std::nullopt},
        {Value("1.5"), ValueKind::Float, Value(1.5f)},
        {Value("abc"), ValueKind::Float, std::nullopt},
        {Value(1e20f), ValueKind::Int, std::nullopt},
        {Value(Vec3(1, 2, 3)), ValueKind::Vec3, Value(Vec3(1, 2, 3))},
        {Value(Vec3(1, 2, 3)), ValueKind::String, std::nullopt},
        {Value(Vec3(1, 2, 3)), ValueKind::Vec2, std::nullopt},
        {Value(Color(1, 0, 0, 1)), ValueKind::Color, Value(Color(1, 0, 0, 1))},
    };
    for (auto& c : cases) {
        // Names the row in any failure message.
        SCOPED_TRACE(c.from.toString() + " -> " + valueKindName(c.to));
        auto got = convertValue(c.from, ValueType{c.to});
        // A mismatch here ends the whole test, skipping later rows; past it, a filled result
        // implies a filled expectation, so both can be dereferenced.
        ASSERT_EQ(got.has_value(), c.expected.has_value());
        if (got) {
            EXPECT_EQ(*got, *c.expected);
        }
    }
}

} // namespace
} // namespace peel
