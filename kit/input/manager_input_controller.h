#pragma once
#include <map>
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "kit/input/input_bindings.h"
#include "kit/input/input_component_controller.h"

namespace peel {

class InputConfigurationController;

// The scene's input configuration: below its object, "Player<index>", then
// the virtual input's name, then the device name ("Keyboard", "Mouse",
// "Gamepad", "Touchscreen") carrying a device component, the template whose
// settings every layout of that player copies when it starts.
//
// Players can rebind controls while playing (Rebind): the template changes,
// the player's running layouts take the change at once, and the binding is
// saved per player in bindings.json beside the settings (read again at the
// next start). One per scene: the last one made is Instance().
class ManagerInputController : public Component {
public:
    enum class ConfigurationResult { Copied, NotFound, WrongClass };

    static ManagerInputController* Instance();

    void awake() override;
    void onDestroy() override;

    // Copies every public field of the template for this player, input and
    // device into `target` (the record by reference: the two then share it).
    // True when a template was found and copied.
    bool ApplyInputConfiguration(InputComponentController* target, int playerIndex,
                                 const std::string& inputName, const std::string& deviceName);
    ConfigurationResult configure(InputComponentController& target, int playerIndex,
                                  const std::string& inputName, const std::string& deviceName);
    InputComponentController* findTemplate(int playerIndex, const std::string& inputName,
                                           const std::string& deviceName) const;

    // Sets a control-name field (MechanicalButtonController's "Name",
    // "NegativeName"...) of a template to `control`, saves it for the player
    // and reconfigures the player's running layouts. False, with a warning,
    // when there is no such template or field.
    bool Rebind(int playerIndex, const std::string& inputName, const std::string& deviceName,
                const std::string& field, const std::string& control);
    // Back to the scene's own controls for a player, saved and applied at
    // once; the player's bindings of other scenes' inputs stay saved.
    void ResetBindings(int playerIndex);
    const InputBindings& bindings() const { return bindings_; }

    // Layouts announce themselves so that a rebinding reaches them at once.
    void addLayout(InputConfigurationController& layout);
    void removeLayout(InputConfigurationController& layout);

    static std::string playerName(int playerIndex) { return "Player" + std::to_string(playerIndex); }

private:
    struct Original {
        Ref<InputComponentController> device;
        std::string field;
        std::string control;
    };
    bool setControl(InputComponentController& device, const std::string& field, const std::string& control,
                    const std::string& where);
    void reconfigure(int playerIndex);

    InputBindings bindings_;
    std::vector<Ref<InputConfigurationController>> layouts_;
    std::map<std::string, Original> originals_; // by binding pointer: the scene's own control
};

} // namespace peel
