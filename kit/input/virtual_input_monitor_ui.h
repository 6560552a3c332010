#pragma once
#include <string>

#include "engine/ui/text.h"
#include "kit/camera/player_camera_controller.h"

namespace peel {

// A text showing every virtual input of the avatar a player controls, live:
// its value and the device kind its hub is on now, one line per input
// ("Movement  (0.71, 0.71)  Keyboard"). For demos and for finding out what
// a layout really delivers.
class VirtualInputMonitorUI : public Component {
public:
    Ref<PlayerCameraController> Player;

    void awake() override;
    void update() override;
    const std::string& shownText() const { return text_; }

private:
    Ref<Text> label_;
    std::string text_;
};

} // namespace peel
