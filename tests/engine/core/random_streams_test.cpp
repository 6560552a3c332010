// The engine's random streams: a seed changes the looks' stream (and the
// session's), never the simulation's; particles draw from the looks' stream
// unless their hits reach components.
#include <gtest/gtest.h>

#include "engine/core/engine.h"
#include "engine/render/particle_system.h"
#include "support/harness.h"

namespace peel {
namespace {

TEST(RandomStreams, ASeedChangesTheLooksAndTheSessionNeverTheSimulation) {
    struct Draws {
        uint32_t simulation, looks, session;
    };
    std::vector<Draws> draws;
    for (uint64_t seed : {1u, 2u, 3u}) {
        Engine e;
        e.setSeed(seed);
        e.random().nextU32();
        e.looksRandom().nextU32();
        e.startScene(); // both scene streams start again; the session's does not
        draws.push_back({e.random().nextU32(), e.looksRandom().nextU32(), e.sessionRandom().nextU32()});
    }
    for (size_t i = 1; i < draws.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(draws[i].simulation, draws[0].simulation);
        EXPECT_NE(draws[i].looks, draws[0].looks);
        EXPECT_NE(draws[i].session, draws[0].session);
    }
    EXPECT_EQ(Random(Engine::SimulationSeed).nextU32(), draws[0].simulation);
}

TEST(RandomStreams, ParticlesDrawFromTheLooksUnlessTheirHitsReachComponents) {
    for (const bool collision : {false, true}) {
        SCOPED_TRACE(collision);
        test::Harness h(1.0f / 60);
        auto& fx = h.scene().createObject("Dust").addComponent<ParticleSystem>();
        fx.collision = collision;
        fx.sendCollisionMessages = true;
        const Random simulation = h.engine().random(), looks = h.engine().looksRandom();
        fx.Emit(20);
        Random simulationAfter = h.engine().random(), looksAfter = h.engine().looksRandom();
        Random simulationBefore = simulation, looksBefore = looks;
        EXPECT_EQ(simulationAfter.nextU32() == simulationBefore.nextU32(), !collision);
        EXPECT_EQ(looksAfter.nextU32() == looksBefore.nextU32(), collision);
    }
}

} // namespace
} // namespace peel
