#pragma once
#include <vector>

#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/core/math.h"
#include "engine/render/particle_system.h"

namespace peel {

// A brick wall: its loose pieces, which fly apart when a spiral bursts it,
// and the dust that bursts with them. A tough wall (a stone wall) stands
// against a coil peeled for less than `toughness` seconds: the wall refuses
// that coil (it shudders, the "refuse" sound plays and its note shows on
// screen), the coil is spent on it and the scraper crashes into the wall.
// A scraper that crashes into a wall knocks out the pieces around the
// crash and shakes the rest.
class bricks : public Component {
public:
    std::vector<Ref<GameObject>> childern;
    Ref<ParticleSystem> dust;
    float toughness = 0;
    // Shown while the wall refuses a coil too young for it, for refusalSeconds
    // or until the loss panel shows.
    Ref<GameObject> refusal;
    float refusalSeconds = 2.5f;

    // How far around a crash the pieces are knocked out, and how fast.
    static constexpr float CrashReach = 1.1f;
    static constexpr float CrashSpeed = 4.5f;
    static constexpr float ShakeSeconds = 0.45f;

    void update() override;

    // A coil too young for the wall met it.
    void refuse();
    // The scraper crashed into the wall at `point`.
    void takeCrash(const Vec3& point);
    bool shaking() const { return shakeLeft_ > 0; }
    bool refusalShown() const { return refusal && refusal->activeSelf(); }

private:
    PEEL_REFLECT_PRIVATE(bricks);
    // The pieces still in the wall wobble sideways, dying away.
    void shake(float seconds, float amount);
    void settle();
    bool inWall(const GameObject& piece) const;

    float shakeLeft_ = 0, shakeLength_ = 0, shakeAmount_ = 0, shakeClock_ = 0;
    std::vector<Vec3> rest_; // the pieces' local positions when the shake began
    float refusalLeft_ = 0;
};

} // namespace peel
