/*
 * Turns a list of points into a strip of quads in which both vertices of a pair sit at the same
 * point and differ only in uv.y (-1 or 1), leaving the widening to the vertex shader. prepare()
 * derives a colour and width per point and passes them to buildRibbon, which fills the
 * BillboardBatch and applies it to the mesh. source() hands out that same mesh, so edits to the
 * points show only after the next prepare().
 */
#include "engine/render/line_renderer.h"

#include "engine/render/billboard_batch.h"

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

// Colours and widths are indexed by point number without a check, so both lists must be at least
// as long as the points. Fewer than two points add no geometry.
void buildRibbon(Mesh& mesh, const std::vector<Vec3>& points, const std::vector<Color>& colors,
                 const std::vector<float>& widths, bool loop) {
    const size_t n = points.size();
    BillboardBatch& b = BillboardBatch::begin((loop ? n + 1 : n) * 2);
    if (n >= 2) {
        size_t count = loop ? n + 1 : n;
        for (size_t k = 0; k < count; ++k) {
            size_t i = k % n;
            // A loop visits point 0 a second time to close the strip. With 4 points count is 5,
            // and k = 4 gives i = 0, prev = 3, next = 1, the same neighbours as k = 0, so both
            // ends of the strip meet at the same angle. An open line uses the end point itself in
            // place of the missing neighbour.
            size_t prev = k == 0 ? (loop ? n - 1 : 0) : (k - 1) % n;
            size_t next = k + 1 < count ? (k + 1) % n : (loop ? 1 % n : i);
            Vec3 dir = points[next] - points[prev];
            // Neighbours can coincide, as in A, B, A at the middle point. Normalizing a zero
            // vector would give NaN, so an arbitrary axis stands in.
            if (glm::dot(dir, dir) < 1e-12f) dir = Vec3(1, 0, 0);
            dir = glm::normalize(dir);
            float along = float(k) / float(count - 1);
            for (int side = -1; side <= 1; side += 2) {
                b.positions.push_back(points[i]);
                b.tangents.emplace_back(dir, widths[i]);
                b.uv.emplace_back(along, float(side));
                b.colors.push_back(colors[i]);
            }
            if (k + 1 < count) {
                // Step k owns vertices 2k and 2k + 1 and joins them to the next pair: k = 1 gives
                // 2, 4, 3 and 3, 4, 5. The last step has no next pair.
                uint32_t a = uint32_t(k * 2);
                b.indices.insert(b.indices.end(), {a, a + 2, a + 1, a + 1, a + 2, a + 3});
            }
        }
    }
    b.applyTo(mesh);
}

void LineRenderer::prepare() {
    const size_t n = positions.size();
    // Scratch lists shared by every LineRenderer to save allocations, so two prepare() calls must
    // not overlap on different threads.
    static std::vector<Color> colors;
    static std::vector<float> widths;
    colors.resize(n);
    widths.resize(n);
    for (size_t i = 0; i < n; ++i) {
        // The blend goes by point index, not by distance: 5 points get 0, 0.25, 0.5, 0.75 and 1
        // however they are spaced. A single point takes the start values.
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
    type.doc("A ribbon through a list of points that always faces the camera (the device widens it in the "
             "vertex shader).");
    type.base<Renderer>()
        .field("positions", &LineRenderer::positions)
        .doc("The points the line runs through.")
        .field("startColor", &LineRenderer::startColor)
        .doc("Colour at the first point.")
        .field("endColor", &LineRenderer::endColor)
        .doc("Colour at the last point.")
        .field("startWidth", &LineRenderer::startWidth)
        .doc("Width at the first point, world units.")
        .field("endWidth", &LineRenderer::endWidth)
        .doc("Width at the last point, world units.")
        .field("useWorldSpace", &LineRenderer::useWorldSpace)
        .doc("Points are world positions; off, they are in the object's local axes.")
        .field("loop", &LineRenderer::loop)
        .doc("Join the last point back to the first.")
        .property("positionCount", &LineRenderer::positionCount, &LineRenderer::setPositionCount)
        .doc("Number of points.");
}

} // namespace peel
