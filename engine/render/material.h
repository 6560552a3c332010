#pragma once
#include <map>
#include <memory>
#include <string>

#include "engine/core/asset.h"
#include "engine/core/color.h"
#include "engine/core/math.h"
#include "engine/render/shader.h"
#include "engine/render/texture.h"

namespace peel {

// A shader and its property values by name: textures (with offset and scale),
// colours, vectors and floats. Each becomes the uniform of the same name in
// the shader ("_Color", "_MainTex", "_MainTex_ST" for offset and scale).
// Materials load from assets/materials/*.json:
//   {"shader": "shaders/lit", "color": [r,g,b,a], "texture": "textures/x.png" | "procedural:checker",
//    "colors": {"_EmissionColor": [..]}, "vectors": {...}, "floats": {...},
//    "textures": {"_Name": ...}, "offset": [x,y], "scale": [x,y], "queue": 3000}
class Material : public Asset {
public:
    Material() = default;
    explicit Material(std::shared_ptr<Shader> shader) : shader(std::move(shader)) {}
    // A copy of every property (a renderer's own instance starts as one).
    Material(const Material&) = default;
    Material& operator=(const Material&) = default;

    std::shared_ptr<Shader> shader;
    int renderQueue = -1; // -1: the shader's

    struct TextureSlot {
        std::shared_ptr<Texture> texture;
        Vec2 offset{0};
        Vec2 scale{1};
    };

    // The main colour and texture ("_Color", "_MainTex").
    Color color() const { return getColor("_Color"); }
    void setColor(const Color& c) { setColor("_Color", c); }
    std::shared_ptr<Texture> mainTexture() const { return getTexture("_MainTex"); }
    void setMainTexture(std::shared_ptr<Texture> t) { setTexture("_MainTex", std::move(t)); }
    Vec2 mainTextureOffset() const { return getTextureOffset("_MainTex"); }
    void setMainTextureOffset(Vec2 o) { setTextureOffset("_MainTex", o); }

    void setColor(const std::string& name, const Color& c);
    Color getColor(const std::string& name) const;
    void setVector(const std::string& name, const Vec4& v);
    Vec4 getVector(const std::string& name) const;
    void setFloat(const std::string& name, float v);
    float getFloat(const std::string& name) const;
    void setTexture(const std::string& name, std::shared_ptr<Texture> t);
    std::shared_ptr<Texture> getTexture(const std::string& name) const;
    void setTextureOffset(const std::string& name, Vec2 offset);
    Vec2 getTextureOffset(const std::string& name) const;
    void setTextureScale(const std::string& name, Vec2 scale);
    Vec2 getTextureScale(const std::string& name) const;
    bool hasProperty(const std::string& name) const;

    const std::map<std::string, Color>& colors() const { return colors_; }
    const std::map<std::string, Vec4>& vectors() const { return vectors_; }
    const std::map<std::string, float>& floats() const { return floats_; }
    const std::map<std::string, TextureSlot>& textures() const { return textures_; }

    bool takeContentsOf(const Asset& fresh) override;

    int queue() const { return renderQueue >= 0 ? renderQueue : (shader ? shader->renderQueue : 2000); }
    // Bumps on every change, so the device re-sends uniforms only when needed.
    uint64_t version() const { return version_; }

    // Parses a material file's JSON text; `where` names it in the message
    // left in `error` when the text is not a material.
    static std::shared_ptr<Material> fromJson(const std::string& text, const std::string& where,
                                              std::string& error);
    static std::shared_ptr<Material> load(const std::string& path, std::string& error);
    // The same, logging the error.
    static std::shared_ptr<Material> fromJson(const std::string& text, const std::string& where);
    static std::shared_ptr<Material> load(const std::string& path);

private:
    std::map<std::string, Color> colors_;
    std::map<std::string, Vec4> vectors_;
    std::map<std::string, float> floats_;
    std::map<std::string, TextureSlot> textures_;
    uint64_t version_ = 1;
};

} // namespace peel
