// The sandbox rendered offscreen, on the desktop GL path and on the phone's
// GLES path: regions of the image hold what the scene puts there.
#include <gtest/gtest.h>

#include "sandbox_support.h"

namespace peel::test {
namespace {

using Mean = Image::Mean;

Mean around(const SandboxRun& run, glm::vec3 world, float half = 0.012f) {
    glm::vec2 p = run.project(world);
    return run.image.mean(p.x - half, p.y - half, p.x + half, p.y + half);
}

float brightness(const Mean& m) {
    return (m.r + m.g + m.b) / 3;
}

class Sandbox : public ::testing::Test {
protected:
    static void SetUpTestSuite() { desktop_ = new SandboxRun(renderSandbox(90, false)); }
    static void TearDownTestSuite() { delete desktop_; }
    static SandboxRun* desktop_;
};
SandboxRun* Sandbox::desktop_ = nullptr;

TEST_F(Sandbox, SkyFillsTheTopOfTheView) {
    const SandboxRun& run = *desktop_;
    ASSERT_TRUE(run.image.ok()) << run.log;
    Mean sky = run.image.mean(0.02f, 0.0f, 0.3f, 0.06f);
    EXPECT_GT(sky.b, 0.7f);
    EXPECT_GT(sky.b, sky.r + 0.05f);
}

TEST_F(Sandbox, PrimitivesShowTheirColoursAndAreLitFromAbove) {
    const SandboxRun& run = *desktop_;
    ASSERT_TRUE(run.image.ok()) << run.log;
    struct Case {
        const char* what;
        glm::vec3 at;
        int dominant; // 0 red, 1 green, 2 blue, 3 yellow
    };
    const Case cases[] = {
        {"red cube", {-3.2f, 0.5f, 0.8f}, 0},
        {"green cylinder", {-2.6f, 1.2f, 2.8f}, 1},
        {"blue sphere", {-1.7f, 0.55f, -0.6f}, 2},
        {"yellow capsule", {-4.6f, 1.2f, -0.4f}, 3},
    };
    for (const Case& c : cases) {
        Mean m = around(run, c.at);
        SCOPED_TRACE(c.what);
        switch (c.dominant) {
        case 0:
            EXPECT_GT(m.r, m.g + 0.25f);
            EXPECT_GT(m.r, m.b + 0.25f);
            break;
        case 1:
            EXPECT_GT(m.g, m.r + 0.2f);
            EXPECT_GT(m.g, m.b + 0.2f);
            break;
        case 2:
            EXPECT_GT(m.b, m.r + 0.25f);
            EXPECT_GT(m.b, m.g + 0.1f);
            break;
        case 3:
            EXPECT_GT(m.r, m.b + 0.3f);
            EXPECT_GT(m.g, m.b + 0.3f);
            break;
        }
    }
    // The sun shines from above: the sphere's top is brighter than its underside.
    Mean top = around(run, {-1.7f, 0.93f, -0.75f}, 0.006f);
    Mean bottom = around(run, {-1.7f, 0.1f, -0.75f}, 0.006f);
    EXPECT_GT(brightness(top), brightness(bottom) + 0.15f);
}

TEST_F(Sandbox, GrassLiesDownWhereTheBallRolled) {
    const SandboxRun& run = *desktop_;
    ASSERT_TRUE(run.image.ok()) << run.log;
    ASSERT_GE(run.ballPath.size(), 90u);
    // The ball rolled across the patch...
    EXPECT_GT(run.ballPath.back().x - run.ballPath[5].x, 1.5f);
    // ...the bend map is pressed along its path and not far beside it...
    glm::vec3 early = run.ballPath[40];
    glm::vec3 beside = early + glm::vec3(0, 0, 1.2f);
    EXPECT_GT(run.pressAt(early), 0.5f);
    EXPECT_LT(run.pressAt(beside), 0.05f);
    // ...and the pressed grass looks unlike the standing grass around it.
    glm::vec3 ground(early.x, 0.02f, early.z - 0.1f);
    Mean bent = around(run, ground, 0.008f);
    Mean standing = around(run, ground + glm::vec3(0, 0, -0.9f), 0.008f);
    EXPECT_GT(standing.g, standing.r + 0.15f); // green grass
    EXPECT_GT(bent.r, standing.r + 0.12f);     // flattened blades show their pale side
}

TEST_F(Sandbox, MonitorShowsTheCameraPictureAndTheStripItsFrame) {
    const SandboxRun& run = *desktop_;
    ASSERT_TRUE(run.image.ok()) << run.log;
    // The monitor camera looks down at the primitives: sky at the top of its
    // picture, ground below; not the white of an empty screen.
    Mean top = around(run, {0.2f, 3.65f, 4.98f}, 0.01f);
    Mean bottom = around(run, {-0.9f, 2.15f, 4.98f}, 0.01f);
    EXPECT_GT(top.b, top.r + 0.1f);
    EXPECT_LT(bottom.b, bottom.r + 0.1f);
    EXPECT_LT(brightness(bottom), 0.85f);
    // The strip shows the band of its current frame (read near the quad's
    // top edge, clear of the frame's bar marks).
    ASSERT_GE(run.stripFrame, 0);
    const Mean bands[] = {{0.9f, 0.2f, 0.2f},
                          {0.95f, 0.75f, 0.1f},
                          {0.2f, 0.8f, 0.3f},
                          {0.2f, 0.5f, 0.95f},
                          {0.7f, 0.3f, 0.9f}};
    Mean want = bands[run.stripFrame];
    Mean got = around(run, {4.6f, 2.4f + 0.5f, 3.99f}, 0.006f);
    EXPECT_NEAR(got.r, want.r, 0.12f);
    EXPECT_NEAR(got.g, want.g, 0.12f);
    EXPECT_NEAR(got.b, want.b, 0.12f);
}

TEST_F(Sandbox, PhoneContextDrawsTheSameImage) {
    const SandboxRun& run = *desktop_;
    ASSERT_TRUE(run.image.ok()) << run.log;
    SandboxRun phone = renderSandbox(90, true);
    ASSERT_TRUE(phone.image.ok()) << phone.log;
    EXPECT_NE(phone.log.find("OpenGL ES"), std::string::npos) << phone.log;
    ASSERT_EQ(phone.image.width, run.image.width);
    // Region by region, 12 x 8 cells.
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 12; ++x) {
            float x0 = x / 12.0f, y0 = y / 8.0f, x1 = (x + 1) / 12.0f, y1 = (y + 1) / 8.0f;
            Mean a = run.image.mean(x0, y0, x1, y1), b = phone.image.mean(x0, y0, x1, y1);
            SCOPED_TRACE(testing::Message() << "cell " << x << ", " << y);
            EXPECT_NEAR(a.r, b.r, 0.03f);
            EXPECT_NEAR(a.g, b.g, 0.03f);
            EXPECT_NEAR(a.b, b.b, 0.03f);
        }
}

} // namespace
} // namespace peel::test
