/*
 * Runs a particle emitter on the CPU and turns its live particles into quads for the renderer.
 * Each update advances one step: new particles are spawned first, then all are aged, moved and
 * tested against colliders, and the hit objects are notified last. Playing and emitting are
 * separate states, so a stopped system goes on simulating until its last particle dies. Positions
 * are kept in world or emitter space depending on the simulation space, and spawning, collision
 * and the model matrix must all agree on which. Drawing reads the same particle list and rebuilds
 * the mesh from it.
 */
#include "engine/render/particle_system.h"

#include "engine/render/billboard_batch.h"

#include <algorithm>

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/scene.h"
#include "engine/reflect/type_builder.h"

namespace peel {

ParticleSystem::ParticleSystem() : mesh_(std::make_shared<Mesh>()) {
    mesh_->dynamic = true;
    mesh_->name = "particles";
}

void ParticleSystem::awake() {
    if (playOnAwake) Play();
}

// Time, the emission remainder and the burst are reset only when the system is not playing. A call
// after Stop while particles are still alive just turns emission back on, without a second burst.
void ParticleSystem::Play() {
    if (!playing_) {
        playTime_ = 0;
        emitAccumulator_ = 0;
        if (burstCount > 0) Emit(burstCount);
    }
    playing_ = true;
    emitting_ = true;
}

// Leaves playing_ set; simulate clears it once the last particle is gone.
void ParticleSystem::Stop() {
    emitting_ = false;
}

void ParticleSystem::Clear() {
    particles_.clear();
}

// Particles beyond maxParticles are dropped silently, and a zero or negative count does nothing.
void ParticleSystem::Emit(int count) {
    for (int i = 0; i < count && int(particles_.size()) < maxParticles; ++i)
        spawn();
}

void ParticleSystem::spawn() {
    // Particles are looks, drawn from the looks' stream; those whose hits are
    // sent to components can change what happens, and draw from the simulation's.
    Random& rnd = collision && sendCollisionMessages ? engine().random() : engine().looksRandom();
    // A direction inside the cone around +z, and a start point on its base disc.
    float half = glm::radians(std::clamp(shapeAngle, 0.0f, 90.0f));
    // Picking the cosine evenly, rather than the angle, spreads directions evenly over the cone's
    // cap instead of crowding them at the axis. With a half angle of 90 degrees, a random value of
    // 0.5 gives a cosine of 0.5, which is 60 degrees off the axis.
    float cosA = 1.0f - rnd.value() * (1.0f - std::cos(half));
    // Rounding could push the difference slightly below zero, and the square root would then be
    // NaN.
    float sinA = std::sqrt(std::max(0.0f, 1.0f - cosA * cosA));
    float phi = rnd.value() * 2 * math::Pi;
    Vec3 dir(std::cos(phi) * sinA, std::sin(phi) * sinA, cosA);
    // The square root makes the spread even by area: a random value of 0.25 lands at half the
    // radius. Reusing phi means a particle starts on the side it leans towards.
    float r = shapeRadius * std::sqrt(rnd.value());
    Vec3 local(std::cos(phi) * r, std::sin(phi) * r, 0);
    Particle p{};
    if (simulationSpace == ParticleSimulationSpace::World) {
        p.position = transform().transformPoint(local);
        p.velocity = transform().rotation() * dir * startSpeed;
    } else {
        p.position = local;
        p.velocity = dir * startSpeed;
    }
    p.age = 0;
    // The floor keeps the age / lifetime division in prepare defined when startLifetime is zero or
    // negative.
    p.lifetime = std::max(startLifetime, 1e-3f);
    particles_.push_back(p);
}

void ParticleSystem::update() {
    simulate(engine().time().deltaTime);
}

void ParticleSystem::simulate(float dt) {
    // Cleared before the early return, so a step of zero length also forgets the previous hits.
    hits_.clear();
    hitObjects_.clear();
    if (dt <= 0) return;
    if (playing_) {
        playTime_ += dt;
        if (emitting_ && emissionEnabled) {
            // The fraction carries over between steps, so slow rates still emit. At 10 per second
            // and 0.016 s steps, each step adds 0.16; the seventh reaches 1.12, emits one and
            // keeps 0.12.
            emitAccumulator_ += emissionRate * dt;
            int n = int(emitAccumulator_);
            emitAccumulator_ -= float(n);
            Emit(n);
        }
        if (!loop && playTime_ >= duration) emitting_ = false;
    }
    const Vec3 gravity = Vec3(0, -9.81f, 0) * gravityModifier;
    const ParticleCollisionWorld* world = collision ? engine().find<ParticleCollisionWorld>() : nullptr;
    const bool worldSpace = simulationSpace == ParticleSimulationSpace::World;
    // Survivors are packed to the front in place and in order. keep never exceeds i, so a write
    // cannot overwrite a particle that is still to be read.
    size_t keep = 0;
    for (size_t i = 0; i < particles_.size(); ++i) {
        Particle p = particles_[i];
        p.age += dt;
        if (p.age >= p.lifetime) continue;
        // Velocity is updated before position, so the move already includes this step's gravity.
        p.velocity += gravity * dt;
        Vec3 next = p.position + p.velocity * dt;
        if (world && world->raycast) {
            // The ray test works in world space, so local particles are converted for it and the
            // bounce is converted back below.
            Vec3 from = worldSpace ? p.position : transform().transformPoint(p.position);
            Vec3 to = worldSpace ? next : transform().transformPoint(next);
            ParticleRayHit hit;
            if (glm::distance(from, to) > 1e-6f && world->raycast(from, to, collidesWith, hit) &&
                hit.object) {
                Vec3 v = worldSpace ? p.velocity : transform().transformDirection(p.velocity);
                ParticleCollisionEvent ev;
                ev.intersection = hit.point;
                ev.normal = hit.normal;
                ev.velocity = v;
                ev.colliderComponent = Ref<Component>(hit.collider);
                ev.other = Ref<GameObject>(hit.object);
                hits_.push_back(ev);
                // Each object is listed once however many particles hit it, while hits_ keeps one
                // event per particle hit.
                if (std::find(hitObjects_.begin(), hitObjects_.end(), ev.other) == hitObjects_.end())
                    hitObjects_.push_back(ev.other);
                // The factor scales the whole reflected velocity, so motion along the surface
                // slows as well.
                Vec3 reflected = math::reflect(v, hit.normal) * bounce;
                // Lifted slightly off the surface so the next step's ray does not start on it. The
                // rest of this step's travel is given up.
                Vec3 at = hit.point + hit.normal * 1e-3f;
                p.velocity = worldSpace ? reflected : transform().inverseTransformDirection(reflected);
                next = worldSpace ? at : transform().inverseTransformPoint(at);
                // With a lifetime of 2 s and a loss of 0.25, a hit ages the particle by 0.5 s. One
                // that dies from this is dropped, but its hit stays recorded.
                p.age += p.lifetime * lifetimeLoss;
                if (p.age >= p.lifetime) continue;
            }
        }
        p.position = next;
        particles_[keep++] = p;
    }
    particles_.resize(keep);
    if (playing_ && !emitting_ && particles_.empty()) playing_ = false;
    // Messages go out after the particle loop, so a handler that calls Emit or Clear does not
    // disturb the packing. With messages off, getCollisionEvents still reports the hits.
    if (!sendCollisionMessages || hitObjects_.empty()) return;
    Ref<GameObject> self(gameObject());
    for (const Ref<GameObject>& o : hitObjects_) {
        if (!o || !self) continue;
        scene().dispatch(*self, Hook::ParticleCollision, [&](Component& c) { c.onParticleCollision(*o); });
        // Both references are tested again because a handler run by the first dispatch may have
        // destroyed either object. A system that hit its own object is notified only once.
        if (o && self && o.get() != self.get())
            scene().dispatch(*o, Hook::ParticleCollision,
                             [&](Component& c) { c.onParticleCollision(*self); });
    }
}

// Replaces the contents of out, and finds only hits from the latest simulate call.
int ParticleSystem::getCollisionEvents(GameObject& other, std::vector<ParticleCollisionEvent>& out) const {
    out.clear();
    for (const auto& h : hits_)
        if (h.other.get() == &other) out.push_back(h);
    return int(out.size());
}

void ParticleSystem::prepare() {
    BillboardBatch& b = BillboardBatch::begin(particles_.size() * 4);
    static const Vec2 corners[4] = {{-1, -1}, {1, -1}, {-1, 1}, {1, 1}};
    for (const Particle& p : particles_) {
        float f = std::clamp(p.age / p.lifetime, 0.0f, 1.0f);
        float size = startSize + (endSize - startSize) * f;
        Color col = Color::lerp(startColor, endColor, f);
        uint32_t base = uint32_t(b.positions.size());
        for (const Vec2& k : corners) {
            b.positions.push_back(p.position);
            // All four vertices sit at the particle's centre, and the tangent carries the corner's
            // offset. For size 0.3, corner (1, -1) gives (0.15, -0.15) and UV (1, 0).
            b.tangents.emplace_back(k.x * size * 0.5f, k.y * size * 0.5f, 0, 0);
            b.uv.emplace_back(k.x * 0.5f + 0.5f, k.y * 0.5f + 0.5f);
            b.colors.push_back(col);
        }
        // Two triangles share the edge between corners 1 and 2; the second particle, with base 4,
        // gets 4, 6, 5 and 5, 6, 7.
        b.indices.insert(b.indices.end(), {base, base + 2, base + 1, base + 1, base + 2, base + 3});
    }
    b.applyTo(*mesh_);
}

RenderSource ParticleSystem::source() const {
    // World-space particles already hold world positions, so applying the object's matrix would
    // move them twice.
    return {mesh_.get(),
            simulationSpace == ParticleSimulationSpace::World ? Mat4(1) : transform().localToWorldMatrix(),
            nullptr};
}

Bounds ParticleSystem::bounds() const {
    RenderSource s = source();
    Bounds b = mesh_->bounds().transformed(s.model);
    // The mesh's positions are only particle centres, so the box must grow to take in the quads.
    // Size is interpolated between start and end, so the larger of the two is the limit at any
    // age.
    b.extents += Vec3(std::max(startSize, endSize));
    return b;
}

PEEL_REFLECT(ParticleSimulationSpace, "ParticleSimulationSpace") {
    type.doc("Whether particles move with the emitter (Local) or stay where they were emitted (World).");
    type.enumerator("Local", ParticleSimulationSpace::Local)
        .enumerator("World", ParticleSimulationSpace::World);
}

PEEL_REFLECT(ParticleSystem, "ParticleSystem") {
    type.doc("Emits camera-facing quads from a cone along its object's forward axis.");
    type.base<Renderer>()
        .field("duration", &ParticleSystem::duration)
        .doc("Length of one emission cycle, seconds.")
        .field("loop", &ParticleSystem::loop)
        .doc("Start the next cycle when one ends.")
        .field("playOnAwake", &ParticleSystem::playOnAwake)
        .doc("Start playing when the object wakes.")
        .field("startLifetime", &ParticleSystem::startLifetime)
        .doc("Seconds each particle lives.")
        .field("startSpeed", &ParticleSystem::startSpeed)
        .doc("Speed particles leave the emitter at, world units per second.")
        .field("startSize", &ParticleSystem::startSize)
        .doc("Size of a new particle, world units.")
        .field("endSize", &ParticleSystem::endSize)
        .doc("Size at the end of its life.")
        .field("startColor", &ParticleSystem::startColor)
        .doc("Colour of a new particle.")
        .field("endColor", &ParticleSystem::endColor)
        .doc("Colour at the end of its life.")
        .field("gravityModifier", &ParticleSystem::gravityModifier)
        .doc("Factor of the world's gravity applied to particles.")
        .field("emissionEnabled", &ParticleSystem::emissionEnabled)
        .doc("Off: no emission over time (Emit and bursts still work).")
        .field("emissionRate", &ParticleSystem::emissionRate)
        .doc("Particles per second.")
        .field("burstCount", &ParticleSystem::burstCount)
        .doc("Emitted at once when playing starts.")
        .field("maxParticles", &ParticleSystem::maxParticles)
        .doc("Most particles alive at once.")
        .field("shapeAngle", &ParticleSystem::shapeAngle)
        .doc("Cone half angle, degrees.")
        .field("shapeRadius", &ParticleSystem::shapeRadius)
        .doc("Radius of the cone's base, world units.")
        .field("simulationSpace", &ParticleSystem::simulationSpace)
        .doc("Particles move with the emitter (Local) or stay in the world (World).")
        .field("collision", &ParticleSystem::collision)
        .doc("Particles collide with colliders.")
        .field("collidesWith", &ParticleSystem::collidesWith)
        .doc("Layers particles collide with, one bit per layer.")
        .field("bounce", &ParticleSystem::bounce)
        .doc("Fraction of speed kept on a bounce.")
        .field("lifetimeLoss", &ParticleSystem::lifetimeLoss)
        .doc("Fraction of the lifetime lost per hit.")
        .field("sendCollisionMessages", &ParticleSystem::sendCollisionMessages)
        .doc("Report particle hits to the object's particle sensors.")
        .property("isPlaying", &ParticleSystem::isPlaying)
        .doc("Whether the system plays now.")
        .property("isEmitting", &ParticleSystem::isEmitting)
        .doc("Whether it emits now.")
        .property("particleCount", &ParticleSystem::particleCount)
        .doc("Particles alive now.")
        .operation("Play", &ParticleSystem::Play)
        .doc("Starts playing.")
        .operation("Stop", &ParticleSystem::Stop)
        .doc("Stops emitting; live particles run out.")
        .operation("Clear", &ParticleSystem::Clear)
        .doc("Removes every live particle.")
        .operation("Emit", &ParticleSystem::Emit)
        .doc("Emits this many particles at once.");
}

} // namespace peel
