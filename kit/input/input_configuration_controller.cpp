/*
 * Hands the settings held by the ManagerInputController to the device components below this
 * object. The layout learns its player number in start, registers with the manager and configures
 * its devices once; onDestroy takes the registration back. Configure and Reconfigure share apply,
 * which asks the manager for one device after another and can stop early.
 */
#include "kit/input/input_configuration_controller.h"

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/transform.h"
#include "engine/reflect/type_builder.h"
#include "kit/camera/player_camera_controller.h"
#include "kit/input/manager_input_controller.h"
#include "kit/input/mechanical_prompts_ui.h"

namespace peel {

// Read before the first apply, since the player number is part of the key a template is found by.
// If no PlayerCameraController turns up, playerIndex_ stays 0 and the layout takes player 0's
// settings.
void InputConfigurationController::start() {
    if (auto* binding = gameObject().getComponentInParent<PlayerCameraController>())
        playerIndex_ = binding->PlayerIndex;
    ManagerInputController* manager = ManagerInputController::Instance();
    if (!manager) {
        logError(cat("InputConfigurationController on \"", gameObject().name(),
                     "\": the scene has no ManagerInputController; the layout keeps its own settings"));
        return;
    }
    manager->addLayout(*this);
    registered_ = true;
    Configure();
}

void InputConfigurationController::onDestroy() {
    // registered_ is set only after addLayout, so a layout that started without a manager has
    // nothing to take back. The manager is fetched anew because it may be gone by now.
    if (!registered_) return;
    if (ManagerInputController* manager = ManagerInputController::Instance()) manager->removeLayout(*this);
}

void InputConfigurationController::Configure() {
    apply(true);
}

void InputConfigurationController::Reconfigure() {
    // Devices first: the prompts are refreshed after the new settings are in place.
    apply(false);
    // Prompts on screen name the controls: they follow at once.
    for (MechanicalPromptsUI* prompts : gameObject().getComponentsInChildren<MechanicalPromptsUI>(true))
        prompts->Refresh();
}

void InputConfigurationController::apply(bool reportMissing) {
    ManagerInputController* manager = ManagerInputController::Instance();
    if (!manager) return;
    for (InputComponentController* device :
         gameObject().getComponentsInChildren<InputComponentController>()) {
        const Transform* parent = device->transform().parent();
        // A device object "Keyboard" under "Movement" for player 1 asks for (1, "Movement",
        // "Keyboard"). Without a parent the input name is empty.
        const std::string inputName = parent ? parent->gameObject().name() : std::string();
        const std::string& deviceName = device->gameObject().name();
        auto result = manager->configure(*device, playerIndex_, inputName, deviceName);
        // A template of the wrong class is a broken configuration: stop before
        // configuring the rest from it.
        if (result == ManagerInputController::ConfigurationResult::WrongClass) return;
        // A missing template does not end the loop; the next device still gets its turn.
        if (reportMissing && result == ManagerInputController::ConfigurationResult::NotFound &&
            deviceName != "Touchscreen")
            logInfo(cat("Input config not found! playerIndex = ", playerIndex_, " input name = ", inputName,
                        " device name = ", deviceName));
    }
}

PEEL_REFLECT(InputConfigurationController, "InputConfigurationController") {
    type.doc(
        "At the root of a player's input layout: at its first frame every device component of the layout "
        "takes the settings stored for this player in the scene's configuration (ManagerInputController), "
        "found by the name of the device's parent object (the virtual input) and its own name (the device).");
    type.base<Component>()
        .operation("Configure", &InputConfigurationController::Configure)
        .doc("Applies the configuration to every device of the layout, naming each device without a template "
             "in the log (touchscreen devices excepted).");
}

} // namespace peel
