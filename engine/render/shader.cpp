#include "engine/render/shader.h"

#include <map>
#include <sstream>

#include "engine/core/log.h"
#include "engine/reflect/type_builder.h"
#include "engine/scene/asset_paths.h"
#include "engine/scene/regular_file.h"

namespace peel {
std::string assetRoot() {
    return assetsRoot().string();
}

void setAssetRoot(std::string root) {
    setAssetsRoot(root);
}

std::string assetFile(const std::string& relative) {
    std::string error;
    auto file = resolveAssetPath(relative, error);
    return file ? file->string() : std::string();
}

bool readTextFile(const std::string& file, std::string& out) {
    std::string why;
    auto text = readRegularFile(file, why);
    if (!text) return false;
    out = std::move(*text);
    return true;
}

std::shared_ptr<Shader> Shader::find(const std::string& path) {
    std::string error;
    auto s = load(path, error);
    if (!s) logError(error);
    return s;
}

namespace {
std::map<std::string, std::weak_ptr<Shader>>& shaderCache() {
    static std::map<std::string, std::weak_ptr<Shader>> cache;
    return cache;
}
} // namespace

std::shared_ptr<Shader> Shader::load(const std::string& path, std::string& error) {
    auto& cache = shaderCache();
    if (auto it = cache.find(path); it != cache.end())
        if (auto s = it->second.lock()) return s;
    auto s = read(path, error);
    if (s) cache[path] = s;
    return s;
}

bool Shader::reload(const std::string& path, std::string& error) {
    auto& cache = shaderCache();
    auto it = cache.find(path);
    std::shared_ptr<Shader> used = it != cache.end() ? it->second.lock() : nullptr;
    if (!used) return true; // nothing draws with it
    auto fresh = read(path, error);
    return fresh && used->takeContentsOf(*fresh);
}

bool Shader::takeContentsOf(const Asset& fresh) {
    auto* s = dynamic_cast<const Shader*>(&fresh);
    if (!s) return false;
    vertexSource = s->vertexSource;
    fragmentSource = s->fragmentSource;
    blend = s->blend;
    depthWrite = s->depthWrite;
    cull = s->cull;
    renderQueue = s->renderQueue;
    touch();
    return true;
}

std::shared_ptr<Shader> Shader::read(const std::string& path, std::string& error) {
    // The two stages are files of their own: each is looked for through the
    // assets folders by itself.
    std::string vertex = assetFile(path + ".vert"), fragment = assetFile(path + ".frag");
    if (vertex.empty() || fragment.empty()) {
        error = cat("Shader ", path, ": not a path under assets/");
        return nullptr;
    }
    auto s = std::make_shared<Shader>();
    if (!readTextFile(vertex, s->vertexSource)) {
        error = cat("Shader ", path, ": cannot read ", path, ".vert");
        return nullptr;
    }
    if (!readTextFile(fragment, s->fragmentSource)) {
        error = cat("Shader ", path, ": cannot read ", path, ".frag");
        return nullptr;
    }
    // A first line "// peel: blend=alpha queue=3000 zwrite=off cull=off" sets the fixed state.
    auto head = s->fragmentSource.substr(0, s->fragmentSource.find('\n'));
    if (head.rfind("// peel:", 0) == 0) {
        std::istringstream words(head.substr(8));
        std::string w;
        while (words >> w) {
            if (w == "blend=alpha")
                s->blend = BlendMode::Alpha;
            else if (w == "blend=additive")
                s->blend = BlendMode::Additive;
            else if (w == "zwrite=off")
                s->depthWrite = false;
            else if (w == "cull=off")
                s->cull = false;
            else if (w.rfind("queue=", 0) == 0)
                s->renderQueue = std::atoi(w.c_str() + 6);
        }
    }
    s->name = path;
    s->path = path;
    return s;
}

PEEL_REFLECT(Shader, "Shader") {
    type.doc("A GLSL program: a vertex and a fragment body written to compile both as \"#version 330 core\" "
             "and as \"#version 300 es\" (the device adds the version line and the precision statement).");
}

} // namespace peel
