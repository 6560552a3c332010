/*
 * Subscribes to a configuration's switch event on awake, then logs each announced name and fires
 * the matching entry.
 */
#include "kit/camera/configuration_event_controller.h"

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/reflect/type_builder.h"

namespace peel {

void ConfigurationEventController::awake() {
    ComponentBaseConfiguration* configuration = Configuration.get();
    if (!configuration) {
        logError(cat("ConfigurationEventController on '", gameObject().name(),
                     "': Configuration is not set, so no mode switch reaches its events"));
        return;
    }
    // The listener is not removed here and may outlive this component, so it captures a Ref and
    // tests it at each call instead of holding a bare pointer.
    Ref<ConfigurationEventController> self(this);
    configuration->OnActiveModeSwitched.addListener([self](std::string name) {
        if (self) self->onModeSwitched(name);
    });
}

void ConfigurationEventController::onModeSwitched(const std::string& name) {
    logInfo("Active mode = " + name);
    for (ConfigurationEvent& e : ModeEvents) {
        // An entry without a name is skipped even if the announced name is empty. Returning after
        // the first match leaves later duplicates silent and ends the walk over ModeEvents once
        // handlers have run.
        if (e.name.empty() || e.name != name) continue;
        e.Event.invoke();
        return;
    }
}

PEEL_REFLECT(ConfigurationEventController::ConfigurationEvent,
             "ConfigurationEventController.ConfigurationEvent") {
    using E = ConfigurationEventController::ConfigurationEvent;
    type.field("name", &E::name).field("Event", &E::Event);
}

PEEL_REFLECT(ConfigurationEventController, "ConfigurationEventController") {
    using C = ConfigurationEventController;
    type.base<Component>().field("Configuration", &C::Configuration).field("ModeEvents", &C::ModeEvents);
}

} // namespace peel
