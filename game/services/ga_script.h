#pragma once
#include <string>

#include "engine/core/component.h"

namespace peel {

// Reports the player's progression to the analytics service. Lives from the
// first scene that holds one to the end of the game; copies in later scenes
// remove their object at once.
class GAScript : public Component {
public:
    static Ref<GAScript> Instance;

    void LevelStart(std::string levelname);
    void LevelFail(std::string levelname);
    void LevelCompleted(std::string levelname);

    void awake() override;
};

} // namespace peel
