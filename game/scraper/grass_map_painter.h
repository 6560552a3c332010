#pragma once
#include <memory>
#include <vector>

#include "engine/core/component.h"
#include "engine/render/material.h"
#include "engine/render/render_texture.h"
#include "engine/render/renderer.h"

namespace peel {

// Keeps the grass patch's bend map: every frame the whole map relaxes
// through MapMaterial, then each object touching the patch stamps a bend
// through BendMaterial at its place on the patch. A map costs nothing while
// nothing moves on it: one never pressed stays as it is (relaxing a flat map
// leaves it flat), and one pressed before relaxes only while the grass is
// drawn, or while something touches it.
class GrassMapPainter : public Component {
public:
    static constexpr int resolution = 128;

    const std::shared_ptr<RenderTexture>& map() const { return GrassMap; }
    const std::vector<Ref<GameObject>>& touching() const { return Collisions; }
    // The stamp position of a world point: patch-local x and z in units of
    // MeshScale, from the patch's origin.
    Vec2 bendPosition(const Vec3& world) const;

    void start() override;
    void update() override;
    void onCollisionEnter(const Collision& collision) override;
    void onCollisionExit(const Collision& collision) override;

private:
    PEEL_REFLECT_PRIVATE(GrassMapPainter);
    void PaintBend(const Vec3& position);

    Vec2 MeshScale{1, 1};
    std::shared_ptr<Material> MapMaterial;
    std::shared_ptr<Material> BendMaterial;
    Ref<Renderer> GrassRenderer;
    std::shared_ptr<RenderTexture> GrassMap;
    std::vector<Ref<GameObject>> Collisions;
    bool pressed_ = false; // a bend has been stamped on the map
};

} // namespace peel
