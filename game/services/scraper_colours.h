#pragma once
#include <algorithm>
#include <string>
#include <vector>

#include "engine/core/color.h"
#include "engine/core/component.h"

namespace peel {

class SettingsStore;

// One colour of the shop: its name, the body colour and its price in coins.
struct ScraperColour {
    std::string name;
    Color color{1, 1, 1, 1};
    int price = 0;
};

// The scraper colours a player can buy with coins: which are owned and
// which one is chosen are kept in the settings ("skinsowned", a bit per
// colour, and "skin", the chosen one's index). The first colour is the
// scraper's own, always owned. Sits on the persistent managers' object; a
// copy in a later scene leaves the first one in charge.
class ScraperColours : public Component {
public:
    static Ref<ScraperColours> instance;
    static constexpr const char* ChosenKey = "skin";
    static constexpr const char* OwnedKey = "skinsowned";
    // A bit per colour in one integer.
    static constexpr int MaxColours = 31;

    std::vector<ScraperColour> colours;

    void awake() override;

    int count() const { return std::min(int(colours.size()), MaxColours); }
    bool owned(const SettingsStore& store, int index) const;
    // The chosen colour's index: 0 when the stored one is not owned or not offered.
    int chosen(const SettingsStore& store) const;
    const ScraperColour* chosenColour(const SettingsStore& store) const;

    enum class Choice { Chosen, Bought, TooDear, NoSuchColour };
    // Picks an owned colour, or buys it first when the wallet holds its price.
    Choice choose(SettingsStore& store, int index);
};

} // namespace peel
