#pragma once
#include <memory>
#include <string>

#include "engine/core/asset.h"

namespace peel {

// How two surfaces combine their friction or bounciness.
enum class PhysicMaterialCombine { Average = 0, Minimum = 1, Multiply = 2, Maximum = 3 };

// The surface of a collider: friction and bounciness under a name. Loaded
// from a JSON file ({"name": ..., "dynamicFriction": ..., "staticFriction":
// ..., "bounciness": ...}) or made in code. A collider hands out its own
// instance, named "<name> (Instance)".
class PhysicMaterial : public Asset {
public:
    PhysicMaterial() = default;
    explicit PhysicMaterial(std::string materialName) { name = std::move(materialName); }

    float dynamicFriction = 0.6f;
    float staticFriction = 0.6f;
    float bounciness = 0;
    PhysicMaterialCombine frictionCombine = PhysicMaterialCombine::Average;
    PhysicMaterialCombine bounceCombine = PhysicMaterialCombine::Average;

    // A copy of `source` named "<name> (Instance)".
    static std::shared_ptr<PhysicMaterial> instanceOf(const PhysicMaterial& source);
};

} // namespace peel
