#pragma once
#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>
#include <string>

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/transform.h"
#include "engine/physics/box_collider.h"
#include "engine/physics/capsule_collider.h"
#include "engine/physics/constant_force.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigidbody.h"
#include "engine/render/camera.h"
#include "kit/camera/camera_collision_controller.h"
#include "kit/camera/camera_view_configuration.h"
#include "kit/camera/camera_view_controller.h"
#include "kit/camera/player_camera_controller.h"
#include "kit/input/avatar_overall_input.h"
#include "support/physics_test.h"

namespace peel::test {

using CameraMode = CameraViewConfiguration::CameraConfiguration;
using ModeRecord = CameraViewConfiguration::Mode;

// Avatars built in code the way a scene file builds them: each object's
// components get their fields while it is inactive, then it wakes. An avatar
// is a capsule root (its CameraCollisionController) carrying the input
// surface and the camera modes, with a pivot child "Head"; a rig is an object
// with the binding, the view controller and a camera.
struct CameraTest : PhysicsTest {
    struct Avatar {
        GameObject* root = nullptr;
        AvatarOverallInput* input = nullptr;
        CameraViewConfiguration* config = nullptr;
        Transform* head = nullptr;
        std::vector<ModeRecord> modes;
        AvatarOverallInput::VirtualInputComponent& entry(const char* name) {
            return *input->inputs().find(name);
        }
    };
    struct Rig {
        GameObject* object = nullptr;
        PlayerCameraController* binding = nullptr;
        CameraViewController* view = nullptr;
        Camera* camera = nullptr;
    };

    static ModeRecord record(float distance = 4) {
        auto m = std::make_shared<CameraMode>();
        m->Distance = distance;
        m->DistanceLerp = 1;
        m->FOV = 60;
        m->FOVLerp = 1;
        m->YLimit = {-70, 70};
        return m;
    }

    // An avatar whose modes are named `names`; the modes in `cycle` are stops of the selection cycle.
    Avatar avatar(const char* name, std::initializer_list<const char*> names,
                  std::initializer_list<const char*> cycle = {}, Vec3 position = {0, 1, 0},
                  Transform* parent = nullptr) {
        Avatar a;
        a.root = &h.scene().createObject(name, parent);
        a.root->setActive(false);
        a.root->transform().setPosition(position);
        a.root->addComponent<CameraCollisionController>();
        auto& capsule = a.root->addComponent<CapsuleCollider>();
        capsule.radius = 0.4f;
        capsule.height = 1.8f;
        a.input = &a.root->addComponent<AvatarOverallInput>();
        for (auto [entry, type] : {std::pair{"ViewDelta", AvatarOverallInput::InputType::Direction},
                                   {"Movement", AvatarOverallInput::InputType::Direction},
                                   {"Interact", AvatarOverallInput::InputType::Button},
                                   {"Exit", AvatarOverallInput::InputType::Button}}) {
            auto v = std::make_shared<AvatarOverallInput::VirtualInputComponent>();
            v->Type = type;
            a.input->authoredInputs().push_back({entry, v});
        }
        a.config = &a.root->addComponent<CameraViewConfiguration>();
        a.head = &h.scene().createObject("Head", &a.root->transform()).transform();
        a.head->setLocalPosition({0, 0.6f, 0});
        for (const char* n : names) {
            ModeRecord m = record();
            m->Origin = Ref<Transform>(a.head);
            for (const char* c : cycle)
                m->IsInSelectionCycle = m->IsInSelectionCycle || std::string(c) == n;
            a.config->configurations().push_back({n, m});
            a.modes.push_back(m);
        }
        a.root->setActive(true);
        return a;
    }

    Rig rig(Transform* parent) {
        Rig r;
        r.object = &h.scene().createObject("Rig", parent);
        r.object->setActive(false);
        r.binding = &r.object->addComponent<PlayerCameraController>();
        r.view = &r.object->addComponent<CameraViewController>();
        r.camera = &r.object->addComponent<Camera>();
        r.object->setActive(true);
        return r;
    }

    // Whether a sphere at p overlaps anything but the given avatar.
    bool insideSomething(const Vec3& p, const Avatar& a, float radius = 0.05f) {
        for (Collider* c :
             world.overlapSphere(p, radius, layers::DefaultRaycastLayers, QueryTriggerInteraction::Ignore))
            if (&c->transform() != &a.root->transform() && !c->transform().isChildOf(a.root->transform()))
                return true;
        return false;
    }
};

} // namespace peel::test
