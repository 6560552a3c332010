/*
 * Makes surface materials available to the rest of the engine: copies them, describes their fields
 * to the reflection system and loads them from JSON. The loader walks the same field registration
 * that is declared here, so a newly registered field becomes a key in material files without a
 * change to the loading code.
 */
#include "engine/physics/physic_material.h"

#include <filesystem>

#include "engine/reflect/type_builder.h"
#include "engine/reflect/valid_range.h"
#include "engine/scene/asset_loader.h"
#include "engine/scene/asset_paths.h"
#include "engine/scene/record_reader.h"

namespace peel {

std::shared_ptr<PhysicMaterial> PhysicMaterial::instanceOf(const PhysicMaterial& source) {
    auto m = std::make_shared<PhysicMaterial>(source);
    m->name = source.name + " (Instance)";
    // The copy keeps every value of the source but not its file path. An instance of an instance
    // gets the suffix twice.
    m->path.clear();
    return m;
}

PEEL_REFLECT(PhysicMaterialCombine, "PhysicMaterialCombine") {
    type.doc("How the values of two touching surfaces combine: average, smaller, product or larger.");
    type.enumerator("Average", PhysicMaterialCombine::Average)
        .enumerator("Minimum", PhysicMaterialCombine::Minimum)
        .enumerator("Multiply", PhysicMaterialCombine::Multiply)
        .enumerator("Maximum", PhysicMaterialCombine::Maximum);
}

// The name is a property with only a getter, not a field, so the loader has to read it by itself.
// The ranges belong to the registration; C++ code writing a member directly does not pass through
// them.
PEEL_REFLECT(PhysicMaterial, "PhysicMaterial") {
    type.doc("The surface of a collider: friction and bounciness under a name.");
    type.field("dynamicFriction", &PhysicMaterial::dynamicFriction, ValidRange(NumberRange::atLeast(0)))
        .doc("Friction while sliding, 0 and up.")
        .field("staticFriction", &PhysicMaterial::staticFriction, ValidRange(NumberRange::atLeast(0)))
        .doc("Friction at rest, 0 and up.")
        .field("bounciness", &PhysicMaterial::bounciness, ValidRange(NumberRange::between(0, 1)))
        .doc("Fraction of speed kept on a bounce, 0 to 1.")
        .field("frictionCombine", &PhysicMaterial::frictionCombine)
        .doc("How the frictions of two touching surfaces combine.")
        .field("bounceCombine", &PhysicMaterial::bounceCombine)
        .doc("How the bounciness of two touching surfaces combines.")
        .property("name", [](const PhysicMaterial& m) { return m.name; })
        .doc("The material's name, as collision material events name it.");
}

namespace {
// A surface material file: {"name": "Ice", "dynamicFriction": 0.05, ...}; every
// registered field of PhysicMaterial is a key.
std::shared_ptr<Asset> loadPhysicMaterial(const std::string& relative, std::string& error) {
    auto reader = readAssetJson(relative, error);
    if (!reader) return nullptr;
    auto m = std::make_shared<PhysicMaterial>();
    // Fallback name with two extensions removed: "ice.material.json" gives "ice". A "name" key in
    // the file replaces it.
    m->name = std::filesystem::path(relative).stem().stem().string();
    JsonAt top = reader->top();
    if (reader->isObject(top, "an object of the material's fields")) {
        if (auto name = reader->getString(reader->member(top, "name"))) m->name = *name;
        readRecordFields(*reader, top, TypeRegistry::of<PhysicMaterial>(), m.get(), {"name"});
    }
    return reader->result(m, error);
}
// Constructed during static initialization, so no other code has to call the loader by name.
const AssetLoaderRegistration physicMaterialLoader("PhysicMaterial", loadPhysicMaterial);
} // namespace

} // namespace peel
