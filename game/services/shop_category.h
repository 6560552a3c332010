#pragma once
#include <algorithm>
#include <string>
#include <vector>

#include "engine/core/color.h"
#include "engine/core/component.h"

namespace peel {

class SettingsStore;
class Transform;

// What every item of the shop has: the name it is sold under and its price
// in coins (0: owned from the start).
struct ShopItem {
    std::string name;
    int price = 0;
};

// A swatch's face as a category draws an item on it: a few rectangles laid
// over the face, each placed by its corners in fractions of the face (0, 0
// bottom left, 1, 1 top right). The face's children are the rectangles;
// those a look leaves unused are hidden.
class SwatchFace {
public:
    explicit SwatchFace(Transform& face);
    ~SwatchFace();
    SwatchFace(const SwatchFace&) = delete;
    SwatchFace& operator=(const SwatchFace&) = delete;

    // The face's own colour, behind the rectangles.
    void fill(const Color& color);
    // One more rectangle; false (nothing drawn) when the face has no more.
    bool rect(float x0, float y0, float x1, float y1, const Color& color);

private:
    Transform& face_;
    size_t used_ = 0;
};

// One shelf of the shop (the colours, the blades, the coil patterns, the
// trails): its items, which of them the player owns and which one is in use.
// Each shelf keeps two settings: a bit per owned item (the first item is
// always owned) and the chosen item's index. Shelves sit on the persistent
// managers' object and register by their chosen key; the first one to wake
// stays in charge, so a copy in a later scene changes nothing.
class ShopCategory : public Component {
public:
    // A bit per item in one integer.
    static constexpr int MaxItems = 31;

    enum class Choice { Chosen, Bought, TooDear, NoSuchItem };

    void awake() override;

    // The shelf in charge of this chosen key ("skin", "blade", ...), if any.
    static ShopCategory* find(const std::string& chosenKey);

    const char* ownedKey() const { return ownedKey_; }
    const char* chosenKey() const { return chosenKey_; }

    // The items on offer (no more than MaxItems).
    int count() const { return std::min(size(), MaxItems); }
    virtual const ShopItem& item(int index) const = 0;
    // Draws the item's look on a swatch of the shop.
    virtual void drawLook(int index, SwatchFace& face) const = 0;

    bool owned(const SettingsStore& store, int index) const;
    // The chosen item's index: 0 when the stored one is not owned or not offered.
    int chosen(const SettingsStore& store) const;
    // Picks an owned item, or buys it first when the wallet holds its price.
    Choice choose(SettingsStore& store, int index);
    // Every item's price added up.
    int totalPrice() const;
    // What everything on offer costs: the prices of every shelf in charge added up.
    static int shopTotal();

protected:
    ShopCategory(const char* ownedKey, const char* chosenKey) : ownedKey_(ownedKey), chosenKey_(chosenKey) {}
    virtual int size() const = 0;

private:
    const char* ownedKey_;
    const char* chosenKey_;
};

// A shelf of items of one kind, kept in `items` in shop order.
template <class Item> class ShopShelf : public ShopCategory {
public:
    std::vector<Item> items;

    const ShopItem& item(int index) const override { return items[size_t(index)]; }
    // The item in use; null when the shelf is empty.
    const Item* chosenItem(const SettingsStore& store) const {
        return count() > 0 ? &items[size_t(chosen(store))] : nullptr;
    }

protected:
    using ShopCategory::ShopCategory;
    int size() const override { return int(items.size()); }
};

} // namespace peel
