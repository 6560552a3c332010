#pragma once
#include "engine/core/component.h"

namespace peel {

class Text;

// Shows the coins in the wallet, kept up to date as they change (a win, a
// purchase in the shop).
class WalletLabel : public Component {
public:
    Ref<Text> label;

    void onEnable() override;
    void update() override;

private:
    int shown_ = -1;
};

} // namespace peel
