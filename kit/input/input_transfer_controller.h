#pragma once
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "kit/input/avatar_overall_input.h"

namespace peel {

// Links this avatar to another: every frame the virtual inputs both have, by
// name, flow from the source to the target (Send: this avatar drives the
// other; Receive: the other drives this one). Enabled exactly while a valid
// other avatar is linked.
class InputTransferController : public Component {
public:
    enum class TransferMode { Send = 0, Receive = 1 };

    TransferMode mode = TransferMode::Send;

    AvatarOverallInput* otherAvatar() const { return OtherAvatar.get(); }
    // Links another avatar (or none). Moving the link first releases what
    // the old link drove in the target: axes and directions to zero, buttons released.
    void setOtherAvatar(AvatarOverallInput* avatar);
    const std::vector<std::string>& connectedInputs() const { return ConnectedInputs; }

    void awake() override;
    void update() override;

private:
    PEEL_REFLECT_PRIVATE(InputTransferController);
    AvatarOverallInput* target() const;
    AvatarOverallInput* source() const;

    Ref<AvatarOverallInput> OtherAvatar;
    Ref<AvatarOverallInput> thisAvatar;
    std::vector<std::string> ConnectedInputs;
    bool connected_ = false; // ConnectedInputs has been built once
};

} // namespace peel
