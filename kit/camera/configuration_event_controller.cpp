/*
 * Listens to one configuration and passes each mode switch on to a list of events keyed by mode
 * name. The listener is added once, in awake, so the configuration has to be assigned by then; one
 * assigned later is not followed. The reflection half offers the configuration's own mode names as
 * choices for the entries.
 */
#include "kit/camera/configuration_event_controller.h"

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/reflect/type_builder.h"
#include "engine/scene/listed_name.h"

namespace peel {

void ConfigurationEventController::awake() {
    ComponentBaseConfiguration* configuration = Configuration.get();
    if (!configuration) {
        logError(cat("ConfigurationEventController on '", gameObject().name(),
                     "': Configuration is not set, so no mode switch reaches its events"));
        return;
    }
    // Nothing here removes the listener, so the lambda holds a Ref and tests it on each call
    // instead of keeping a bare this, which could dangle if the configuration outlives this
    // component.
    Ref<ConfigurationEventController> self(this);
    configuration->OnActiveModeSwitched.addListener([self](std::string name) {
        if (self) self->onModeSwitched(name);
    });
}

void ConfigurationEventController::onModeSwitched(const std::string& name) {
    logInfo("Active mode = " + name);
    for (ConfigurationEvent& e : ModeEvents) {
        // An entry without a name matches nothing, even a switch to an empty mode name. The return
        // below ends the search, so a second entry with the same name does not fire.
        if (e.name.empty() || e.name != name) continue;
        e.Event.invoke();
        return;
    }
}

PEEL_REFLECT(ConfigurationEventController::ConfigurationEvent,
             "ConfigurationEventController.ConfigurationEvent") {
    type.doc("The reaction to one mode of a configuration.");
    using E = ConfigurationEventController::ConfigurationEvent;
    type.field("name", &E::name)
        .doc("The mode name this entry reacts to.")
        .mark(ListedName::of<ConfigurationEventController>(
            "mode",
            [](ConfigurationEventController& c) {
                // With no configuration assigned there is no list at all, which is distinct from a
                // list with no names.
                Component* configuration = c.Configuration.get();
                return configuration ? modeNamesOf(*configuration) : std::nullopt;
            }))
        .field("Event", &E::Event)
        .doc("Invoked when that mode becomes active.");
}

PEEL_REFLECT(ConfigurationEventController, "ConfigurationEventController") {
    type.doc("Turns a configuration's mode switches into designer-wired reactions: when a mode becomes "
             "active, the first entry of that exact name fires.");
    using C = ConfigurationEventController;
    type.base<Component>()
        .field("Configuration", &C::Configuration)
        .doc("The configuration whose mode switches this follows; none means no event ever fires.")
        .needsValue()
        .field("ModeEvents", &C::ModeEvents)
        .doc("Per-mode reactions.");
}

} // namespace peel
