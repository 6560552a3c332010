#pragma once
#include <vector>

#include "engine/render/renderer.h"

namespace peel {

// A ribbon through a list of points that always faces the camera (the
// device widens it in the vertex shader). Points are world positions, or
// local ones when `useWorldSpace` is false.
class LineRenderer : public Renderer {
public:
    LineRenderer();
    std::vector<Vec3> positions;
    Color startColor = Color::white();
    Color endColor = Color::white();
    float startWidth = 0.1f;
    float endWidth = 0.1f;
    bool useWorldSpace = true;
    bool loop = false;

    int positionCount() const { return int(positions.size()); }
    void setPositionCount(int n) { positions.resize(size_t(std::max(n, 0)), Vec3(0)); }
    void setPosition(int index, const Vec3& p);
    Vec3 getPosition(int index) const;

    void prepare() override;
    RenderSource source() const override;

private:
    std::shared_ptr<Mesh> mesh_;
};

// Builds a camera-facing ribbon mesh: position = the point, tangent = the
// line direction with the width in w, uv = (along, side), colour per point.
void buildRibbon(Mesh& mesh, const std::vector<Vec3>& points, const std::vector<Color>& colors,
                 const std::vector<float>& widths, bool loop);

} // namespace peel
