/*
 * Builds a text listing of an avatar's inputs. update() follows the player to the avatar it
 * controls, formats each input by its type, asks deviceOf() for the device feeding it, and hands
 * the finished text to the label cached in awake(). The text is rebuilt from scratch each frame in
 * a member string.
 */
#include "kit/input/virtual_input_monitor_ui.h"

#include <cstdio>

#include "engine/core/game_object.h"
#include "engine/reflect/type_builder.h"
#include "kit/input/input_postprocess_controller.h"

namespace peel {

void VirtualInputMonitorUI::awake() {
    label_ = Ref<Text>(gameObject().getComponent<Text>());
    // Room for a typical listing up front, so that rebuilding the string need not grow it step by
    // step.
    text_.reserve(512);
}

namespace {
// Returns the mode of the first post-processor under the layout that feeds this input and has a
// hub. Having none gives an empty string, never null, so the caller can test the first character.
const char* deviceOf(GameObject* layout, const std::string& input) {
    if (!layout) return "";
    for (auto* p : layout->getComponentsInChildren<InputPostprocessController>())
        if (p->AvatarInputName == input && p->inputHub()) return inputModeName(p->inputHub()->inputMode());
    return "";
}
} // namespace

void VirtualInputMonitorUI::update() {
    PlayerCameraController* player = Player.get();
    AvatarOverallInput* avatar = player ? player->ControllableAvatar.get() : nullptr;
    // Cleared even without a player or avatar, so the label goes blank instead of showing old
    // values.
    text_.clear();
    if (avatar) {
        // snprintf is given the buffer's size, so a very large number is cut short and cannot
        // overrun it.
        char value[64];
        for (const auto& entry : avatar->inputs()) {
            const auto& v = *entry.value;
            switch (v.Type) {
            case AvatarOverallInput::InputType::Button:
                std::snprintf(value, sizeof value, "%s", v.isPressed() ? "pressed" : "released");
                break;
            case AvatarOverallInput::InputType::Axis:
                std::snprintf(value, sizeof value, "%.2f", v.Axis);
                break;
            case AvatarOverallInput::InputType::Direction:
                std::snprintf(value, sizeof value, "(%.2f, %.2f)", v.Direction.x, v.Direction.y);
                break;
            }
            text_ += entry.key;
            text_ += "  ";
            text_ += value;
            if (const char* device = deviceOf(player->avatarLayout(), entry.key); *device) {
                text_ += "  ";
                text_ += device;
            }
            text_ += '\n';
        }
    }
    // The label is touched just when the text differs, so unchanged inputs cause no setText()
    // call. The text itself is built even without a label, for shownText().
    if (Text* label = label_.get(); label && label->text != text_) label->setText(text_);
}

PEEL_REFLECT(VirtualInputMonitorUI, "VirtualInputMonitorUI") {
    type.doc("A text showing every virtual input of the avatar a player controls, live: its value and the "
             "device kind its hub is on now, one line per input (\"Movement  (0.71, 0.71)  Keyboard\").");
    type.base<Component>()
        .field("Player", &VirtualInputMonitorUI::Player)
        .doc("The player whose avatar's inputs are shown.");
}

} // namespace peel
