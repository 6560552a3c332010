/*
 * Keeps shader property values in four maps keyed by name and builds materials from JSON. Each
 * setter bumps version_, which is how a reader of the maps learns that they changed. Both
 * fromJson() and load() go through readMaterial(), which records problems in the JsonReader and
 * gives up the material at the end if there were any. takeContentsOf() refills an existing
 * material in place, so those who hold a pointer to it see the new values.
 */
#include "engine/render/material.h"

#include "engine/core/log.h"
#include "engine/reflect/type_builder.h"
#include "engine/scene/asset_loader.h"
#include "engine/scene/asset_paths.h"
#include "engine/scene/json_reader.h"

namespace peel {

void Material::setColor(const std::string& name, const Color& c) {
    colors_[name] = c;
    ++version_;
}
// The getters look names up with find() and fall back to a default, because operator[] would
// insert an entry and make hasProperty() true just from reading.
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
// Touches only the texture of the slot, so an offset or scale set earlier survives a change of
// texture, whichever order they are set in.
void Material::setTexture(const std::string& name, std::shared_ptr<Texture> t) {
    textures_[name].texture = std::move(t);
    ++version_;
}
std::shared_ptr<Texture> Material::getTexture(const std::string& name) const {
    auto it = textures_.find(name);
    return it == textures_.end() ? nullptr : it->second.texture;
}
// Creates the slot if the name is new. It then holds a null texture, hasProperty() returns true
// for it, and users of textures() must expect the null.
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

// Reads either a built-in pattern or a PNG asset. A null return needs no message from the caller,
// since the failures found here are recorded in the reader at the value's own place.
std::shared_ptr<Texture> textureFrom(JsonReader& r, const JsonAt& at) {
    auto s = r.getString(at);
    if (!s) return nullptr;
    if (s->rfind("procedural:", 0) == 0) {
        // 11 is the length of the "procedural:" prefix, so "procedural:dot" leaves "dot".
        std::string kind = s->substr(11);
        if (kind == "checker")
            return Texture::checker(64, 8, Color(0.85f, 0.85f, 0.85f), Color(0.35f, 0.35f, 0.4f));
        if (kind == "strip") return Texture::strip(5, 32);
        if (kind == "dot") return Texture::dot(32);
        if (kind == "white") return Texture::solid(Color::white());
        if (kind == "black") return Texture::solid(Color::black());
        r.error(at, "unknown procedural texture " + inQuotes(kind) + " (checker, strip, dot, white, black)");
        return nullptr;
    }
    std::string why;
    auto file = resolveAssetPath(*s, why);
    if (!file) {
        r.error(at, why);
        return nullptr;
    }
    auto t = Texture::loadPng(file->string(), why);
    // Keeps the path as the material wrote it, not the resolved file location.
    if (t)
        t->path = *s;
    else
        r.error(at, why);
    return t;
}

// A missing value gives nullopt without an error, while a wrong shape records one. Components not
// given stay 0, so [1, 2] becomes (1, 2, 0, 0).
std::optional<Vec4> vector2to4(JsonReader& r, const JsonAt& at) {
    if (!at) return std::nullopt;
    if (!at->is_array() || at->size() < 2 || at->size() > 4) {
        r.error(at, "expected 2 to 4 numbers, got " + describeJson(*at));
        return std::nullopt;
    }
    Vec4 v(0);
    for (size_t i = 0; i < at->size(); ++i) {
        auto f = r.getFloat(r.item(at, i));
        if (!f) return std::nullopt;
        v[int(i)] = *f;
    }
    return v;
}

// Reading goes on after a bad value; the r.ok() test at the end is what turns a recorded error
// into a null result, so no half-read material gets out.
std::shared_ptr<Material> readMaterial(JsonReader& r) {
    JsonAt top = r.top();
    if (!r.isObject(top, "a material (an object)")) return nullptr;
    r.onlyKeys(
        top,
        {"shader", "color", "texture", "offset", "scale", "queue", "colors", "vectors", "floats", "textures"},
        "a material");
    auto m = std::make_shared<Material>();
    // Used when the file names no shader.
    std::string shaderPath = "shaders/lit";
    JsonAt shader = r.member(top, "shader");
    if (auto s = r.getString(shader)) shaderPath = *s;
    std::string why;
    m->shader = Shader::load(shaderPath, why);
    if (!m->shader) r.error(shader, cat("cannot load \"", shaderPath, "\" (", why, ")"));
    // The shorthand keys are applied before the named groups, so "_Color" inside "colors"
    // overrides "color". Likewise "_MainTex" inside "textures" replaces the shorthand texture but
    // keeps the offset and scale set here.
    if (auto c = r.getColor(r.member(top, "color"))) m->setColor(*c);
    if (JsonAt t = r.member(top, "texture"))
        if (auto tex = textureFrom(r, t)) m->setMainTexture(tex);
    if (auto o = r.getVec2(r.member(top, "offset"))) m->setMainTextureOffset(*o);
    if (auto s = r.getVec2(r.member(top, "scale"))) m->setTextureScale("_MainTex", *s);
    if (auto q = r.getInt(r.member(top, "queue"))) m->renderQueue = *q;
    // Walks one optional group and hands each entry to `set` as a JsonAt, so the typed readers can
    // report errors at that entry.
    auto named = [&](const char* key, auto&& set) {
        JsonAt group = r.member(top, key);
        if (!r.isObject(group, "an object of named values")) return;
        for (auto& [name, value] : group->items())
            set(name, r.member(group, name));
    };
    named("colors", [&](const std::string& name, const JsonAt& v) {
        if (auto c = r.getColor(v)) m->setColor(name, *c);
    });
    named("vectors", [&](const std::string& name, const JsonAt& v) {
        if (auto f = vector2to4(r, v)) m->setVector(name, *f);
    });
    named("floats", [&](const std::string& name, const JsonAt& v) {
        if (auto f = r.getFloat(v)) m->setFloat(name, *f);
    });
    named("textures", [&](const std::string& name, const JsonAt& v) {
        if (auto t = textureFrom(r, v)) m->setTexture(name, t);
    });
    return r.ok() ? m : nullptr;
}
} // namespace

// Text that does not parse never reaches readMaterial(); m stays null and r.result() passes the
// outcome on.
std::shared_ptr<Material> Material::fromJson(const std::string& text, const std::string& where,
                                             std::string& error) {
    JsonReader r(where);
    std::shared_ptr<Material> m;
    if (r.parse(text)) m = readMaterial(r);
    return r.result(m, error);
}

std::shared_ptr<Material> Material::fromJson(const std::string& text, const std::string& where) {
    std::string error;
    auto m = fromJson(text, where, error);
    if (!m) logError(error);
    return m;
}

// Returns false and changes nothing when the other asset is not a Material. The name and path are
// left alone.
bool Material::takeContentsOf(const Asset& fresh) {
    auto* m = dynamic_cast<const Material*>(&fresh);
    if (!m) return false;
    shader = m->shader;
    renderQueue = m->renderQueue;
    colors_ = m->colors_;
    vectors_ = m->vectors_;
    floats_ = m->floats_;
    textures_ = m->textures_;
    // Counts on from this material's own version instead of copying the other's, which could equal
    // a number already seen for this object and hide the change.
    ++version_;
    return true;
}

std::shared_ptr<Material> Material::load(const std::string& path, std::string& error) {
    auto r = readAssetJson(path, error);
    if (!r) return nullptr;
    auto m = r->result(readMaterial(*r), error);
    if (!m) return nullptr;
    m->path = path;
    // The name is the file name without folders or extension: "materials/red.json" gives "red". A
    // path without a slash is used from its first character.
    auto slash = path.find_last_of('/');
    std::string base = path.substr(slash == std::string::npos ? 0 : slash + 1);
    if (auto dot = base.rfind(".json"); dot != std::string::npos) base = base.substr(0, dot);
    m->name = base;
    return m;
}

std::shared_ptr<Material> Material::load(const std::string& path) {
    std::string error;
    auto m = load(path, error);
    if (!m) logError(error);
    return m;
}

PEEL_REFLECT(Material, "Material") {
    type.doc("A shader and its property values by name: textures (with offset and scale), colours, vectors "
             "and floats.");
    // The lambda selects the one-argument setColor() among the overloads. renderQueue reads
    // through queue(), so a material left at -1 reports its shader's queue, or 2000 without a
    // shader.
    type.property("color", &Material::color, [](Material& m, Color c) { m.setColor(c); })
        .doc("The main colour and texture (\"_Color\", \"_MainTex\").")
        .property("renderQueue", &Material::queue)
        .doc("-1: the shader's.");
}

} // namespace peel
