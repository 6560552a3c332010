#include "engine/render/line_renderer.h"

#include "engine/core/transform.h"
#include "engine/reflect/type_builder.h"

namespace peel {

LineRenderer::LineRenderer() : mesh_(std::make_shared<Mesh>()) {
    mesh_->dynamic = true;
    mesh_->name = "line";
}

void LineRenderer::setPosition(int index, const Vec3& p) {
    if (index >= 0 && index < positionCount()) positions[size_t(index)] = p;
}

Vec3 LineRenderer::getPosition(int index) const {
    return index >= 0 && index < positionCount() ? positions[size_t(index)] : Vec3(0);
}

void buildRibbon(Mesh& mesh, const std::vector<Vec3>& points, const std::vector<Color>& colors,
                 const std::vector<float>& widths, bool loop) {
    const size_t n = points.size();
    // Scratch arrays kept between frames (main thread only): the mesh copies
    // them into its own, so neither side allocates once both have grown.
    static std::vector<Vec3> v;
    static std::vector<Vec4> t;
    static std::vector<Vec2> uv;
    static std::vector<Color> c;
    static std::vector<uint32_t> idx;
    v.clear();
    t.clear();
    uv.clear();
    c.clear();
    idx.clear();
    if (n >= 2) {
        size_t count = loop ? n + 1 : n;
        v.reserve(count * 2);
        for (size_t k = 0; k < count; ++k) {
            size_t i = k % n;
            size_t prev = k == 0 ? (loop ? n - 1 : 0) : (k - 1) % n;
            size_t next = k + 1 < count ? (k + 1) % n : (loop ? 1 % n : i);
            Vec3 dir = points[next] - points[prev];
            if (glm::dot(dir, dir) < 1e-12f) dir = Vec3(1, 0, 0);
            dir = glm::normalize(dir);
            float along = float(k) / float(count - 1);
            for (int side = -1; side <= 1; side += 2) {
                v.push_back(points[i]);
                t.emplace_back(dir, widths[i]);
                uv.emplace_back(along, float(side));
                c.push_back(colors[i]);
            }
            if (k + 1 < count) {
                uint32_t a = uint32_t(k * 2);
                idx.insert(idx.end(), {a, a + 2, a + 1, a + 1, a + 2, a + 3});
            }
        }
    }
    mesh.setVertices(std::span<const Vec3>(v));
    mesh.setTangents(t);
    mesh.setUV(uv);
    mesh.setColors(c);
    mesh.setIndices(idx, MeshTopology::Triangles, 0);
    mesh.recalculateBounds();
}

void LineRenderer::prepare() {
    const size_t n = positions.size();
    static std::vector<Color> colors;
    static std::vector<float> widths;
    colors.resize(n);
    widths.resize(n);
    for (size_t i = 0; i < n; ++i) {
        float f = n > 1 ? float(i) / float(n - 1) : 0.0f;
        colors[i] = Color::lerp(startColor, endColor, f);
        widths[i] = startWidth + (endWidth - startWidth) * f;
    }
    buildRibbon(*mesh_, positions, colors, widths, loop);
}

RenderSource LineRenderer::source() const {
    return {mesh_.get(), useWorldSpace ? Mat4(1) : transform().localToWorldMatrix(), nullptr};
}

PEEL_REFLECT(LineRenderer, "LineRenderer") {
    type.base<Renderer>()
        .field("positions", &LineRenderer::positions)
        .field("startColor", &LineRenderer::startColor)
        .field("endColor", &LineRenderer::endColor)
        .field("startWidth", &LineRenderer::startWidth)
        .field("endWidth", &LineRenderer::endWidth)
        .field("useWorldSpace", &LineRenderer::useWorldSpace)
        .field("loop", &LineRenderer::loop)
        .property("positionCount", &LineRenderer::positionCount, &LineRenderer::setPositionCount);
}

} // namespace peel
