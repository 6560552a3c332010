#pragma once
#include <string>

#include "engine/reflect/type_registry.h"

namespace peel {

// Marks a text field that names a scene to load by its path under assets/
// ("scenes/home.json"). `peelrun check` refuses a path that names no scene
// file, with the nearest file of its folder as the suggestion.
class ScenePath : public FieldAttribute {
public:
    std::string describe() const override { return "ScenePath"; }
    void checkValue(Object& owner, const std::string& member, const Value& value,
                    CheckReport& report) const override;
};

} // namespace peel
