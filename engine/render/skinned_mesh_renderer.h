#pragma once
#include <vector>

#include "engine/core/transform.h"
#include "engine/render/renderer.h"

namespace peel {

// A mesh deformed by bones on the device: each vertex follows up to four
// bones through (bone world matrix x bind pose). Mesh, materials and bones
// may be shared with other renderers (a cut-off limb draws the same mesh).
class SkinnedMeshRenderer : public Renderer {
public:
    std::shared_ptr<Mesh> sharedMesh;
    std::vector<Ref<Transform>> bones;
    Ref<Transform> rootBone;
    // The most bones one draw can take (the shader's array size): 48 mat4
    // stay inside the 256 vertex uniform vectors every GLES 3.0 device has.
    static constexpr int MaxBones = 48;

    // Bone matrices of the current pose; a missing bone keeps its bind pose.
    const std::vector<Mat4>& boneMatrices() const { return skin_; }
    void computeSkin();
    void prepare() override { computeSkin(); }
    RenderSource source() const override;
    Bounds bounds() const override;

private:
    std::vector<Mat4> skin_;
    bool warned_ = false;
};

} // namespace peel
