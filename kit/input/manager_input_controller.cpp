/*
 * Holds a tree of template device components, copies them into the layouts' own devices and keeps
 * the player's rebindings. At awake the saved bindings are written into the templates, after the
 * scene's own controls have been noted in originals_. A rebinding goes to the template first, then
 * to the saved bindings, then to the running layouts, which copy from the template; a reset takes
 * the same path back from originals_. A layout that copies before awake has run gets the scene's
 * controls, and one that was not added through addLayout is not reconfigured.
 */
#include "kit/input/manager_input_controller.h"

#include <algorithm>

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/transform.h"
#include "engine/reflect/type_builder.h"
#include "engine/services/settings_store.h"
#include "kit/input/input_configuration_controller.h"
#include "kit/input/named_control.h"

namespace peel {
namespace {

// A function-local static, built at the first call. Holding a Ref lets Instance() give null when
// no manager is set.
Ref<ManagerInputController>& instance() {
    static Ref<ManagerInputController> current;
    return current;
}

// Passes null through, so lookups can be nested and a gap at one level comes out as null at the
// end.
Transform* child(Transform* t, const std::string& name) {
    return t ? t->findChild(name) : nullptr;
}

} // namespace

ManagerInputController* ManagerInputController::Instance() {
    return instance().get();
}

void ManagerInputController::awake() {
    // A later manager takes the place of an earlier one without asking; onDestroy allows for this.
    instance() = Ref<ManagerInputController>(this);
    // Beside the settings, where the player's other saved data lives; a run
    // without a settings store (a test, a tool) keeps bindings for the run only.
    if (auto* settings = engine().find<SettingsStore>())
        bindings_ = InputBindings(InputBindings::besideSettings(settings->path()));
    bindings_.forEach([&](const InputBindings::Binding& b) {
        Transform* player = child(&transform(), b.player);
        Transform* input = child(player, b.input);
        Transform* device = child(input, b.device);
        if (!device) return; // a binding of another scene's configuration
        auto* d = device->gameObject().getComponent<InputComponentController>();
        if (!d) return;
        std::string where = b.pointer();
        // The scene's control has to be noted before the saved one overwrites it. With "Space" in
        // the scene and "J" saved, originals_ keeps "Space" while the template changes to "J". A
        // key already present is left alone, so a bound control does not replace the original.
        if (!originals_.count(where)) {
            const FieldInfo* f = d->type()->findPublicField(b.field);
            if (f && f->type.kind == ValueKind::String)
                originals_[where] = {Ref<InputComponentController>(d), b.field, *f->get(d).as<std::string>()};
        }
        // A field the template lacks, or one that is not a string, only logs a warning here; the
        // remaining bindings are still applied.
        setControl(*d, b.field, b.control, where);
    });
}

void ManagerInputController::onDestroy() {
    // Clears the instance only while it is still this one. If a newer manager has taken over, the
    // old one's destruction must not unset it.
    if (instance().get() == this) instance() = nullptr;
}

InputComponentController* ManagerInputController::findTemplate(int playerIndex, const std::string& inputName,
                                                               const std::string& deviceName) const {
    // For player 0, "Jump" and "Keyboard" this walks Player0, then Jump, then Keyboard. The result
    // is null if a level is missing or the last object carries no device component.
    Transform* device = child(child(child(&transform(), playerName(playerIndex)), inputName), deviceName);
    return device ? device->gameObject().getComponent<InputComponentController>() : nullptr;
}

ManagerInputController::ConfigurationResult
ManagerInputController::configure(InputComponentController& target, int playerIndex,
                                  const std::string& inputName, const std::string& deviceName) {
    InputComponentController* from = findTemplate(playerIndex, inputName, deviceName);
    if (!from) return ConfigurationResult::NotFound;
    const TypeInfo* type = target.type();
    // The template must be of the target's class or derive from it, so that it has each field read
    // below. A button target with an axis template is refused.
    if (!type || !from->type() || !from->type()->isA(*type)) {
        logError(cat("Input configuration: the template ", playerName(playerIndex), "/", inputName, "/",
                     deviceName, " is a ", from->typeName(), ", which does not configure a ",
                     target.typeName()));
        return ConfigurationResult::WrongClass;
    }
    // Walks the target's fields, not the template's, so fields a derived template adds are not
    // copied. The name caches are not carried over; they notice the changed names at the next
    // Process.
    for (const FieldInfo* f : type->allFields())
        if (f->isPublic) f->set(&target, f->get(from));
    return ConfigurationResult::Copied;
}

bool ManagerInputController::ApplyInputConfiguration(InputComponentController* target, int playerIndex,
                                                     const std::string& inputName,
                                                     const std::string& deviceName) {
    // A null target, a missing template and a wrong class all come out as false; configure tells
    // the last two apart.
    return target && configure(*target, playerIndex, inputName, deviceName) == ConfigurationResult::Copied;
}

bool ManagerInputController::setControl(InputComponentController& device, const std::string& field,
                                        const std::string& control, const std::string& where) {
    // The kind is checked as well as the name, so a binding cannot write text into a number such
    // as Threshold.
    const FieldInfo* f = device.type() ? device.type()->findPublicField(field) : nullptr;
    if (!f || f->type.kind != ValueKind::String) {
        logWarning(cat("Input rebinding: ", where, ": ", device.typeName(), " has no control-name field \"",
                       field, "\""));
        return false;
    }
    f->set(&device, Value(control));
    return true;
}

bool ManagerInputController::Rebind(int playerIndex, const std::string& inputName,
                                    const std::string& deviceName, const std::string& field,
                                    const std::string& control) {
    std::string player = playerName(playerIndex);
    // The same kind of key awake uses, so a control already changed by a saved binding finds the
    // original noted there.
    std::string where = InputBindings::Binding{player, inputName, deviceName, field, control}.pointer();
    if (!namesControl(control)) {
        // Saved, it would leave the input dead at every start.
        logWarning(cat("Input rebinding: ", where, ": ", inQuotes(control), " names no key, button or axis"));
        return false;
    }
    InputComponentController* device = findTemplate(playerIndex, inputName, deviceName);
    if (!device) {
        logWarning(cat("Input rebinding: ", where, ": no configuration template ", player, "/", inputName,
                       "/", deviceName));
        return false;
    }
    // Only the first rebinding of a field records it: going from "Space" to "J" to "K" leaves
    // "Space" as the control to return to.
    if (!originals_.count(where)) {
        const FieldInfo* f = device->type()->findPublicField(field);
        if (f && f->type.kind == ValueKind::String)
            originals_[where] = {Ref<InputComponentController>(device), field,
                                 *f->get(device).as<std::string>()};
    }
    // Must succeed before anything is saved, so a binding for a field that cannot be set never
    // reaches bindings_. The layouts come last because they copy the template as it stands.
    if (!setControl(*device, field, control, where)) return false;
    bindings_.set(player, inputName, deviceName, field, control);
    reconfigure(playerIndex);
    return true;
}

void ManagerInputController::ResetBindings(int playerIndex) {
    // The closing slash keeps player 1 from matching the keys of player 10.
    std::string prefix = jsonAt("", playerName(playerIndex)) + "/";
    for (auto it = originals_.begin(); it != originals_.end();) {
        // rfind with position 0 looks only at the start of the key, which makes it a prefix test.
        if (it->first.rfind(prefix, 0) == 0) {
            if (InputComponentController* d = it->second.device.get())
                setControl(*d, it->second.field, it->second.control, it->first);
            // The entry goes even when its device no longer exists. The next Rebind of that field
            // notes the restored control afresh.
            it = originals_.erase(it);
        } else {
            ++it;
        }
    }
    // Only what this scene's configuration holds: a binding of another
    // scene's inputs stays for that scene.
    bindings_.clear(playerName(playerIndex), [&](const InputBindings::Binding& b) {
        // Decides by input and device alone; the field's name plays no part.
        return findTemplate(playerIndex, b.input, b.device) != nullptr;
    });
    reconfigure(playerIndex);
}

void ManagerInputController::addLayout(InputConfigurationController& layout) {
    // Duplicates are not looked for: a layout added twice is reconfigured twice per rebinding,
    // until removeLayout drops both entries.
    layouts_.emplace_back(&layout);
}

void ManagerInputController::removeLayout(InputConfigurationController& layout) {
    // Also sweeps out references to layouts that are already gone.
    std::erase_if(layouts_,
                  [&](const Ref<InputConfigurationController>& r) { return !r || r.get() == &layout; });
}

void ManagerInputController::reconfigure(int playerIndex) {
    std::erase_if(layouts_, [](const Ref<InputConfigurationController>& r) { return !r; });
    // Loops over a copy of the list, since a layout that adds or removes itself during Reconfigure
    // would otherwise invalidate the iteration.
    for (auto& ref : std::vector(layouts_))
        if (InputConfigurationController* layout = ref.get(); layout && layout->playerIndex() == playerIndex)
            layout->Reconfigure();
}

PEEL_REFLECT(ManagerInputController, "ManagerInputController") {
    type.doc(
        "The scene's input configuration: below its object, \"Player<index>\", then the virtual input's "
        "name, then the device name (\"Keyboard\", \"Mouse\", \"Gamepad\", \"Touchscreen\") carrying a "
        "device component, the template whose settings every layout of that player copies when it starts.");
    type.base<Component>()
        .operation("Rebind", &ManagerInputController::Rebind)
        .doc("Sets a control-name field (MechanicalButtonController's \"Name\", \"NegativeName\"...) of a "
             "template to control, saves it for the player and reconfigures the player's running layouts. "
             "False, with a warning, when there is no such template or field.")
        .operation("ResetBindings", &ManagerInputController::ResetBindings)
        .doc("Back to the scene's own controls for a player, saved and applied at once; the player's "
             "bindings of other scenes' inputs stay saved.");
}

} // namespace peel
