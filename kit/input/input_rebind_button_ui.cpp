/*
 * Runs one line of a rebinding panel, which is either idle or listening. StartRebind begins
 * listening; update then polls for Escape or a control of the chosen device kind, and either one
 * ends it, a control going to the manager for every name in FieldNames. The label text is rebuilt
 * at each update from the manager's template, so it also follows a binding changed elsewhere.
 */
#include "kit/input/input_rebind_button_ui.h"

#include "engine/core/log.h"
#include "engine/input/input.h"
#include "engine/reflect/type_builder.h"
#include "kit/input/manager_input_controller.h"
#include "kit/input/virtual_input_name.h"

namespace peel {
namespace {
// The match is exact, including case. Any other name, "Touchscreen" among them, gives no kind.
std::optional<DeviceKind> kindOf(const std::string& device) {
    if (device == "Keyboard") return DeviceKind::Keyboard;
    if (device == "Mouse") return DeviceKind::Mouse;
    if (device == "Gamepad") return DeviceKind::Gamepad;
    return std::nullopt;
}
} // namespace

void InputRebindButtonUI::StartRebind() {
    // update dereferences kindOf(DeviceName) on the strength of this test, so DeviceName must keep
    // one of the three names while the line is listening.
    if (!kindOf(DeviceName)) {
        logWarning(cat("InputRebindButtonUI: \"", DeviceName,
                       "\" is not a device that can be rebound (Keyboard, ", "Mouse or Gamepad)"));
        return;
    }
    listening_ = true;
    // The click that started this is not the new binding: listen from the next frame.
    startFrame_ = Input::of(engine()).frame();
}

void InputRebindButtonUI::CancelRebind() {
    listening_ = false;
}

std::string InputRebindButtonUI::current() const {
    ManagerInputController* manager = ManagerInputController::Instance();
    InputComponentController* device =
        manager ? manager->findTemplate(PlayerIndex, InputName, DeviceName) : nullptr;
    // "?" means there is nothing to look into: no manager, no template for this player, input and
    // device, or no field names. "-" below means the template exists but its field yields no
    // control name.
    if (!device || FieldNames.empty()) return "?";
    // The first field stands for all of them, since a rebinding writes the same control into each.
    const FieldInfo* f = device->type()->findPublicField(FieldNames.front());
    // The value is kept while its text is read: as<> points into it.
    const Value value = f ? f->get(device) : Value();
    const std::string* name = value.as<std::string>();
    return name && !name->empty() ? *name : "-";
}

void InputRebindButtonUI::update() {
    const Input& in = Input::of(engine());
    // Started in frame 100, the line ignores input until frame 101. Calling StartRebind again
    // while listening moves this start forward.
    if (listening_ && in.frame() > startFrame_) {
        // Tested before the controls, so on a keyboard line Escape cancels and cannot itself
        // become the binding.
        if (in.getKeyDown(KeyCode::Escape)) {
            listening_ = false;
        } else if (auto control = pressedControlName(in, *kindOf(DeviceName))) {
            // Cleared before the manager is called, and also when there is none, so the label
            // built below already shows the current binding again.
            listening_ = false;
            if (ManagerInputController* manager = ManagerInputController::Instance())
                for (const std::string& field : FieldNames)
                    manager->Rebind(PlayerIndex, InputName, DeviceName, field, *control);
        }
    }
    if (Text* label = Label.get()) {
        std::string text =
            InputName + " (" + DeviceName + "): " + (listening_ ? "press a control..." : current());
        // The text is built every frame, but the label is touched only when it differs.
        if (label->text != text) label->setText(std::move(text));
    }
}

PEEL_REFLECT(InputRebindButtonUI, "InputRebindButtonUI") {
    type.doc("One line of a rebinding panel: shows the control a player's device is bound to for a virtual "
             "input, and after StartRebind (a UI button's click) takes the next key, button or axis of that "
             "device as the new binding, through ManagerInputController::Rebind (applied at once, saved for "
             "the next start).");
    using R = InputRebindButtonUI;
    type.base<Component>()
        .field("PlayerIndex", &R::PlayerIndex)
        .doc("Number of the player whose binding this line shows and changes.")
        .field("InputName", &R::InputName)
        .doc("The virtual input (the object under \"Player<index>\" in the input configuration) whose "
             "control is rebound.")
        .mark(VirtualInputName())
        .field("DeviceName", &R::DeviceName)
        .doc("The device whose control is rebound: \"Keyboard\", \"Mouse\" or \"Gamepad\".")
        .field("FieldNames", &R::FieldNames)
        .doc("Control-name fields of the device component that take the new control (\"Name\"; both halves "
             "of an axis).")
        .field("Label", &R::Label)
        .doc("The text that shows the bound control, or a prompt while listening.")
        .operation("StartRebind", &R::StartRebind)
        .doc("Starts listening for the next control of the device; Escape gives up.")
        .operation("CancelRebind", &R::CancelRebind)
        .doc("Stops listening and keeps the binding as it was.")
        .property("listening", &R::listening)
        .doc("Whether the line waits for the next key, button or axis.");
}

} // namespace peel
