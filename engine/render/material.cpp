#include "engine/render/material.h"

#include <nlohmann/json.hpp>

#include "engine/core/log.h"
#include "engine/reflect/type_builder.h"

namespace peel {

void Material::setColor(const std::string& name, const Color& c) {
    colors_[name] = c;
    ++version_;
}
Color Material::getColor(const std::string& name) const {
    auto it = colors_.find(name);
    return it == colors_.end() ? Color::white() : it->second;
}
void Material::setVector(const std::string& name, const Vec4& v) {
    vectors_[name] = v;
    ++version_;
}
Vec4 Material::getVector(const std::string& name) const {
    auto it = vectors_.find(name);
    return it == vectors_.end() ? Vec4(0) : it->second;
}
void Material::setFloat(const std::string& name, float v) {
    floats_[name] = v;
    ++version_;
}
float Material::getFloat(const std::string& name) const {
    auto it = floats_.find(name);
    return it == floats_.end() ? 0.0f : it->second;
}
void Material::setTexture(const std::string& name, std::shared_ptr<Texture> t) {
    textures_[name].texture = std::move(t);
    ++version_;
}
std::shared_ptr<Texture> Material::getTexture(const std::string& name) const {
    auto it = textures_.find(name);
    return it == textures_.end() ? nullptr : it->second.texture;
}
void Material::setTextureOffset(const std::string& name, Vec2 offset) {
    textures_[name].offset = offset;
    ++version_;
}
Vec2 Material::getTextureOffset(const std::string& name) const {
    auto it = textures_.find(name);
    return it == textures_.end() ? Vec2(0) : it->second.offset;
}
void Material::setTextureScale(const std::string& name, Vec2 scale) {
    textures_[name].scale = scale;
    ++version_;
}
Vec2 Material::getTextureScale(const std::string& name) const {
    auto it = textures_.find(name);
    return it == textures_.end() ? Vec2(1) : it->second.scale;
}
bool Material::hasProperty(const std::string& name) const {
    return colors_.count(name) || vectors_.count(name) || floats_.count(name) || textures_.count(name);
}

namespace {
using nlohmann::json;

bool numbers(const json& j, size_t lo, size_t hi, float* out) {
    if (!j.is_array() || j.size() < lo || j.size() > hi) return false;
    for (size_t i = 0; i < j.size(); ++i) {
        if (!j[i].is_number()) return false;
        out[i] = j[i].get<float>();
    }
    return true;
}

std::shared_ptr<Texture> textureFrom(const json& j, const std::string& where, const std::string& key,
                                     std::string& error) {
    if (!j.is_string()) {
        error = cat(where, ": /", key, ": expected a texture path or \"procedural:NAME\"");
        return nullptr;
    }
    std::string s = j.get<std::string>();
    if (s.rfind("procedural:", 0) == 0) {
        std::string kind = s.substr(11);
        if (kind == "checker")
            return Texture::checker(64, 8, Color(0.85f, 0.85f, 0.85f), Color(0.35f, 0.35f, 0.4f));
        if (kind == "strip") return Texture::strip(5, 32);
        if (kind == "dot") return Texture::dot(32);
        if (kind == "white") return Texture::solid(Color::white());
        if (kind == "black") return Texture::solid(Color::black());
        error = cat(where, ": /", key, ": unknown procedural texture \"", kind, "\"");
        return nullptr;
    }
    std::string file = assetFile(s);
    if (file.empty()) {
        error = cat(where, ": /", key, ": \"", s, "\" is not a path under assets/");
        return nullptr;
    }
    auto t = Texture::loadPng(file, error);
    if (t)
        t->path = s;
    else
        error = cat(where, ": /", key, ": ", error);
    return t;
}
} // namespace

std::shared_ptr<Material> Material::fromJson(const std::string& text, const std::string& where,
                                             std::string& error) {
    json j = json::parse(text, nullptr, false);
    if (j.is_discarded() || !j.is_object()) {
        error = cat(where, ": not a JSON object");
        return nullptr;
    }
    auto m = std::make_shared<Material>();
    std::string shaderPath = "shaders/lit";
    if (j.contains("shader")) {
        if (!j["shader"].is_string()) {
            error = cat(where, ": /shader: expected a string");
            return nullptr;
        }
        shaderPath = j["shader"].get<std::string>();
    }
    std::string shaderError;
    m->shader = Shader::load(shaderPath, shaderError);
    if (!m->shader) {
        error = cat(where, ": /shader: cannot load \"", shaderPath, "\" (", shaderError, ")");
        return nullptr;
    }
    auto color = [&](const json& v, const std::string& key, Color& out) {
        float c[4] = {1, 1, 1, 1};
        if (!numbers(v, 3, 4, c)) {
            error = cat(where, ": /", key, ": expected [r, g, b] or [r, g, b, a]");
            return false;
        }
        out = Color(c[0], c[1], c[2], c[3]);
        return true;
    };
    for (auto& [key, v] : j.items()) {
        if (key == "shader") continue;
        if (key == "color") {
            Color c;
            if (!color(v, key, c)) return nullptr;
            m->setColor(c);
        } else if (key == "texture") {
            auto t = textureFrom(v, where, key, error);
            if (!t) return nullptr;
            m->setMainTexture(t);
        } else if (key == "offset" || key == "scale") {
            float o[2];
            if (!numbers(v, 2, 2, o)) {
                error = cat(where, ": /", key, ": expected [x, y]");
                return nullptr;
            }
            if (key == "offset")
                m->setMainTextureOffset({o[0], o[1]});
            else
                m->setTextureScale("_MainTex", {o[0], o[1]});
        } else if (key == "queue") {
            if (!v.is_number_integer()) {
                error = cat(where, ": /queue: expected an integer");
                return nullptr;
            }
            m->renderQueue = v.get<int>();
        } else if (key == "colors" || key == "vectors" || key == "floats" || key == "textures") {
            if (!v.is_object()) {
                error = cat(where, ": /", key, ": expected an object of named values");
                return nullptr;
            }
            for (auto& [name, pv] : v.items()) {
                std::string at = key + "/" + name;
                if (key == "colors") {
                    Color c;
                    if (!color(pv, at, c)) return nullptr;
                    m->setColor(name, c);
                } else if (key == "vectors") {
                    float f[4] = {0, 0, 0, 0};
                    if (!numbers(pv, 2, 4, f)) {
                        error = cat(where, ": /", at, ": expected 2 to 4 numbers");
                        return nullptr;
                    }
                    m->setVector(name, {f[0], f[1], f[2], f[3]});
                } else if (key == "floats") {
                    if (!pv.is_number()) {
                        error = cat(where, ": /", at, ": expected a number");
                        return nullptr;
                    }
                    m->setFloat(name, pv.get<float>());
                } else {
                    auto t = textureFrom(pv, where, at, error);
                    if (!t) return nullptr;
                    m->setTexture(name, t);
                }
            }
        } else {
            error = (cat(where, ": /", key,
                         ": unknown key (expected shader, color, texture, offset, scale, "
                         "queue, colors, vectors, floats, textures)"));
            return nullptr;
        }
    }
    return m;
}

std::shared_ptr<Material> Material::fromJson(const std::string& text, const std::string& where) {
    std::string error;
    auto m = fromJson(text, where, error);
    if (!m) logError(error);
    return m;
}

std::shared_ptr<Material> Material::load(const std::string& path, std::string& error) {
    std::string file = assetFile(path);
    std::string text;
    if (file.empty() || !readTextFile(file, text)) {
        error = cat("Material ", path, ": cannot read the file");
        return nullptr;
    }
    auto m = fromJson(text, path, error);
    if (m) {
        m->path = path;
        auto slash = path.find_last_of('/');
        std::string base = path.substr(slash == std::string::npos ? 0 : slash + 1);
        if (auto dot = base.rfind(".json"); dot != std::string::npos) base = base.substr(0, dot);
        m->name = base;
    }
    return m;
}

std::shared_ptr<Material> Material::load(const std::string& path) {
    std::string error;
    auto m = load(path, error);
    if (!m) logError(error);
    return m;
}

PEEL_REFLECT(Material, "Material") {
    type.property("color", &Material::color, [](Material& m, Color c) { m.setColor(c); })
        .property("renderQueue", &Material::queue);
}

} // namespace peel
