#pragma once
#include <string>

#include "engine/reflect/type_registry.h"

namespace peel {

// Marks a text field (or a list of them) that names one of an avatar's
// virtual inputs. `peelrun check` looks the name up on the avatar the
// component sits on or under, or, for a component outside every avatar (a
// post-processor of an input layout), on every avatar of the scene; with no
// avatar in the file there is nothing to hold it to.
class VirtualInputName : public FieldAttribute {
public:
    std::string describe() const override { return "VirtualInputName"; }
    void checkValue(Object& owner, const std::string& member, const Value& value,
                    CheckReport& report) const override;
};

} // namespace peel
