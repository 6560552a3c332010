#include <gtest/gtest.h>

#include "engine/core/engine.h"
#include "engine/input/input_stage.h"
#include "engine/input/install_input.h"
#include "game/scraper/press_hint.h"
#include "support/harness.h"

namespace peel {
namespace {

TEST(PressHint, PulsesWhileFrozenAndGoesAfterTheFirstHoldAndRelease) {
    test::Harness h;
    installInput(h.engine(), InputOptions{"", "", true, Vec2(540, 960)});
    GameObject& hint = h.scene().createObject("hint");
    hint.addComponent<PressHint>();
    h.time().timeScale = 0; // the level waits for its first press
    h.step(10);
    EXPECT_NE(hint.transform().localScale().x, 1.0f);
    auto& input = *h.engine().find<InputStage>();
    input.inject(InputEvent::mouseButton(0, true));
    h.step(5);
    EXPECT_TRUE(hint.activeSelf()); // still there while the press is held
    input.inject(InputEvent::mouseButton(0, false));
    h.step();
    EXPECT_FALSE(hint.activeSelf());
}

} // namespace
} // namespace peel
