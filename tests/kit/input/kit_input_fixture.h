#pragma once
#include <initializer_list>
#include <string>
#include <utility>

#include "../../engine/ui/ui_test_util.h"
#include "engine/input/input_script.h"
#include "engine/input/scripted_input_backend.h"
#include "engine/ui/rect_transform.h"
#include "kit/input/avatar_overall_input.h"
#include "kit/input/input_hub_controller.h"
#include "support/harness.h"

namespace peel::test {

// Plays the events (a JSON list body) of an input script from the next frame
// on; frame numbers are the engine's.
inline void playScript(InputStage& stage, const std::string& events) {
    auto result = parseInputScript("{\"events\": [" + events + "]}", "test-script.json");
    for (auto& e : result.errors)
        ADD_FAILURE() << e;
    ASSERT_TRUE(result.script.has_value());
    stage.setBackend(std::make_unique<ScriptedInputBackend>(*result.script));
}

using InputType = AvatarOverallInput::InputType;

// Input and UI on a 1000 x 2000 screen, one fixed step per frame, played
// from input scripts.
struct KitInput : UiFixture {
    KitInput() { h.time().fixedDeltaTime = h.frameLength(); }

    void play(const std::string& events) { playScript(stage(), events); }

    // An object whose components get their fields before they wake, as a scene file does it.
    GameObject& inactive(const char* name, Transform* parent = nullptr) {
        GameObject& go = h.scene().createObject(name, parent);
        go.setActive(false);
        return go;
    }

    static void addEntries(AvatarOverallInput& a,
                           std::initializer_list<std::pair<const char*, InputType>> entries) {
        for (auto& [name, type] : entries) {
            auto record = std::make_shared<AvatarOverallInput::VirtualInputComponent>();
            record->Type = type;
            a.authoredInputs().push_back({name, record});
        }
    }
    AvatarOverallInput& avatar(const char* name,
                               std::initializer_list<std::pair<const char*, InputType>> entries) {
        GameObject& go = inactive(name);
        auto& a = go.addComponent<AvatarOverallInput>();
        addEntries(a, entries);
        go.setActive(true);
        return a;
    }

    // A device component on a child of `parent` named `name`.
    template <class T> T& device(GameObject& parent, const char* name) {
        return h.scene().createObject(name, &parent.transform()).addComponent<T>();
    }
    // A touch control whose anchor region is (min, max) of the screen.
    template <class T> T& touchControl(const char* name, Vec2 min, Vec2 max) {
        GameObject& go = h.scene().createObject(name);
        auto& rt = go.addComponent<RectTransform>();
        rt.anchorMin = min;
        rt.anchorMax = max;
        return go.addComponent<T>();
    }
};

} // namespace peel::test
