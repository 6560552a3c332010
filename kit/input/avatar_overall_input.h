#pragma once
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/reflect/event_list.h"

namespace peel {

class GameObject;

// An avatar's control surface: its named virtual inputs, the view that the
// controlling player's camera publishes for it, the input layout a player
// receives when taking control, and whether a player controls it now. The
// avatar's behaviours read only this; devices write into it through the
// post-processors of the player's layout.
class AvatarOverallInput : public Component {
public:
    enum class InputType { Button = 0, Axis = 1, Direction = 2 };

    // One virtual input: a button, an axis or a direction. Shared by
    // reference: a device writes its record, and whoever holds the same
    // record sees the write at once.
    class VirtualInputComponent {
    public:
        // The values a step reads and writes lie together at the front (the
        // pressed state with them), the event lists after them.
        InputType Type = InputType::Button;
        Vec2 Direction{0};
        float Axis = 0;

    private:
        bool lastIsPressed = false;

    public:
        EventList<> OnPress;
        EventList<> OnRelease;

        bool isPressed() const { return lastIsPressed; }
        // Announces a change before storing it: listeners still read the old state.
        void setIsPressed(bool pressed) {
            if (pressed != lastIsPressed) [[unlikely]]
                changePressed(pressed);
        }

    private:
        PEEL_REFLECT_PRIVATE(VirtualInputComponent);
        void changePressed(bool pressed);
        bool IsPressed = false; // stored with the scene, read by nothing
    };
    using VirtualInput = std::shared_ptr<VirtualInputComponent>;

    struct InputEntry {
        std::string key;
        VirtualInput value;
    };

    // The virtual inputs by name, in the order they were authored.
    class InputMap {
    public:
        // The exact name (case-sensitive); null when absent.
        VirtualInputComponent* find(std::string_view name) const;
        bool contains(std::string_view name) const { return find(name) != nullptr; }
        const std::vector<InputEntry>& entries() const { return entries_; }
        size_t size() const { return entries_.size(); }
        auto begin() const { return entries_.begin(); }
        auto end() const { return entries_.end(); }

    private:
        friend class AvatarOverallInput;
        std::vector<InputEntry> entries_;
    };

    EventList<> OnPlayerEnter;
    EventList<> OnPlayerExit;
    Vec3 CameraPosition{0};
    Quat LookRotation{1, 0, 0, 0};
    Vec3 LookPosition{0};
    Ref<GameObject> AvatarLayoutTemplate;

    bool HasPlayer() const { return hasPlayer; }
    void setHasPlayer(bool value);

    // Built from the authored list at the first use and kept for the
    // avatar's life: entries added to the list later are not in it.
    const InputMap& inputs();
    // The entry a consumer needs: a missing name is a configuration error,
    // logged once per name, and the consumer abandons its step.
    VirtualInputComponent* input(std::string_view name);

    // The authored list (scene data; code sets it before the first use of inputs()).
    std::vector<InputEntry>& authoredInputs() { return Inputs; }

private:
    PEEL_REFLECT_PRIVATE(AvatarOverallInput);
    bool hasPlayer = false;
    std::vector<InputEntry> Inputs;
    std::optional<InputMap> inputsMap;
    std::vector<std::string> reportedMissing_;
};

} // namespace peel
