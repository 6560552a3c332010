// The inspector in the frame: closed it only waits for its key; open it
// watches the frame and runs what its view asked for at the next frame's
// start, held or not; closing lets a held game go.
#include <gtest/gtest.h>

#include "engine/core/engine.h"
#include "engine/inspector/inspector_stage.h"
#include "support/harness.h"

namespace peel {
namespace {

struct KeyView : InspectorView {
    bool pressed = false;
    int opened = 0, closed = 0;
    bool toggleAsked() override { return std::exchange(pressed, false); }
    void open() override { ++opened; }
    void close() override { ++closed; }
};

TEST(InspectorStage, ItsKeyOpensAndClosesItAndActionsLandBetweenFrames) {
    test::Harness h;
    InspectorStage& stage = h.engine().addStage(std::make_unique<InspectorStage>(h.engine()));
    auto view = std::make_unique<KeyView>();
    KeyView& key = *view;
    stage.setView(std::move(view));
    h.step(2);
    EXPECT_FALSE(stage.isOpen());
    EXPECT_EQ(h.engine().frameProbe(), nullptr);

    key.pressed = true;
    h.step();
    EXPECT_TRUE(stage.isOpen());
    EXPECT_EQ(key.opened, 1);
    EXPECT_EQ(h.engine().frameProbe(), &stage.inspector().frameTimes());

    int ran = 0;
    stage.inspector().setPaused(true);
    stage.post([&] { ++ran; });
    EXPECT_EQ(ran, 0);
    h.step();
    EXPECT_EQ(ran, 1) << "held frames run the view's actions too";

    key.pressed = true;
    h.step();
    EXPECT_FALSE(stage.isOpen());
    EXPECT_EQ(key.closed, 1);
    EXPECT_FALSE(h.engine().held()) << "closing lets the game go";
    EXPECT_EQ(h.engine().frameProbe(), nullptr);
    stage.post([&] { ++ran; });
    h.step();
    EXPECT_EQ(ran, 1) << "a closed inspector does nothing";
}

TEST(InspectorStage, IsAbsentFromHeadlessRuns) {
    test::Harness h; // headless
    InspectorOptions options;
    options.open = true;
    EXPECT_EQ(installInspector(h.engine(), options), nullptr);
    EXPECT_EQ(h.engine().find<InspectorStage>(), nullptr);
}

} // namespace
} // namespace peel
