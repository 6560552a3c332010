#pragma once
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/reflect/type_registry.h"

namespace peel {

// Marks a text member (a field, a settable property, an operation's one
// parameter) that names one of a set the component holds: its states, its
// modes. `peelrun check` asks for the set on the live component (for a
// listener's constant argument, on the listener's target) and refuses a
// name outside it; no set (nullopt) means the names are not known before play.
class ListedName : public FieldAttribute {
public:
    using Names = std::function<std::optional<std::vector<std::string>>(Object&)>;
    // `what` names one of the set in messages: "state", "mode".
    ListedName(std::string what, Names names) : what_(std::move(what)), names_(std::move(names)) {}
    template <class T, class F> static ListedName of(std::string what, F names) {
        return ListedName(std::move(what), [names](Object& o) -> std::optional<std::vector<std::string>> {
            if (auto* self = dynamic_cast<T*>(&o)) return names(*self);
            return std::nullopt;
        });
    }

    std::string describe() const override { return "ListedName(" + what_ + ")"; }
    void checkValue(Object& owner, const std::string& member, const Value& value,
                    CheckReport& report) const override;

private:
    std::string what_;
    Names names_;
};

} // namespace peel
