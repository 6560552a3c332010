// The levels' ragdoll figure (templates/game/ragdoll.json): a skinned humanoid
// standing on held bodies. A spiral flings it, takes its head off and cuts
// off the limbs the shove overloads; the saw cuts off the limbs it touches.
#include <algorithm>
#include <set>

#include "engine/render/skinned_mesh_renderer.h"
#include "engine/scene/scene_file.h"
#include "game/scraper/ragdoll.h"
#include "game/scraper/spirel_.h"
#include "kit/characters/ragdoll_dismemberment_visual.h"
#include "scraper_fixture.h"

namespace peel::test {
namespace {

constexpr int FigureLayer = 7;

class RagdollFigure : public ScraperTest {
public:
    RagdollFigure() {
        physics().ignoreLayerCollision(FigureLayer, SpiralLayer);
        physics().ignoreLayerCollision(FigureLayer, ScraperLayer);
    }
    // Ground, the figure at z = 3 and, when asked, the saw beside it.
    GameObject& figure(const std::string& extra = "") {
        const std::string text = R"({"objects": [
          {"name": "Ground", "position": [0, -0.5, 0], "components": [{"type": "BoxCollider", "fields": {"size": [40, 1, 40]}}]},
          {"template": "templates/game/ragdoll.json", "id": "doll", "name": "Figure", "position": [0, 0, 3]})" +
                                 extra + "]}";
        SceneLoadResult result = loadSceneText(h.scene(), text, "figure.json");
        EXPECT_TRUE(result.errors.empty()) << (result.errors.empty() ? "" : result.errors.front());
        GameObject* go = h.scene().find("Figure");
        if (!go) {
            ADD_FAILURE() << "the figure was not made";
            std::abort();
        }
        go->getComponent<RagdollDismembermentVisual>()->OnDismemberCompleted.addListener(
            [this](const std::string& name) { cut.push_back(name); });
        return *go;
    }
    GameObject& spiral(const Vec3& position) {
        GameObject& go = object("Spiral", position);
        go.setTag("spirel");
        go.setLayer(SpiralLayer);
        auto& body = go.addComponent<Rigidbody>();
        body.useGravity = false;
        go.addComponent<BoxCollider>().size = Vec3(1);
        go.addComponent<Spirel_>();
        body.setVelocity({0, 0, 8});
        return go;
    }
    std::vector<std::string> cut;
};

TEST_F(RagdollFigure, StandsStillUntilTheSpiralThrowsItApartLimbsDrawnOnTheirOwn) {
    GameObject& doll = figure();
    auto& react = *doll.getComponent<ragdoll>();
    auto* skin = doll.getComponent<SkinnedMeshRenderer>();
    ASSERT_EQ(react.rb.size(), skin->bones.size()); // every bone of the humanoid is flung
    Transform& head = *skin->bones[4];
    ASSERT_EQ(head.gameObject().name(), "Head");
    const Vec3 headAt = head.position();
    h.step(60);
    EXPECT_EQ(head.position(), headAt) << "the figure stands on held bodies";
    EXPECT_TRUE(cut.empty());
    EXPECT_TRUE(doll.compareTag("stickman"))
        << "an uncleared figure ends the run when the scraper touches it";

    spiral({0, 0.8f, 0});
    ASSERT_GT(stepUntil([&] { return played("stickman") > 0; }, 120), 0);
    EXPECT_TRUE(doll.compareTag("Untagged"));
    h.step(90);
    ASSERT_FALSE(cut.empty());
    for (auto& c : cut)
        std::printf("cut %s\n", c.c_str());
    EXPECT_EQ(cut.front(), "Head") << "the neck gives way at the first load";
    EXPECT_GE(cut.size(), 3u) << "the shove overloads some limbs too";
    EXPECT_EQ(std::set<std::string>(cut.begin(), cut.end()).size(), cut.size()) << "each part comes off once";
    auto* visual = doll.getComponent<RagdollDismembermentVisual>();
    for (const BodyFragment& f : visual->Fragments) {
        if (std::find(cut.begin(), cut.end(), f.Name) == cut.end()) continue;
        SCOPED_TRACE(f.Name);
        EXPECT_FALSE(f.bone->isChildOf(doll.transform())) << "the part left the skeleton";
        ASSERT_FALSE(f.SkinnedMeshes.empty()) << "the part is drawn by a renderer of its own";
        EXPECT_FALSE(f.SkinnedMeshes.front()->sharedMesh->triangles().empty());
        EXPECT_GT(f.bone->childCount(), 0) << "a cut cap rides on the part";
    }
    // The figure went forward and up, off to the left, as a whole.
    Transform& hips = *skin->bones[0];
    EXPECT_GT(hips.position().z, 3.5f);
    EXPECT_LT(hips.position().x, -0.2f);
}

// Who the figure's trigger hears, in the levels' layer matrix: whatever of
// the spiral's, the rubble's and the scraper's layers comes into it, never
// the bones it encloses (which it would otherwise test every step).
TEST_F(RagdollFigure, ItsTriggerHearsWhatComesInButNeverItsOwnBones) {
    struct Heard : Component {
        std::vector<std::string> names;
        void onTriggerEnter(Collider& c) override { names.push_back(c.gameObject().name()); }
    };
    physics().ignoreLayerCollision(SpiralLayer, ScraperLayer, false); // this fixture's own pair
    constexpr int Spiral = 8, Rubble = 9, Scraper = 10;
    for (auto [a, b] :
         {std::pair{Rubble, Scraper}, {FigureLayer, Spiral}, {FigureLayer, Rubble}, {FigureLayer, Scraper}})
        physics().ignoreLayerCollision(a, b);
    GameObject& doll = figure();
    auto& heard = doll.addComponent<Heard>();
    h.step(30);
    EXPECT_TRUE(heard.names.empty()) << "heard " << heard.names.front();
    for (int layer : {Spiral, Rubble, Scraper}) {
        SCOPED_TRACE(layer);
        heard.names.clear();
        GameObject& visitor = object("Visitor", {0, 1, 3});
        visitor.setLayer(layer);
        visitor.addComponent<Rigidbody>().isKinematic = true;
        visitor.addComponent<BoxCollider>().size = Vec3(0.3f);
        h.step(2);
        EXPECT_EQ(heard.names, std::vector<std::string>{"Visitor"});
        h.scene().destroyImmediate(visitor);
        h.step();
    }
}

// A limp figure (its bodies let go), with or without a saw beside it whose
// first swing passes through it.
class LimpFigure : public RagdollFigure, public ::testing::WithParamInterface<bool> {};

TEST_P(LimpFigure, TheSawCutsOffWhatItTouchesAFallAloneOnlyTheHead) {
    const bool withSaw = GetParam();
    GameObject& doll = figure(
        withSaw ? R"(, {"template": "templates/game/saw.json", "name": "Saw", "position": [1.4, 0, 3]})"
                : "");
    for (auto& body : doll.getComponent<ragdoll>()->rb)
        body->isKinematic = false;
    h.step(60);
    ASSERT_FALSE(cut.empty());
    EXPECT_EQ(cut.front(), "Head") << "the neck gives way at the first load";
    if (withSaw)
        EXPECT_GT(cut.size(), 1u);
    else
        EXPECT_EQ(cut.size(), 1u) << "a fall loads no limb past its limits";
}

INSTANTIATE_TEST_SUITE_P(Saw, LimpFigure, ::testing::Bool());

} // namespace
} // namespace peel::test
