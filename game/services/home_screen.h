#pragma once
#include "engine/core/component.h"

namespace peel {

class Text;

// The home screen, outside the level list: the level the player stands at
// and PLAY, which goes through the boot scene to the
// stored level.
class HomeScreen : public Component {
public:
    Ref<Text> levelLabel;

    void start() override;
    void Play();
};

} // namespace peel
