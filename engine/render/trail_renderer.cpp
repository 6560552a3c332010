/*
 * Records where an object has been and turns that path into a ribbon mesh. lateUpdate() drops
 * expired points from the front of points_ and appends new ones at the back; prepare() rebuilds
 * the mesh from what is left, and source() hands that mesh out. Points are stored in world space
 * with their time of birth, from which colour and width are worked out afresh on each rebuild.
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
    // Points are appended in time order, so the front is the oldest and the loop can stop at the
    // first one still young enough. This runs before the emitting test so that a trail switched
    // off still fades away.
    while (!points_.empty() && now - points_.front().born > time)
        points_.pop_front();
    if (!emitting) return;
    Vec3 p = transform().position();
    if (points_.empty() || glm::distance(points_.back().position, p) >= minVertexDistance)
        points_.push_back({p, now});
}

void TrailRenderer::prepare() {
    double now = engine().time().time;
    // These buffers are shared by all trails to reuse their memory, so they are cleared on each
    // call and prepare() must not run on two threads at once.
    static std::vector<Vec3> pts;
    static std::vector<Color> colors;
    static std::vector<float> widths;
    pts.clear();
    colors.clear();
    widths.clear();
    pts.reserve(points_.size() + 1);
    // With time 2, a point born 0.5 seconds ago has age 0.25, and widths 0.3 to 0 give it 0.225. A
    // time of zero or less counts as fully aged and avoids the division.
    auto add = [&](const Vec3& p, double born) {
        // 0 at the object, 1 where the point is about to vanish.
        float age = time > 0 ? std::clamp(float(now - born) / time, 0.0f, 1.0f) : 1.0f;
        pts.push_back(p);
        colors.push_back(Color::lerp(startColor, endColor, age));
        widths.push_back(startWidth + (endWidth - startWidth) * age);
    };
    for (auto it = points_.rbegin(); it != points_.rend(); ++it)
        add(it->position, it->born);
    // The object may have moved up to minVertexDistance past the last stored point, so a temporary
    // head joins the ribbon to it. The small threshold avoids a segment of almost no length.
    if (emitting && !pts.empty() && glm::distance(pts.front(), transform().position()) > 1e-4f) {
        pts.insert(pts.begin(), transform().position());
        colors.insert(colors.begin(), startColor);
        widths.insert(widths.begin(), startWidth);
    }
    buildRibbon(*mesh_, pts, colors, widths, false);
}

RenderSource TrailRenderer::source() const {
    // The vertices are built from world positions, so the object's transform must not be applied
    // again.
    return {mesh_.get(), Mat4(1), nullptr};
}

PEEL_REFLECT(TrailRenderer, "TrailRenderer") {
    type.doc("A ribbon left behind by its object: while emitting, a point is added whenever the object has "
             "moved minVertexDistance; points fade out over time seconds of scaled time.");
    type.base<Renderer>()
        .field("time", &TrailRenderer::time)
        .doc("Seconds a point of the trail lasts.")
        .field("minVertexDistance", &TrailRenderer::minVertexDistance)
        .doc("Distance the object moves before a new point is added, world units.")
        .field("startWidth", &TrailRenderer::startWidth)
        .doc("Width at the newest point, world units.")
        .field("endWidth", &TrailRenderer::endWidth)
        .doc("Width at the oldest point, world units.")
        .field("startColor", &TrailRenderer::startColor)
        .doc("Colour at the newest point.")
        .field("endColor", &TrailRenderer::endColor)
        .doc("Colour at the oldest point.")
        .field("emitting", &TrailRenderer::emitting)
        .doc("Add points while the object moves.")
        .property("positionCount", &TrailRenderer::positionCount)
        .doc("Number of points in the trail.")
        .operation("Clear", &TrailRenderer::Clear)
        .doc("Removes every point of the trail.");
}

} // namespace peel
