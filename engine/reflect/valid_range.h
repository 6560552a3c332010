#pragma once
#include "engine/core/number_range.h"
#include "engine/reflect/type_registry.h"

namespace peel {

// The values a number field (or every component of a vector field) can take
// at all, unlike InspectorRange, which only shapes the inspector's slider.
// A scene or asset file that sets a value outside is refused with the range
// in the message: `.field("radius", &SphereCollider::radius, ValidRange(NumberRange::above(0)))`.
class ValidRange : public FieldAttribute {
public:
    explicit ValidRange(NumberRange range) : range(range) {}
    NumberRange range;
};

} // namespace peel
