#pragma once
#include <string>
#include <vector>

#include "engine/core/component.h"

namespace peel {

class GameObject;
class ShopCategory;
class Text;

// The shop panel: a tab per shelf (colours, blades, coil patterns, trails)
// and one swatch per item of the open shelf (a button whose child "Face"
// shows the item's look, with a label reading "IN USE", "OWNED" or the
// price), and a line for what just happened. Wire tab i's button to
// ShowShelf(i) and swatch i's button to Choose(i): an owned item is chosen,
// another is bought first when the wallet holds its price. Every scraper in
// the scene takes the choice at once.
class ScraperShop : public Component {
public:
    std::vector<Ref<GameObject>> swatches;
    Ref<Text> message;
    // The shelves by their chosen keys, in tab order.
    std::vector<std::string> shelves{"skin", "blade", "coil", "trail"};
    std::vector<Ref<GameObject>> tabs;

    void onEnable() override;
    // The first opening: the labels have woken with their scene text by now.
    void start() override;

    void Open();
    void Close();
    void ShowShelf(int index);
    void Choose(int index);

    int openShelf() const { return open_; }

private:
    ShopCategory* shelf() const;
    void show();

    int open_ = 0;
};

} // namespace peel
