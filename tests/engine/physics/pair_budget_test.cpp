#include <gtest/gtest.h>

#include <string>

#include "engine/core/log.h"
#include "physics_fixture.h"

namespace peel::test {
namespace {

using PairBudget = PhysicsTest;

int budgetLines(const LogCapture& log) {
    int n = 0;
    for (const auto& line : log.lines())
        n += line.text.find("pair budget") != std::string::npos;
    return n;
}

// Bodies heaped at one point each overlap every other: the pairs the world
// keeps stay within its budget, which grows with the bodies, and running
// into it is told once.
TEST_F(PairBudget, AHeapOfBodiesKeepsNoMorePairsThanTheBudgetAndSaysSoOnce) {
    LogCapture log;
    ground();
    const int heap = 400; // 79,800 overlapping pairs, some eight times the budget
    for (int i = 0; i < heap; ++i) {
        GameObject& ball = h.scene().createObject("Ball");
        ball.transform().setPosition({0, 2, 0});
        ball.addComponent<SphereCollider>();
        ball.addComponent<Rigidbody>();
    }
    int most = 0;
    for (int frame = 0; frame < 30; ++frame) {
        h.step();
        EXPECT_LE(world.overlappingPairs(), world.pairBudget());
        most = std::max(most, world.overlappingPairs());
    }
    EXPECT_GT(most, world.pairBudget() / 2); // the heap did fill it
    EXPECT_LT(world.pairBudget(), heap * (heap - 1) / 2);
    EXPECT_EQ(budgetLines(log), 1);
}

// A pile whose pairs fit is what it always was: every pair forms, and
// nothing is said.
TEST_F(PairBudget, APileWithinTheBudgetKeepsEveryPair) {
    LogCapture log;
    ground();
    for (int i = 0; i < 300; ++i)
        box("Box", {float(i % 10) * 1.02f - 5, 0.5f + float(i / 100) * 1.02f, float(i / 10 % 10) * 1.02f - 5},
            {1, 1, 1}, true);
    h.step(50);
    EXPECT_GT(world.overlappingPairs(), 300); // the ground and the neighbours
    EXPECT_LT(world.overlappingPairs(), world.pairBudget());
    EXPECT_EQ(budgetLines(log), 0);
}

} // namespace
} // namespace peel::test
