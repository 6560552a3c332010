/*
 * Writes one line of control names per virtual input and rewrites the text when the layout
 * switches device. At awake it gathers the layout's postprocessors and subscribes to two of the
 * layout's events. Both lead to UpdatePrompts, which remembers the kind of device so that Refresh
 * can repeat the work. Names are read from the device components at the moment of writing, so a
 * rebinding shows only after a Refresh or the next switch.
 */
#include "kit/input/mechanical_prompts_ui.h"

#include <typeinfo>

#include "engine/core/game_object.h"
#include "engine/core/transform.h"
#include "engine/reflect/type_builder.h"
#include "kit/input/layout_switch_ui.h"
#include "kit/input/mechanical_axis_controller.h"
#include "kit/input/mechanical_button_controller.h"
#include "kit/input/mechanical_direction2d_controller.h"

namespace peel {

void MechanicalPromptsUI::awake() {
    label = Ref<Text>(gameObject().getComponent<Text>());
    LayoutSwitchUI* layout = gameObject().getComponentInParent<LayoutSwitchUI>();
    // Without a layout switch above there are no events to follow, so no prompts are written and
    // Refresh stays without effect.
    if (!layout) return;
    for (auto* p : layout->gameObject().getComponentsInChildren<InputPostprocessController>())
        postprocessors.emplace_back(p);
    Ref<MechanicalPromptsUI> self(this);
    layout->OnGamepadInput.addListener([self] {
        if (self) self->UpdatePrompts({"Gamepad"});
    });
    layout->OnKeyboardMouseInput.addListener([self] {
        if (self) self->UpdatePrompts({"Keyboard", "Mouse"});
    });
}

namespace {
// "A/D" for a pair, or the one name when both halves name the same control.
std::string pair(const std::string& negative, const std::string& positive) {
    // "A" and "D" give "A/D"; "Mouse X" given twice gives "Mouse X".
    return negative == positive ? positive : negative + "/" + positive;
}

// What one device component adds to a prompt line; its exact class decides.
std::string promptOf(const InputComponentController& c) {
    // typeid on the reference yields the object's real class. A class derived from one of these
    // three matches none of them and adds nothing.
    const std::type_info& type = typeid(c);
    if (type == typeid(MechanicalButtonController)) {
        auto& b = static_cast<const MechanicalButtonController&>(c);
        return b.Name.empty() ? "" : " " + b.Name;
    }
    if (type == typeid(MechanicalAxisController)) {
        auto& a = static_cast<const MechanicalAxisController&>(c);
        // A pair with one half unbound is left out altogether, not shown as half a pair.
        if (a.NegativeName.empty() || a.PositiveName.empty()) return "";
        return " " + pair(a.NegativeName, a.PositiveName);
    }
    if (type == typeid(MechanicalDirection2DController)) {
        auto& d = static_cast<const MechanicalDirection2DController&>(c);
        if (d.HorizontalNegativeName.empty() || d.HorizontalPositiveName.empty() ||
            d.VerticalNegativeName.empty() || d.VerticalPositiveName.empty())
            return "";
        // With A and D across and S and W upright this gives " A/D/S/W".
        return " " + pair(d.HorizontalNegativeName, d.HorizontalPositiveName) + "/" +
               pair(d.VerticalNegativeName, d.VerticalPositiveName);
    }
    return "";
}
} // namespace

std::string MechanicalPromptsUI::promptsFor(std::initializer_list<const char*> devices) const {
    std::string text;
    for (const auto& ref : postprocessors) {
        const InputPostprocessController* p = ref.get();
        // A postprocessor may have gone since awake gathered it; its line is skipped.
        if (!p) continue;
        // The line starts before a device is looked up, so an input with nothing bound still shows
        // as "Jump =". The names that follow bring their own leading space.
        text += p->AvatarInputName + " =";
        for (const char* name : devices) {
            Transform* child = p->transform().findChild(name);
            auto* device = child ? child->gameObject().getComponent<InputComponentController>() : nullptr;
            if (device) text += promptOf(*device);
        }
        text += "\n";
    }
    return text;
}

void MechanicalPromptsUI::UpdatePrompts(std::initializer_list<const char*> devices) {
    shown_ = true;
    // The size is tested first, so an empty list is never dereferenced. The string_view makes the
    // comparison one of text, not of pointers.
    gamepad_ = devices.size() == 1 && std::string_view(*devices.begin()) == "Gamepad";
    if (Text* t = label.get()) t->setText(promptsFor(devices));
}

void MechanicalPromptsUI::Refresh() {
    if (!shown_) return;
    // Only a flag is kept between calls, because the array behind an initializer_list does not
    // outlive the call it was made for.
    if (gamepad_)
        UpdatePrompts({"Gamepad"});
    else
        UpdatePrompts({"Keyboard", "Mouse"});
}

PEEL_REFLECT(MechanicalPromptsUI, "MechanicalPromptsUI") {
    type.doc("A text that lists, for each virtual input of the layout, the keys and buttons bound to it on "
             "the device in use (\"Jump = Space MouseRight\").");
    type.base<Component>()
        .operation("Refresh", &MechanicalPromptsUI::Refresh)
        .doc("Writes the prompts of the device in use again, after its controls changed (a rebinding); "
             "nothing before the first switch.");
}

} // namespace peel
