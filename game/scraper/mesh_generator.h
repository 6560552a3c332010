#pragma once
#include <memory>
#include <vector>

#include "engine/core/color.h"
#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/render/mesh.h"
#include "game/scraper/spiral_strip.h"

namespace peel {

// Peels the ground into a curled strip: once per rendered frame the whole
// strip turns by `rotation` about the origin, is pushed along local +y by
// unitLength plus a tenth of the seconds scraped, and gains a fresh
// cross-section at the origin, where the blade is. StopScraping() fits the
// capsule around the spiral, launches it and starts its life span.
class MeshGenerator : public Component {
public:
    std::shared_ptr<Mesh> mesh;
    float unitLength = 0.1f;
    float thickness = 0.05f;
    Vec3 startingEulerAngles{0};
    Vec3 rotationEulerAngles{0};
    Vec3 spiralVelocity{0};
    float spiralLifeSpan = 3;
    float tZero = 0;
    float tEnd = 0;
    bool scrape = false;
    Quat rotation{1, 0, 0, 0};
    // The colours of the strip's two faces, as vertex colours: the front face
    // (z = 0, which turns to the inside of the curl) and the back face.
    Color frontColor{1, 1, 1, 1};
    Color backColor{1, 1, 1, 1};
    // Bands across the back face: every other run of `stripeBand`
    // cross-sections takes stripeColor there (0: no bands).
    Color stripeColor{1, 1, 1, 1};
    int stripeBand = 0;

    void start() override;
    void update() override;

    void StopScraping();
    void Rotate(const Quat& rotation, const Vec3& center);
    void Shift(const Vec3& offset);
    void CreateMesh();
    void ExtrudeSpiral();
    void UpdateMesh();

    // The strip in the generator's local space (a pass over the strip; the
    // mesh holds it as stored, with its placement).
    std::vector<Vec3> vertices() const { return strip_.vertices(); }
    const std::vector<uint32_t>& triangles() const { return strip_.triangles(); }
    const SpiralStrip& strip() const { return strip_; }

    // The most vertices 16-bit indices can address.
    static constexpr size_t MaxShortIndexVertices = 65536;

private:
    void ensureMesh();

    // One colour per vertex of the strip, by the face it lies on.
    void colourNewVertices();

    SpiralStrip strip_;
    std::vector<Color> colors_;
    uint64_t meshRevision_ = 0; // the strip revision the mesh holds
    bool stoppedBeforeStart_ = false;
};

} // namespace peel
