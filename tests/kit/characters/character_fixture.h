#pragma once
#include <string>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/core/scene.h"
#include "engine/core/transform.h"
#include "engine/physics/box_collider.h"
#include "engine/physics/capsule_collider.h"
#include "engine/physics/rigidbody.h"
#include "kit/characters/character_basic_controller.h"
#include "kit/characters/character_ragdoll_physics.h"
#include "kit/input/avatar_overall_input.h"
#include "support/physics_test.h"

namespace peel::test {

// Characters on the physics engine: 50 fixed steps a second, one a frame.
class CharacterTest : public PhysicsTest {
protected:
    using Input = AvatarOverallInput::VirtualInputComponent;

    // A capsule character standing with its feet at `feet`, with the two
    // default inputs on its avatar, and its landing and take-off events logged.
    CharacterBasicController& character(const Vec3& feet) {
        GameObject& go = h.scene().createObject("Hero");
        go.setActive(false);
        go.transform().setPosition(feet);
        auto& avatar = go.addComponent<AvatarOverallInput>();
        movement = std::make_shared<Input>();
        movement->Type = AvatarOverallInput::InputType::Direction;
        jump = std::make_shared<Input>();
        avatar.authoredInputs().push_back({"Movement", movement});
        avatar.authoredInputs().push_back({"Jump", jump});
        auto& capsule = go.addComponent<CapsuleCollider>();
        capsule.radius = 0.3f;
        capsule.height = 1.8f;
        capsule.center = Vec3(0, 0.9f, 0);
        go.addComponent<Rigidbody>().freezeRotation = true;
        auto& c = go.addComponent<CharacterBasicController>();
        c.OnLand.addListener([this] { events.push_back("land"); });
        c.OnAirborne.addListener([this] { events.push_back("airborne"); });
        go.setActive(true);
        return c;
    }

    // A bone chain: Hips > (Spine, LeftUpperArm > LeftForearm > LeftHand).
    // With `physical`, each bone has a body and a box collider.
    struct Skeleton {
        Transform* root;
        std::vector<Transform*> bones; // Hips, Spine, LeftUpperArm, LeftForearm, LeftHand
    };
    Skeleton skeleton(const std::string& rootName, Transform* parent, bool physical) {
        GameObject& root = h.scene().createObject(rootName, parent);
        Skeleton s{&root.transform(), {}};
        auto bone = [&](const char* name, Transform* p, const Vec3& local) {
            GameObject& go = h.scene().createObject(name, p);
            go.transform().setLocalPosition(local);
            if (physical) {
                go.addComponent<Rigidbody>();
                go.addComponent<BoxCollider>().size = Vec3(0.1f);
            }
            s.bones.push_back(&go.transform());
            return &go.transform();
        };
        Transform* hips = bone("Hips", s.root, {0, 1, 0});
        bone("Spine", hips, {0, 0.3f, 0});
        Transform* upper = bone("LeftUpperArm", hips, {-0.3f, 0.4f, 0});
        Transform* fore = bone("LeftForearm", upper, {0, -0.3f, 0});
        bone("LeftHand", fore, {0, -0.25f, 0});
        return s;
    }

    // A character object (an avatar with a body) holding an animated skeleton
    // and a ragdoll made from a template of the same bones.
    struct Rig {
        GameObject* character;
        Rigidbody* body;
        Skeleton animated;
        CharacterRagdollPhysics* ragdoll;
    };
    Rig rig(bool disableColliders = true, const std::string& rootPath = "Hips") {
        GameObject& holder = h.scene().createObject("[templates]");
        holder.setActive(false);
        Skeleton tmpl = skeleton("Ragdoll", &holder.transform(), true);
        (void)tmpl;
        GameObject& go = h.scene().createObject("Character");
        go.setActive(false);
        go.addComponent<AvatarOverallInput>();
        auto& body = go.addComponent<Rigidbody>();
        body.useGravity = false;
        Skeleton animated = skeleton("Model", &go.transform(), false);
        auto& r = go.addComponent<CharacterRagdollPhysics>();
        r.RagdollTemplate = Ref<GameObject>(&tmpl.root->gameObject());
        r.RagdollRootBonePath = rootPath;
        r.AnimatorRootBone = Ref<Transform>(animated.bones[0]);
        r.DisableCollidersWhenKinematic = disableColliders;
        go.setActive(true);
        return {&go, &body, animated, &r};
    }

    std::shared_ptr<Input> movement, jump;
    std::vector<std::string> events;
};

} // namespace peel::test
