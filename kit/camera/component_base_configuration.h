#pragma once
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/component.h"
#include "engine/reflect/event_list.h"

namespace peel {

// A component holding named parameter sets ("modes") and one active mode,
// chosen by name. The base accessors are a plain stored value; a concrete
// configuration overrides them to keep ActiveMode and apply the mode.
class ComponentBaseConfiguration : public Component {
public:
    // Announces the name of the mode that became active.
    using ModeSwitchedEvent = EventList<std::string>;

    // One mode: its name and its parameters.
    template <class T> struct ConfigurationBase {
        std::string key;
        T value{};
    };

    ModeSwitchedEvent OnActiveModeSwitched;

    virtual std::string activeMode() const { return activeMode_; }
    virtual void setActiveMode(const std::string& name) { activeMode_ = name; }

    // The first entry whose key is `key` (exact comparison), or null.
    template <class Entry>
    static const Entry* findEntry(const std::vector<Entry>& entries, std::string_view key) {
        for (const Entry& e : entries)
            if (e.key == key) return &e;
        return nullptr;
    }

protected:
    PEEL_REFLECT_PRIVATE(ComponentBaseConfiguration);
    std::string ActiveMode;

private:
    std::string activeMode_;
};

// The names of a configuration's modes (the keys of its "Configurations"),
// as `peelrun check` holds mode names to them; none for a configuration that
// keeps its modes otherwise.
std::optional<std::vector<std::string>> modeNamesOf(Object& configuration);

} // namespace peel
