#include "game/scraper/mesh_generator.h"

#include <algorithm>

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/scene.h"
#include "engine/physics/capsule_collider.h"
#include "engine/physics/rigidbody.h"
#include "engine/reflect/type_builder.h"
#include "engine/render/mesh_filter.h"
#include "game/scraper/follow_scraper.h"

namespace peel {

namespace {
// A capsule thinner than this would be a degenerate shape for the simulation.
constexpr float MinimumCapsuleRadius = 0.01f;
} // namespace

void MeshGenerator::start() {
    transform().setRotation(math::euler(startingEulerAngles));
    ensureMesh();
    // A generator stopped before its first frame keeps its initial block.
    if (stoppedBeforeStart_) return;
    scrape = true;
    tZero = float(engine().time().time);
    rotation = math::euler(rotationEulerAngles);
}

void MeshGenerator::ensureMesh() {
    if (mesh && !strip_.vertices().empty()) return;
    mesh = std::make_shared<Mesh>();
    mesh->name = "Spiral";
    mesh->dynamic = true;
    if (auto* filter = gameObject().getComponent<MeshFilter>()) filter->setMesh(mesh);
    CreateMesh();
    UpdateMesh();
}

void MeshGenerator::update() {
    const double now = engine().time().time;
    if (scrape) {
        // Rotate(rotation, origin) and Shift(push) in one pass over the strip.
        strip_.turnAndPush(rotation, Vec3(0, float(unitLength + (now - tZero) / 10), 0));
        ExtrudeSpiral();
        UpdateMesh();
    } else if (now - tEnd > spiralLifeSpan) {
        scene().destroy(gameObject());
    }
}

void MeshGenerator::StopScraping() {
    if (!started()) stoppedBeforeStart_ = true;
    ensureMesh();
    scrape = false;
    if (auto* follow = gameObject().getComponent<FollowScraper>()) follow->setEnabled(false);
    tEnd = float(engine().time().time);
    if (auto* capsule = gameObject().getComponent<CapsuleCollider>()) {
        const SpiralStrip::Fit fit = strip_.fitCapsule();
        capsule->center = fit.center;
        capsule->radius = std::max(fit.radius, MinimumCapsuleRadius);
        capsule->setEnabled(true);
    }
    if (auto* body = gameObject().getComponent<Rigidbody>()) body->setVelocity(spiralVelocity);
}

void MeshGenerator::Rotate(const Quat& q, const Vec3& center) {
    strip_.rotate(q, center);
}

void MeshGenerator::Shift(const Vec3& offset) {
    strip_.shift(offset);
}

void MeshGenerator::CreateMesh() {
    strip_.create(unitLength, thickness);
    colors_.clear();
    colourNewVertices();
}

void MeshGenerator::ExtrudeSpiral() {
    strip_.extrude();
    colourNewVertices();
}

void MeshGenerator::colourNewVertices() {
    // The block's first four vertices and the first two of every later group
    // lie on the front face (z = 0); the rest on the back face.
    for (size_t i = colors_.size(); i < strip_.vertexCount(); ++i) {
        const bool front = i < 8 ? i < 4 : (i - 8) % 4 < 2;
        colors_.push_back(front ? frontColor : backColor);
    }
}

void MeshGenerator::UpdateMesh() {
    if (!mesh) return;
    // Past 65 536 vertices 16-bit indices would wrap: widen them first.
    if (strip_.vertexCount() > MaxShortIndexVertices && mesh->indexFormat() != IndexFormat::UInt32)
        mesh->setIndexFormat(IndexFormat::UInt32);
    const std::span<const Vec3> vertices(strip_.storedVertices());
    const std::span<const Vec3> normals(strip_.storedNormals());
    const std::span<const uint32_t> indices(strip_.triangles());
    const size_t have = size_t(mesh->vertexCount());
    const size_t haveIndices = mesh->subMeshCount() == 1 ? mesh->subMesh(0).indices.size() : 0;
    if (meshRevision_ != strip_.revision() || have < 8 || have > vertices.size() ||
        haveIndices > indices.size()) {
        mesh->setVertices(vertices);
        mesh->setTriangles(indices, 0, false);
        mesh->setNormals(normals);
        mesh->setColors(std::span<const Color>(colors_));
        meshRevision_ = strip_.revision();
    } else if (have < vertices.size()) {
        // The strip only grew: the mesh takes what is new, and the normals of
        // the cross-section before, which the first new one joined.
        mesh->setVertices(have, vertices.subspan(have));
        mesh->appendTriangles(indices.subspan(haveIndices));
        mesh->setNormals(have - 4, normals.subspan(have - 4));
        mesh->setColors(have, std::span<const Color>(colors_).subspan(have));
    }
    // The strip keeps its own bounds and normals as it grows (the same
    // area-weighted normals a full recomputation gives), which spares the
    // mesh a pass over every triangle each frame.
    mesh->setPlacement(strip_.placement());
    mesh->setBounds(Bounds::fromMinMax(strip_.storedMin(), strip_.storedMax()));
}

PEEL_REFLECT(MeshGenerator, "MeshGenerator") {
    type.base<Component>()
        .field("mesh", &MeshGenerator::mesh)
        .property("vertices", [](const MeshGenerator& g) { return g.vertices(); })
        .property("triangles",
                  [](const MeshGenerator& g) {
                      return std::vector<int>(g.triangles().begin(), g.triangles().end());
                  })
        .field("unitLength", &MeshGenerator::unitLength)
        .field("thickness", &MeshGenerator::thickness)
        .field("startingEulerAngles", &MeshGenerator::startingEulerAngles)
        .field("rotationEulerAngles", &MeshGenerator::rotationEulerAngles)
        .field("spiralVelocity", &MeshGenerator::spiralVelocity)
        .field("spiralLifeSpan", &MeshGenerator::spiralLifeSpan)
        .field("tZero", &MeshGenerator::tZero)
        .field("tEnd", &MeshGenerator::tEnd)
        .field("scrape", &MeshGenerator::scrape)
        .field("rotation", &MeshGenerator::rotation)
        .field("frontColor", &MeshGenerator::frontColor)
        .field("backColor", &MeshGenerator::backColor)
        .operation("StopScraping", &MeshGenerator::StopScraping)
        .operation("Rotate", &MeshGenerator::Rotate)
        .operation("Shift", &MeshGenerator::Shift)
        .operation("CreateMesh", &MeshGenerator::CreateMesh)
        .operation("ExtrudeSpiral", &MeshGenerator::ExtrudeSpiral)
        .operation("UpdateMesh", &MeshGenerator::UpdateMesh);
}

} // namespace peel
