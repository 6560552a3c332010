#pragma once
#include <vector>

#include "engine/core/component.h"

namespace peel {

class GameObject;
class Text;

// The shop panel: one swatch per scraper colour (a button whose child "Face"
// shows the colour, with a label reading "IN USE", "OWNED" or the price)
// and a line for what just happened. Wire swatch i's button to Choose(i): an owned
// colour is chosen, another is bought first when the wallet holds its
// price. Every scraper in the scene takes the chosen colour at once.
class ScraperShop : public Component {
public:
    std::vector<Ref<GameObject>> swatches;
    Ref<Text> message;

    void onEnable() override;
    // The first opening: the labels have woken with their scene text by now.
    void start() override;

    void Open();
    void Close();
    void Choose(int index);

private:
    void show();
};

} // namespace peel
