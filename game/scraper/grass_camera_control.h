#pragma once
#include <memory>
#include <utility>
#include <vector>

#include "engine/core/component.h"
#include "engine/render/render_texture.h"

namespace peel {

// The other way to keep a bend map: cameras below this object render touch
// markers (clones of CollisionObject placed at every touching object) into
// the map, which the renderers below read as "_MainTex".
class GrassCameraControl : public Component {
public:
    static constexpr int resolution = 128;

    Ref<GameObject> CollisionObject;

    const std::shared_ptr<RenderTexture>& map() const { return texture_; }
    // The marker of a touching object, or null.
    GameObject* markerOf(const GameObject& object) const;
    size_t touchingCount() const { return Collisions.size(); }

    void start() override;
    void update() override;
    void onCollisionEnter(const Collision& collision) override;
    void onCollisionExit(const Collision& collision) override;

private:
    // Touching object -> its marker, in the order they came.
    std::vector<std::pair<Ref<GameObject>, Ref<GameObject>>> Collisions;
    std::shared_ptr<RenderTexture> texture_;
};

} // namespace peel
