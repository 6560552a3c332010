#pragma once
#include <functional>
#include <vector>

#include "engine/render/particle_collision_world.h"
#include "engine/render/renderer.h"

namespace peel {

class GameObject;

// One particle hitting a collider, as a sensor reads it back.
struct ParticleCollisionEvent {
    Vec3 intersection{0};
    Vec3 normal{0};
    Vec3 velocity{0};
    Ref<Component> colliderComponent; // the collider that was hit
    Ref<GameObject> other;            // its scene object
};

enum class ParticleSimulationSpace { Local, World };

// Emits camera-facing quads from a cone along its object's forward axis.
// Simulated in the frame update (scaled time) with gravity and linear fading.
// With `collision` on, particles that cross a collider bounce off it and the
// particle-collision hook runs on this object (given the object hit) and on
// the object hit (given this one); getCollisionEvents reads the hits of the
// latest step.
class ParticleSystem : public Renderer {
public:
    ParticleSystem();
    float duration = 5;
    bool loop = true;
    bool playOnAwake = true;
    float startLifetime = 2;
    float startSpeed = 3;
    float startSize = 0.3f;
    float endSize = 0.3f;
    Color startColor = Color::white();
    Color endColor{1, 1, 1, 0};
    float gravityModifier = 0;
    bool emissionEnabled = true; // off: no emission over time (Emit and bursts still work)
    float emissionRate = 10;     // particles per second
    int burstCount = 0;          // emitted at once when playing starts
    int maxParticles = 1000;
    float shapeAngle = 25; // cone half angle, degrees
    float shapeRadius = 0.1f;
    ParticleSimulationSpace simulationSpace = ParticleSimulationSpace::World;
    bool collision = false;
    int collidesWith = -1;
    float bounce = 0.5f;
    float lifetimeLoss = 0; // fraction of the lifetime lost per hit
    bool sendCollisionMessages = true;

    void Play();
    void Stop();
    void Clear();
    void Emit(int count);
    bool isPlaying() const { return playing_; }
    bool isEmitting() const { return playing_ && emitting_; }
    int particleCount() const { return int(particles_.size()); }
    // Hits of the latest step with `other`, written into `out`; the count.
    int getCollisionEvents(GameObject& other, std::vector<ParticleCollisionEvent>& out) const;

    void awake() override;
    void update() override;
    // One step of the simulation (the frame update calls it with the frame time).
    void simulate(float dt);

    void prepare() override;
    RenderSource source() const override;
    Bounds bounds() const override;

    struct Particle {
        Vec3 position;
        Vec3 velocity;
        float age;
        float lifetime;
    };
    const std::vector<Particle>& particles() const { return particles_; }

private:
    void spawn();
    std::vector<Particle> particles_;
    std::vector<ParticleCollisionEvent> hits_;
    std::vector<Ref<GameObject>> hitObjects_;
    std::shared_ptr<Mesh> mesh_;
    float emitAccumulator_ = 0;
    float playTime_ = 0;
    bool playing_ = false;
    bool emitting_ = false;
};

} // namespace peel
