/*
 * Records where its object has been and turns that path into a ribbon mesh. lateUpdate() drops
 * points that are too old and adds new ones at the back of a queue; prepare() walks the queue from
 * newest to oldest and rebuilds the mesh; source() hands that mesh out. Both timed steps read the
 * same engine clock, so ages stay comparable.
 */
#include "engine/render/trail_renderer.h"

#include "engine/core/engine.h"
#include "engine/core/transform.h"
#include "engine/reflect/type_builder.h"
#include "engine/render/line_renderer.h"

namespace peel {

TrailRenderer::TrailRenderer() : mesh_(std::make_shared<Mesh>()) {
    mesh_->dynamic = true;
    mesh_->name = "trail";
}

void TrailRenderer::lateUpdate() {
    double now = engine().time().time;
    // Points are queued in the order they were born, so the loop can stop at the first one still
    // alive.
    while (!points_.empty() && now - points_.front().born > time)
        points_.pop_front();
    // Expiry comes before this test, so a trail that stopped emitting still fades away.
    if (!emitting) return;
    Vec3 p = transform().position();
    if (points_.empty() || glm::distance(points_.back().position, p) >= minVertexDistance)
        points_.push_back({p, now});
}

void TrailRenderer::prepare() {
    double now = engine().time().time;
    // Shared by all trails to reuse their capacity; they hold nothing between calls, and two
    // prepare() calls must not overlap.
    static std::vector<Vec3> pts;
    static std::vector<Color> colors;
    static std::vector<float> widths;
    pts.clear();
    colors.clear();
    widths.clear();
    pts.reserve(points_.size() + 1);
    auto add = [&](const Vec3& p, double born) {
        // 0 at the object, 1 where the point is about to vanish.
        float age = time > 0 ? std::clamp(float(now - born) / time, 0.0f, 1.0f) : 1.0f;
        pts.push_back(p);
        colors.push_back(Color::lerp(startColor, endColor, age));
        widths.push_back(startWidth + (endWidth - startWidth) * age);
    };
    for (auto it = points_.rbegin(); it != points_.rend(); ++it)
        add(it->position, it->born);
    // Joins the ribbon to the object, which may have moved less than minVertexDistance since the
    // last point. The small threshold avoids a segment of no length when that point is already
    // there.
    if (emitting && !pts.empty() && glm::distance(pts.front(), transform().position()) > 1e-4f) {
        pts.insert(pts.begin(), transform().position());
        colors.insert(colors.begin(), startColor);
        widths.insert(widths.begin(), startWidth);
    }
    buildRibbon(*mesh_, pts, colors, widths, false);
}

RenderSource TrailRenderer::source() const {
    // The points are world positions already, hence the identity matrix.
    return {mesh_.get(), Mat4(1), nullptr};
}

PEEL_REFLECT(TrailRenderer, "TrailRenderer") {
    type.base<Renderer>()
        .field("time", &TrailRenderer::time)
        .field("minVertexDistance", &TrailRenderer::minVertexDistance)
        .field("startWidth", &TrailRenderer::startWidth)
        .field("endWidth", &TrailRenderer::endWidth)
        .field("startColor", &TrailRenderer::startColor)
        .field("endColor", &TrailRenderer::endColor)
        .field("emitting", &TrailRenderer::emitting)
        .property("positionCount", &TrailRenderer::positionCount)
        .operation("Clear", &TrailRenderer::Clear);
}

} // namespace peel
