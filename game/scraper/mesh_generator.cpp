/*
 * Grows a curled strip mesh frame by frame, then turns it into a moving body with a limited life.
 * start builds the first block and begins scraping; while scrape is true, update turns and pushes
 * strip_, adds a cross-section and passes the change to the mesh. StopScraping ends that, fits the
 * capsule and sets the velocity, after which update waits for the life span to run out and
 * destroys the object. strip_ holds the geometry, colors_ keeps one colour for each of its
 * vertices, and UpdateMesh brings the mesh up to date from both.
 */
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
    // StopScraping may have run earlier and built the block; ensureMesh then leaves it as it is.
    ensureMesh();
    // A generator stopped before its first frame keeps its initial block.
    if (stoppedBeforeStart_) return;
    scrape = true;
    tZero = float(engine().time().time);
    rotation = math::euler(rotationEulerAngles);
}

void MeshGenerator::ensureMesh() {
    // Both are needed: a mesh set from elsewhere with an empty strip is replaced, so that mesh and
    // strip describe the same shape.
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
    // The push grows with time: 3 seconds in it is unitLength + 0.3 a frame, so later
    // cross-sections lie farther apart.
    if (scrape) {
        // Rotate(rotation, origin) and Shift(push) in one pass over the strip.
        strip_.turnAndPush(rotation, Vec3(0, float(unitLength + (now - tZero) / 10), 0));
        // The old strip has moved off by now, which leaves the origin free; added before the turn,
        // the new section would be turned and pushed away in the same frame.
        ExtrudeSpiral();
        UpdateMesh();
    } else if (now - tEnd > spiralLifeSpan) {
        scene().destroy(gameObject());
    }
}

void MeshGenerator::StopScraping() {
    // With the flag set, start returns before it turns scrape on, so a strip stopped early does
    // not begin to grow.
    if (!started()) stoppedBeforeStart_ = true;
    ensureMesh();
    scrape = false;
    // FollowScraper sets the position in its update, which would overwrite the motion the rigid
    // body gets below.
    if (auto* follow = gameObject().getComponent<FollowScraper>()) follow->setEnabled(false);
    // The life span counts from here; a second call starts it over.
    tEnd = float(engine().time().time);
    if (auto* capsule = gameObject().getComponent<CapsuleCollider>()) {
        const SpiralStrip::Fit fit = strip_.fitCapsule();
        capsule->center = fit.center;
        capsule->radius = std::max(fit.radius, MinimumCapsuleRadius);
        // Enabled after centre and radius are set, so the collider does not come on with its old
        // size.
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
    // Colouring starts at colors_.size(), so old colours must go before a new block is coloured.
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
        // After the block of 8 vertices each section has 4: i = 13 gives (13 - 8) % 4 = 1, a front
        // vertex, and section 1 + 5 / 4 = 2.
        const bool front = i < 8 ? i < 4 : (i - 8) % 4 < 2;
        const size_t section = i < 8 ? 0 : 1 + (i - 8) / 4;
        // With stripeBand 3, sections 0 to 2 keep backColor, 3 to 5 take stripeColor, and 6 to 8
        // are backColor again. The test for > 0 comes first, as a band of 0 would divide by zero.
        const bool banded = stripeBand > 0 && (section / size_t(stripeBand)) % 2 == 1;
        colors_.push_back(front ? frontColor : banded ? stripeColor : backColor);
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
    // A full upload is due when the strip's revision has changed, when the mesh lacks the first
    // block, or when it holds more than the strip. Otherwise the rest can be appended; have is
    // then at least 8, so have - 4 below cannot wrap.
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
        // With 12 vertices in the mesh and 16 in the strip, vertices 12 to 15 are sent, but
        // normals from 8 on.
        mesh->setNormals(have - 4, normals.subspan(have - 4));
        mesh->setColors(have, std::span<const Color>(colors_).subspan(have));
    }
    // The strip keeps its own bounds and normals as it grows (the same
    // area-weighted normals a full recomputation gives), which spares the
    // mesh a pass over every triangle each frame.
    mesh->setPlacement(strip_.placement());
    // Older vertices are not sent again although the whole strip turns each frame: the placement
    // carries that motion, and these bounds are those of the stored vertices.
    mesh->setBounds(Bounds::fromMinMax(strip_.storedMin(), strip_.storedMax()));
}

PEEL_REFLECT(MeshGenerator, "MeshGenerator") {
    type.doc("Peels the ground into a curled strip: once per rendered frame the whole strip turns by "
             "rotation about the origin, is pushed along local +y by unitLength plus a tenth of the seconds "
             "scraped, and gains a fresh cross-section at the origin, where the blade is.");
    type.base<Component>()
        .field("mesh", &MeshGenerator::mesh)
        .doc("The strip's mesh, created at start and owned by the generator.")
        .property("vertices", [](const MeshGenerator& g) { return g.vertices(); })
        .doc("All strip vertices in the generator's local space; replaced by a longer array every frame "
             "while scraping.")
        .property("triangles",
                  [](const MeshGenerator& g) {
                      // Each read builds a new vector of int from the strip's unsigned indices, a
                      // copy whose cost grows with the strip.
                      return std::vector<int>(g.triangles().begin(), g.triangles().end());
                  })
        .doc("Triangle index list into vertices, three entries per triangle.")
        .field("unitLength", &MeshGenerator::unitLength)
        .doc("Length of the first block and the constant part of the per-frame push.")
        .field("thickness", &MeshGenerator::thickness)
        .doc("Distance between the strip's front and back faces, along local z.")
        .field("startingEulerAngles", &MeshGenerator::startingEulerAngles)
        .doc("World rotation given to the generator at start.")
        .field("rotationEulerAngles", &MeshGenerator::rotationEulerAngles)
        .doc("The rotation applied to the whole strip once per frame while scraping.")
        .field("spiralVelocity", &MeshGenerator::spiralVelocity)
        .doc("Velocity given to the rigid body when scraping stops.")
        .field("spiralLifeSpan", &MeshGenerator::spiralLifeSpan)
        .doc("How long a stopped spiral stays before it is destroyed.")
        .field("tZero", &MeshGenerator::tZero)
        .doc("Game time at which scraping started.")
        .field("tEnd", &MeshGenerator::tEnd)
        .doc("Game time at which scraping stopped.")
        .field("scrape", &MeshGenerator::scrape)
        .doc("True while the strip grows.")
        .field("rotation", &MeshGenerator::rotation)
        .doc("RotationEulerAngles as a rotation, computed once at start.")
        .field("frontColor", &MeshGenerator::frontColor)
        .doc("The colours of the strip's two faces, as vertex colours: the front face (z = 0, which turns to "
             "the inside of the curl) and the back face.")
        .field("backColor", &MeshGenerator::backColor)
        .doc("Vertex colour of the strip's back face.")
        .field("stripeColor", &MeshGenerator::stripeColor)
        .doc("The bands' colour on the back face.")
        .field("stripeBand", &MeshGenerator::stripeBand)
        .doc("Cross-sections to a band on the back face; every other band takes stripeColor (0: no bands).")
        .operation("StopScraping", &MeshGenerator::StopScraping)
        .doc("Ends the growth, fits the collider and launches the spiral.")
        .operation("Rotate", &MeshGenerator::Rotate)
        .doc("Turns every vertex about the centre by the rotation.")
        .operation("Shift", &MeshGenerator::Shift)
        .doc("Moves every vertex by the offset.")
        .operation("CreateMesh", &MeshGenerator::CreateMesh)
        .doc("Builds the first cross-section of the strip.")
        .operation("ExtrudeSpiral", &MeshGenerator::ExtrudeSpiral)
        .doc("Adds one cross-section to the strip.")
        .operation("UpdateMesh", &MeshGenerator::UpdateMesh)
        .doc("Hands the vertices and triangles to the mesh and recomputes its normals.");
}

} // namespace peel
