#pragma once
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/reflect/event_list.h"
#include "kit/camera/component_base_configuration.h"

namespace peel {

// Turns a configuration's mode switches into designer-wired reactions: when
// a mode becomes active, the first entry of that exact name fires.
class ConfigurationEventController : public Component {
public:
    struct ConfigurationEvent {
        std::string name;
        EventList<> Event;
    };

    Ref<ComponentBaseConfiguration> Configuration;
    std::vector<ConfigurationEvent> ModeEvents;

    void awake() override;

private:
    void onModeSwitched(const std::string& name);
};

} // namespace peel
