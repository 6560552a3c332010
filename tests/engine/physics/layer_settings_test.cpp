/*
 * Loads a scene whose settings component lists ignored layer pairs, then drops two boxes over a
 * floor on layer 8: the one on layer 9 falls through, the one on layer 10 lands. Destroying the
 * object that carries the component puts the world's layer matrix back.
 */
#include <gtest/gtest.h>

#include "engine/physics/physics_layer_settings.h"
#include "engine/scene/scene_file.h"
#include "physics_fixture.h"

namespace peel::test {
namespace {

class LayerSettingsTest : public PhysicsTest {};

TEST_F(LayerSettingsTest, ListedLayersPassThroughEachOtherWhileTheSettingsLive) {
    // Only the first pair is valid. Layer 40 and the fractional 1.5 each cost a warning naming
    // their index, while the load still succeeds and the pair 8, 9 applies.
    SceneLoadResult r = load(R"({"objects": [
        {"id": "settings", "components": [{"type": "PhysicsLayerSettings",
                                            "fields": {"ignoredPairs": [[8, 9], [40, 2], [1.5, 2]]}}]}]})",
                             "layers.json");
    ASSERT_TRUE(r.ok()) << r.errors.front();
    EXPECT_TRUE(h.log().contains(LogLevel::Warning, "ignoredPairs[1] is not a pair of layers"));
    EXPECT_TRUE(h.log().contains(LogLevel::Warning, "ignoredPairs[2] is not a pair of layers"));
    GameObject& floor = ground();
    floor.setLayer(8);
    GameObject& ghost = box("ghost", {0, 2, 0}, {1, 1, 1}, true);
    ghost.setLayer(9);
    GameObject& solid = box("solid", {3, 2, 0}, {1, 1, 1}, true);
    solid.setLayer(10);
    h.step(100);
    EXPECT_LT(ghost.transform().position().y, -5.0f); // fell through the floor
    EXPECT_NEAR(solid.transform().position().y, 0.5f, 0.05f);

    EXPECT_TRUE(world.getIgnoreLayerCollision(8, 9));
    h.scene().destroyImmediate(*r.roots.front());
    EXPECT_FALSE(world.getIgnoreLayerCollision(8, 9)); // the matrix is as it was
}

} // namespace
} // namespace peel::test
