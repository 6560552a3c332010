/*
 * Cuts fragments off a small skinned body and checks where its triangles, bones and effects end
 * up. Dismember() only queues a request; stepping the scene carries it out, and the listener set
 * in SetUp appends the fragment's name to `completed`. Fragment 0 is the body itself, and 1 and 2
 * are the arm and the hand in the order SetUp adds them. The later tests raise the same requests
 * through an overloaded joint and through a collision record.
 */
#include "character_fixture.h"
#include "engine/core/engine.h"
#include "engine/physics/joint.h"
#include "engine/render/lod_group.h"
#include "engine/render/skinned_mesh_renderer.h"
#include "engine/services/services.h"
#include "kit/characters/collision_dismemberment_physics.h"
#include "kit/characters/joint_dismember_physics.h"
#include "kit/characters/ragdoll_dismemberment_visual.h"

namespace peel::test {
namespace {

using Tri = std::array<Vec3, 3>;

// A body of three bones in a row, Hips > Arm > Hand, one unit apart on x at
// height 1, and three renderers over them: "Skin" (a triangle at each bone,
// skinned to it), "Glove" (only the hand's) and "Belt" (only the hips').
// The fragments are the arm (with the hand in it) and the hand.
class Dismemberment : public CharacterTest {
protected:
    // The services are installed in the constructor, not in SetUp, because one test calls SetUp
    // again for each of its cases and must not install them twice.
    Dismemberment() { installServices(h.engine(), ServiceOptions{.headless = true, .threads = 2}); }

    // Builds one separate triangle for each listed bone, sharing no vertices, so triangles can be
    // counted and traced to their bone. For {0, 1, 2} that gives 9 vertices and centres at x = 0,
    // 0.5 and 1.
    static std::shared_ptr<Mesh> meshOf(const std::vector<int>& parts) {
        auto m = std::make_shared<Mesh>();
        std::vector<Vec3> v;
        std::vector<BoneWeight> w;
        std::vector<uint32_t> idx;
        for (int bone : parts) {
            Vec3 c(0.5f * float(bone), 1, 0);
            // Two corners lie 0.1 below the bone and one 0.1 above, so the centre of the triangle
            // is 1/30 below the bone, which the selection test relies on.
            for (Vec3 d : {Vec3(-0.1f, -0.1f, 0), Vec3(0.1f, -0.1f, 0), Vec3(0, 0.1f, 0)}) {
                idx.push_back(uint32_t(v.size()));
                v.push_back(c + d);
                // Four bone indices come first, then four weights: the whole weight rests on
                // `bone`.
                w.push_back({bone, 0, 0, 0, 1, 0, 0, 0});
            }
        }
        m->setVertices(v);
        m->setBoneWeights(w);
        // Each bind pose undoes its bone's rest position: hips (0, 1, 0), arm (0.5, 1, 0), hand
        // (1, 1, 0). All three are present even in a mesh that uses one bone, so a bone index
        // means the same in every mesh.
        m->setBindposes(std::vector<Mat4>{glm::translate(Mat4(1), Vec3(0, -1, 0)),
                                          glm::translate(Mat4(1), Vec3(-0.5f, -1, 0)),
                                          glm::translate(Mat4(1), Vec3(-1, -1, 0))});
        m->setTriangles(std::span<const uint32_t>(idx), 0);
        return m;
    }

    void SetUp() override {
        GameObject& b = h.scene().createObject("Body");
        // The body stays inactive until its renderers, fragments and listener are in place, so
        // that no component starts on a half-built body.
        b.setActive(false);
        body = &b;
        hips = &h.scene().createObject("Hips", &b.transform()).transform();
        hips->setLocalPosition({0, 1, 0});
        arm = &h.scene().createObject("Arm", hips).transform();
        arm->setLocalPosition({0.5f, 0, 0});
        hand = &h.scene().createObject("Hand", arm).transform();
        hand->setLocalPosition({0.5f, 0, 0});
        auto renderer = [&](const char* name, std::vector<int> parts) {
            auto& r = h.scene().createObject(name, &b.transform()).addComponent<SkinnedMeshRenderer>();
            r.sharedMesh = meshOf(parts);
            // The order has to match the bind poses, since a vertex's bone index picks from both
            // lists.
            r.bones = {Ref<Transform>(hips), Ref<Transform>(arm), Ref<Transform>(hand)};
            r.rootBone = Ref<Transform>(hips);
            return &r;
        };
        skin = renderer("Skin", {0, 1, 2});
        glove = renderer("Glove", {2});
        belt = renderer("Belt", {0});
        // Keeps the mesh as it was assigned, so a test can tell whether the renderer has since
        // been given its own.
        sharedSkinMesh = skin->sharedMesh;

        GameObject& effects = h.scene().createObject("[templates]");
        // The inactive parent keeps the spark out of play, as a template for the effects that a
        // cut creates.
        effects.setActive(false);
        GameObject& spark = h.scene().createObject("Spark", &effects.transform());

        visual = &b.addComponent<RagdollDismembermentVisual>();
        // Reset has to leave exactly one fragment, the body's own, because the tests find the arm
        // at index 1 and the hand at index 2.
        visual->Reset();
        BodyFragment armFragment;
        armFragment.Name = "Arm";
        armFragment.bone = Ref<Transform>(arm);
        // The box reaches 0.2 to each side of the arm bone and so misses the hand's triangle half
        // a unit away. Cutting the arm takes that triangle along all the same.
        armFragment.Size = Vec3(0.4f);
        armFragment.BoneEffect = Ref<GameObject>(spark);
        armFragment.BoneEffectPosition = Vec3(0.1f, 0, 0);
        armFragment.BoneEffectRotation = Vec3(0, 90, 0);
        armFragment.BoneEffectSize = Vec3(2);
        armFragment.BoneParentEffect = Ref<GameObject>(spark);
        armFragment.BoneParentEffectSize = Vec3(1);
        BodyFragment handFragment;
        handFragment.Name = "Hand";
        handFragment.bone = Ref<Transform>(hand);
        handFragment.Size = Vec3(0.4f);
        visual->Fragments.push_back(armFragment);
        visual->Fragments.push_back(handFragment);
        visual->OnDismemberCompleted.addListener([this](std::string name) { completed.push_back(name); });
        b.setActive(true);
    }

    // The triangles a renderer draws, in world space at bind pose.
    static std::vector<Tri> drawn(const SkinnedMeshRenderer& r) {
        std::vector<Tri> out;
        // Going through the index list counts only what is still drawn. After a cut the skin keeps
        // its 9 vertices but lists a single triangle.
        auto idx = r.sharedMesh->triangles();
        for (size_t p = 0; p + 2 < idx.size(); p += 3)
            out.push_back({r.sharedMesh->vertices()[idx[p]], r.sharedMesh->vertices()[idx[p + 1]],
                           r.sharedMesh->vertices()[idx[p + 2]]});
        return out;
    }
    static float centreX(const Tri& t) { return (t[0].x + t[1].x + t[2].x) / 3; }
    static std::vector<float> centres(const SkinnedMeshRenderer* r) {
        std::vector<float> out;
        // Rounding to the nearest half maps each centre onto its bone's x of 0, 0.5 or 1, so the
        // tests can compare floats exactly.
        for (const Tri& t : drawn(*r))
            out.push_back(std::round(centreX(t) * 2) / 2);
        return out;
    }
    const BodyFragment& fragment(int i) const { return visual->Fragments[size_t(i)]; }
    std::vector<SkinnedMeshRenderer*> renderersOf(int i) const {
        std::vector<SkinnedMeshRenderer*> out;
        for (auto& r : fragment(i).SkinnedMeshes)
            out.push_back(r.get());
        return out;
    }
    std::vector<Transform*> bonesOf(const SkinnedMeshRenderer* r) const {
        std::vector<Transform*> out;
        for (auto& b : r->bones)
            out.push_back(b.get());
        return out;
    }
    // Runs frames until the queue is empty, then always one more. The cap of 30 keeps a request
    // that never finishes from hanging the test; the checks on `completed` fail instead.
    void stepUntilIdle() {
        for (int i = 0; i < 30 && visual->pendingRequests() > 0; ++i)
            h.step();
        h.step();
    }

    GameObject* body = nullptr;
    Transform *hips = nullptr, *arm = nullptr, *hand = nullptr;
    SkinnedMeshRenderer *skin = nullptr, *glove = nullptr, *belt = nullptr;
    std::shared_ptr<Mesh> sharedSkinMesh;
    RagdollDismembermentVisual* visual = nullptr;
    std::vector<std::string> completed;
};

TEST_F(Dismemberment, CuttingTheArmSplitsMovesWholeOrRebindsEachRendererAndFreesTheLimb) {
    // A raw pointer could not be tested after the renderer is destroyed, whereas the Ref then
    // reads as false.
    Ref<SkinnedMeshRenderer> gloveRef(glove);
    visual->Dismember("Arm");
    // The first request gave every renderer of the body its own mesh.
    EXPECT_NE(skin->sharedMesh, sharedSkinMesh);
    EXPECT_TRUE(completed.empty()); // the work happens over the next frames
    stepUntilIdle();
    ASSERT_EQ(completed, (std::vector<std::string>{"Arm"}));

    // The body keeps the skin's hip triangle and the whole belt; the glove moved whole.
    EXPECT_EQ(renderersOf(0), (std::vector<SkinnedMeshRenderer*>{skin, belt}));
    EXPECT_FALSE(gloveRef);
    EXPECT_EQ(centres(skin), (std::vector<float>{0}));
    EXPECT_EQ(centres(belt), (std::vector<float>{0}));
    // What stays follows the stump for the bones cut off.
    for (auto* r : {skin, belt})
        EXPECT_EQ(bonesOf(r), (std::vector<Transform*>{hips, hips, hips}));
    // A redirected slot needs the bind pose of its new bone. With the arm's old one, a vertex
    // weighted to slot 1 would be drawn half a unit off, at -0.5 from its place.
    EXPECT_EQ(skin->sharedMesh->bindposes()[1], skin->sharedMesh->bindposes()[0]);

    // The limb's copies sit under the arm's bone and follow only the limb.
    auto limb = renderersOf(1);
    ASSERT_EQ(limb.size(), 2u);
    EXPECT_EQ(limb[0]->gameObject().name(), "Skin");
    EXPECT_EQ(limb[1]->gameObject().name(), "Glove");
    EXPECT_EQ(centres(limb[0]), (std::vector<float>{0.5f, 1}));
    EXPECT_EQ(centres(limb[1]), (std::vector<float>{1}));
    for (auto* r : limb) {
        EXPECT_EQ(r->transform().parent(), arm);
        EXPECT_EQ(r->rootBone.get(), arm);
        // The reverse of the body's side: the hips slot now follows the arm, while the hand keeps
        // its own bone because it still hangs below the arm.
        EXPECT_EQ(bonesOf(r), (std::vector<Transform*>{arm, arm, hand}));
        EXPECT_EQ(r->sharedMesh->bindposes()[0], glm::translate(Mat4(1), Vec3(-0.5f, -1, 0)));
    }
    // The skin's two halves: no triangle lost or drawn twice.
    EXPECT_EQ(drawn(*skin).size() + drawn(*limb[0]).size(), 3u);
    // Only the triangle list is cut down; all 9 vertices stay in the mesh.
    EXPECT_EQ(skin->sharedMesh->vertexCount(), 9);

    // The arm left the skeleton and became the body's sibling, where it was.
    EXPECT_EQ(arm->parent(), nullptr);
    EXPECT_TRUE(math::approximately(arm->position(), Vec3(0.5f, 1, 0)));
    // One effect travels with the limb, one stays at the stump.
    Transform* limbEffect = arm->findChild("Spark");
    ASSERT_TRUE(limbEffect);
    EXPECT_TRUE(math::approximately(limbEffect->localPosition(), Vec3(0.1f, 0, 0)));
    EXPECT_TRUE(math::approximately(limbEffect->localRotation(), math::euler(0, 90, 0)));
    EXPECT_TRUE(math::approximately(limbEffect->localScale(), Vec3(2)));
    EXPECT_TRUE(hips->findChild("Spark"));
}

TEST_F(Dismemberment, QueuedCutsCompleteInArrivalOrderAndARepeatIsDropped) {
    visual->Dismember("Arm");
    visual->Dismember("Hand");
    visual->Dismember("Arm");
    // The repeat is not refused when it is requested. It counts as pending until its turn comes,
    // and only then is it dropped without a completion.
    EXPECT_EQ(visual->pendingRequests(), 3);
    stepUntilIdle();
    // The hand came off the severed arm; the second arm request found nothing to cut.
    EXPECT_EQ(completed, (std::vector<std::string>{"Arm", "Hand"}));
    // The second cut works on the limb, not on the body: it splits the limb's skin copy and takes
    // the glove whole, which leaves one renderer on the arm and two on the hand.
    auto limb = renderersOf(1), handPart = renderersOf(2);
    ASSERT_EQ(limb.size(), 1u);
    ASSERT_EQ(handPart.size(), 2u);
    EXPECT_EQ(centres(limb[0]), (std::vector<float>{0.5f}));
    EXPECT_EQ(centres(handPart[0]), (std::vector<float>{1}));
    EXPECT_EQ(centres(handPart[1]), (std::vector<float>{1}));
    EXPECT_EQ(hand->parent(), nullptr);
    // The hand's slot has moved to the arm as well, since the hand is now gone from this limb.
    EXPECT_EQ(bonesOf(limb[0]), (std::vector<Transform*>{arm, arm, arm}));
    EXPECT_EQ(bonesOf(handPart[0]), (std::vector<Transform*>{hand, hand, hand}));
    // Nothing of the body was lost or doubled.
    size_t total = 0;
    // The body holds the hip triangle and the belt, the limb the arm triangle, and the hand part
    // its own triangle and the glove: 2 + 1 + 2.
    for (int f = 0; f < 3; ++f)
        for (auto* r : renderersOf(f))
            total += drawn(*r).size();
    EXPECT_EQ(total, 5u); // skin 3 + glove 1 + belt 1
}

TEST_F(Dismemberment, AnUnknownNameIsLoggedAndQueuesNothing) {
    visual->Dismember("Tail");
    EXPECT_TRUE(h.log().contains(LogLevel::Error, "Fragment with name Tail not found!"));
    EXPECT_EQ(visual->pendingRequests(), 0);
    // The name is looked up before any mesh is copied, so a wrong name costs nothing and leaves
    // the shared mesh in use.
    EXPECT_EQ(skin->sharedMesh, sharedSkinMesh); // not even initialised
    h.step(3);
    EXPECT_TRUE(completed.empty());
}

TEST_F(Dismemberment, SelectionIsByTriangleCentreStrictlyInsideTheBox) {
    // No frame follows, so the cut stays queued and the skin still has all three triangles when
    // GetSelection is called on it directly.
    visual->Dismember("Hand"); // initialises
    struct Case {
        const char* name;
        Vec3 position, size;
        RagdollDismembermentVisual::SelectionStatus status;
    };
    using S = RagdollDismembermentVisual::SelectionStatus;
    // The hand triangle's centre is at (0, -1/30, 0) from the hand bone.
    const float c = -0.1f / 3;
    // Positions are offsets from the hand bone and sizes are full extents. In the second case the
    // top face lies at c - 0.25 + 0.25 = c, exactly on the centre, which does not count as inside;
    // moving the box up by 0.0001 brings the centre in. The last box is centred at x = 0.5 and
    // spans -1 to 2, so it takes in all three triangles.
    const Case cases[] = {
        {"around the centre", {0, 0, 0}, Vec3(0.4f), S::Mixed},
        {"centre exactly on the top face", {0, c - 0.25f, 0}, Vec3(0.5f), S::Empty},
        {"centre just inside the top face", {0, c - 0.2499f, 0}, Vec3(0.5f), S::Mixed},
        {"a zero extent", {0, 0, 0}, {0.4f, 0, 0.4f}, S::Empty},
        {"everything", {-0.5f, 0, 0}, {3, 1, 1}, S::Full},
    };
    // A copy, so that moving the box leaves the visual's own fragment as it was.
    BodyFragment f = fragment(2);
    for (const Case& k : cases) {
        f.Position = k.position;
        f.Size = k.size;
        visual->GetSelection(*skin, f, RagdollDismembermentVisual::SelectionMode::Replace);
        EXPECT_EQ(visual->GetSelectionStatus(), k.status) << k.name;
        EXPECT_EQ(visual->SelectionMaskLength, 9);
    }
    // Add keeps what was marked; a bone the renderer does not bind selects nothing.
    f.Position = Vec3(0);
    f.Size = Vec3(0.4f);
    visual->GetSelection(*skin, f, RagdollDismembermentVisual::SelectionMode::Replace);
    BodyFragment stranger = f;
    stranger.bone = Ref<Transform>(body->transform());
    // A box this large would take in every triangle if position alone decided. The mask stays as
    // it was because the skin does not bind the body's transform.
    stranger.Size = Vec3(100);
    visual->GetSelection(*skin, stranger, RagdollDismembermentVisual::SelectionMode::Add);
    // Nine entries, one for each vertex of the skin; the last three are the hand triangle's
    // corners.
    std::vector<bool> marked(visual->SelectionMask.begin(), visual->SelectionMask.begin() + 9);
    EXPECT_EQ(marked, (std::vector<bool>{false, false, false, false, false, false, true, true, true}));
}

TEST_F(Dismemberment, TheFragmentGetsItsOwnLevelsOfDetailByRendererName) {
    auto& lod = body->addComponent<LODGroup>();
    // The levels list no renderers, so the limb's levels can only be filled from the renderers'
    // names.
    lod.lods = {LOD{0.6f, 0, {}}, LOD{0.3f, 0, {}}, LOD{0.1f, 0, {}}};
    // The digit in the name gives the level: Skin0 goes to level 0 and Glove1 to level 1. The belt
    // stays on the body, so the limb's level 2 exists but is empty.
    skin->gameObject().setName("Skin0");
    glove->gameObject().setName("Glove1");
    belt->gameObject().setName("BeltA");
    visual->Dismember("Arm");
    stepUntilIdle();
    auto* own = arm->gameObject().getComponent<LODGroup>();
    ASSERT_TRUE(own);
    ASSERT_EQ(own->lods.size(), 3u);
    EXPECT_FLOAT_EQ(own->lods[1].screenRelativeTransitionHeight, 0.3f);
    auto names = [&](int level) {
        std::vector<std::string> out;
        for (auto& r : own->lods[size_t(level)].renderers)
            out.push_back(r->gameObject().name());
        return out;
    };
    EXPECT_EQ(names(0), (std::vector<std::string>{"Skin0"}));
    EXPECT_EQ(names(1), (std::vector<std::string>{"Glove1"}));
    EXPECT_TRUE(names(2).empty());
}

// A body hanging from the world by a joint on an object named like the fragment.
class JointDismemberment : public Dismemberment {
protected:
    // Hangs the arm from the world by a fixed joint with no connected body. The arm is inactive
    // meanwhile, so the mass and both limits are set before physics sees them. The torque limit is
    // far out of reach, which leaves the force limit to decide.
    JointDismemberPhysics& hang(float mass, float breakForce) {
        arm->gameObject().setActive(false);
        auto& rb = arm->gameObject().addComponent<Rigidbody>();
        rb.mass = mass;
        arm->gameObject().addComponent<BoxCollider>().size = Vec3(0.2f);
        arm->gameObject().addComponent<FixedJoint>();
        auto& j = arm->gameObject().addComponent<JointDismemberPhysics>();
        j.breakForce = breakForce;
        j.breakTorque = 1e9f;
        arm->gameObject().setActive(true);
        return j;
    }
};

TEST_F(JointDismemberment, AnOverloadedJointRequestsItsCutThenLetsItsJointBreak) {
    struct Case {
        float mass, timeScale;
        bool breaks;
    };
    // The joint holds the body's weight, about 9.81 N a kilogram.
    const Case cases[] = {{110, 1, true}, {90, 1, false}, {150, 0.5f, false}, {230, 0.5f, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.mass << " kg at time scale " << c.timeScale);
        // Each case needs an uncut body, so the fixture is taken down and built again by hand. The
        // old body goes before SetUp makes the next, and `completed` is emptied because the
        // listener only appends.
        TearDown();
        h.scene().destroyImmediate(*body);
        completed.clear();
        SetUp();
        h.time().timeScale = c.timeScale;
        auto& j = hang(c.mass, 1000);
        // Both components may be gone after the steps, so they are held by Ref and not used
        // through `j`.
        Ref<JointDismemberPhysics> ref(j);
        Ref<Joint> joint(arm->gameObject().getComponent<Joint>());
        // 20 frames at full speed and 40 at half speed cover the same 0.4 s of simulated time.
        h.step(int(20 / c.timeScale));
        if (!c.breaks) {
            EXPECT_TRUE(ref && ref->enabled());
            EXPECT_TRUE(completed.empty());
            continue;
        }
        EXPECT_EQ(completed, (std::vector<std::string>{"Arm"}));
        EXPECT_FALSE(ref);                  // gone once its cut completed
        EXPECT_FALSE(joint);                // and the joint broke at the next step
        EXPECT_LT(arm->position().y, 0.9f); // the limb falls free
    }
}

TEST_F(JointDismemberment, AContactOnABoneColliderCutsItAndDetachesTheLimb) {
    // This test cuts the ragdoll of a separate rig; the body built by SetUp plays no part.
    Rig r = rig();
    // Give the ragdoll's upper arm a visual to request from and a fragment of its name.
    Transform* upper = r.ragdoll->instance()->transform().find("Hips/LeftUpperArm");
    ASSERT_TRUE(upper);
    auto& v = r.ragdoll->instance()->addComponent<RagdollDismembermentVisual>();
    v.Reset();
    BodyFragment f;
    f.Name = "LeftUpperArm";
    f.bone = Ref<Transform>(upper);
    v.Fragments.push_back(f);
    upper->gameObject().addComponent<FixedJoint>();
    auto& jd = upper->gameObject().addComponent<JointDismemberPhysics>();

    auto record = std::make_shared<ObjectCollisionPhysics::CollisionData>();
    record->OtherCollider = Ref<Collider>(upper->gameObject().getComponent<Collider>());
    auto& cutter = h.scene().createObject("Saw").addComponent<CollisionDismembermentPhysics>();
    // The record is handed over directly, without a simulated collision. Its collider leads to the
    // joint component on the same object, which queues the cut with the ragdoll's visual.
    cutter.Dismember(record);
    EXPECT_FALSE(jd.enabled());
    // No frame has run, so the cut is still pending, yet the ragdoll has already let go of the
    // limb: the upper arm, forearm and hand are no longer among its links.
    EXPECT_EQ(v.pendingRequests(), 1);
    std::vector<std::string> links;
    for (auto& l : r.ragdoll->Links())
        links.push_back(l.RagdollBone->gameObject().name());
    EXPECT_EQ(links, (std::vector<std::string>{"Hips", "Spine"}));
    // A collider without the component does nothing.
    record->OtherCollider = Ref<Collider>(
        r.ragdoll->instance()->transform().find("Hips/Spine")->gameObject().getComponent<Collider>());
    cutter.Dismember(record);
    EXPECT_EQ(v.pendingRequests(), 1);
    EXPECT_EQ(r.ragdoll->Links().size(), 2u);
}

} // namespace
} // namespace peel::test
