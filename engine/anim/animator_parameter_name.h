#pragma once
#include <string>

#include "engine/reflect/type_registry.h"

namespace peel {

// Marks a text field that names a parameter of the Animator on the same
// object. `peelrun check` looks the name up among the parameters the scene
// gives that animator; an object without an animator, or one whose
// parameters the scene leaves empty (code declares them), is not held to it.
class AnimatorParameterName : public FieldAttribute {
public:
    std::string describe() const override { return "AnimatorParameterName"; }
    void checkValue(Object& owner, const std::string& member, const Value& value,
                    CheckReport& report) const override;
};

} // namespace peel
