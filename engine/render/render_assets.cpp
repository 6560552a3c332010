// Asset loaders of the rendering layer. Meshes: the built-in shapes by
// "meshes/<name>" (see procedural_mesh.h). Materials: assets/materials/*.json.
// Textures: PNG files, or "textures/procedural/<checker|strip|dot|white>".
// Shaders: "shaders/<name>" for the pair <name>.vert and <name>.frag.
#include "engine/core/log.h"
#include "engine/render/material.h"
#include "engine/render/procedural_mesh.h"
#include "engine/render/shader.h"
#include "engine/scene/asset_loader.h"

namespace peel {
namespace {

// The error text is written only when the path names no built-in mesh; the null result is returned
// with it.
std::shared_ptr<Asset> loadMesh(const std::string& path, std::string& error) {
    auto m = procedural::byPath(path);
    if (!m)
        error = cat(
            path,
            ": no such built-in mesh (meshes/cube, sphere, capsule, cylinder, plane, quad, humanoid, grass)");
    return m;
}

std::shared_ptr<Asset> loadMaterial(const std::string& path, std::string& error) {
    return Material::load(path, error);
}

std::shared_ptr<Asset> loadTexture(const std::string& path, std::string& error) {
    const std::string proc = "textures/procedural/";
    std::shared_ptr<Texture> t;
    // Searching backwards from position 0 can match only at the start, so this tests for the
    // prefix without scanning the path.
    if (path.rfind(proc, 0) == 0) {
        std::string kind = path.substr(proc.size());
        if (kind == "checker")
            t = Texture::checker(64, 8, Color(0.85f, 0.85f, 0.85f), Color(0.35f, 0.35f, 0.4f));
        else if (kind == "strip")
            t = Texture::strip(5, 32);
        else if (kind == "dot")
            t = Texture::dot(32);
        else if (kind == "white")
            t = Texture::solid(Color::white());
        // The name after the prefix must match exactly; otherwise t is still null here and the
        // caller gets the list of names.
        if (!t) error = cat(path, ": unknown procedural texture (checker, strip, dot, white)");
    } else {
        // Other paths are taken as files, and loadPng is given error to report through.
        t = Texture::loadPng(assetFile(path), error);
    }
    return t;
}

std::shared_ptr<Asset> loadShader(const std::string& path, std::string& error) {
    return Shader::load(path, error);
}

// These objects are constructed during static initialization, and nothing else here refers to
// them. If this code goes into a static library, the linker may drop it unless something pulls it
// in.
const AssetLoaderRegistration meshLoader("Mesh", loadMesh);
const AssetLoaderRegistration materialLoader("Material", loadMaterial);
const AssetLoaderRegistration textureLoader("Texture", loadTexture);
const AssetLoaderRegistration shaderLoader("Shader", loadShader);

} // namespace
} // namespace peel
