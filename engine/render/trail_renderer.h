#pragma once
#include <deque>

#include "engine/render/renderer.h"

namespace peel {

// A ribbon left behind by its object: while `emitting`, a point is added
// whenever the object has moved `minVertexDistance`; points fade out over
// `time` seconds of scaled time.
class TrailRenderer : public Renderer {
public:
    TrailRenderer();
    float time = 1;
    float minVertexDistance = 0.1f;
    float startWidth = 0.3f;
    float endWidth = 0;
    Color startColor = Color::white();
    Color endColor{1, 1, 1, 0};
    bool emitting = true;

    bool getEmitting() const { return emitting; }
    void setEmitting(bool on) { emitting = on; }
    void Clear() { points_.clear(); }
    int positionCount() const { return int(points_.size()); }

    void lateUpdate() override;
    void prepare() override;
    RenderSource source() const override;

private:
    struct Point {
        Vec3 position;
        double born;
    };
    std::deque<Point> points_;
    std::shared_ptr<Mesh> mesh_;
};

} // namespace peel
