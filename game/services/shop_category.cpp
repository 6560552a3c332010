/*
 * Keeps the list of woken shelves, the buying and choosing rules they share, and the drawing of
 * swatch faces. Ownership and choice live only in the settings store handed to each call, as a bit
 * mask and an index.
 */
#include "game/services/shop_category.h"

#include <cstring>

#include "engine/core/game_object.h"
#include "engine/reflect/type_builder.h"
#include "engine/services/settings_store.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "game/services/coin_wallet.h"

namespace peel {

namespace {
// The shelves that woke, in the order they did; dead ones are dropped as new ones come.
std::vector<Ref<ShopCategory>>& shelves() {
    static std::vector<Ref<ShopCategory>> list;
    return list;
}
} // namespace

void ShopCategory::awake() {
    auto& list = shelves();
    // Dropping the dead keeps the order of the rest, on which find() relies: the earliest living
    // shelf with a key wins.
    std::erase_if(list, [](const Ref<ShopCategory>& s) { return !s; });
    list.push_back(Ref<ShopCategory>(this));
}

ShopCategory* ShopCategory::find(const std::string& chosenKey) {
    for (const Ref<ShopCategory>& s : shelves())
        if (s && chosenKey == s->chosenKey()) return s.get();
    return nullptr;
}

// A stored 5 (binary 101) means items 0 and 2 are owned. The range check comes first, so the shift
// stays below 31.
bool ShopCategory::owned(const SettingsStore& store, int index) const {
    if (index < 0 || index >= count()) return false;
    if (index == 0) return true;
    return (unsigned(store.getInt(ownedKey_, 1)) >> index) & 1u;
}

// Also 0 for an empty shelf, so check count() before using the result as an index.
int ShopCategory::chosen(const SettingsStore& store) const {
    const int index = store.getInt(chosenKey_, 0);
    return owned(store, index) ? index : 0;
}

ShopCategory::Choice ShopCategory::choose(SettingsStore& store, int index) {
    if (index < 0 || index >= count()) return Choice::NoSuchItem;
    Choice result = Choice::Chosen;
    if (!owned(store, index)) {
        // Payment comes before any write: a refusal leaves both settings untouched.
        if (!CoinWallet::spend(store, item(index).price)) return Choice::TooDear;
        // Buying item 3 with 1 stored gives 1 | 8 = 9. The highest index is 30, so the sign bit
        // stays clear.
        store.setInt(ownedKey_, int(unsigned(store.getInt(ownedKey_, 1)) | 1u | (1u << index)));
        result = Choice::Bought;
    }
    store.setInt(chosenKey_, index);
    return result;
}

int ShopCategory::totalPrice() const {
    int total = 0;
    for (int i = 0; i < count(); ++i)
        total += std::max(0, item(i).price);
    return total;
}

int ShopCategory::shopTotal() {
    int total = 0;
    // find() returns one shelf per key, so a later copy of a shelf isn't counted twice.
    for (const Ref<ShopCategory>& s : shelves())
        if (s && find(s->chosenKey()) == s.get()) total += s->totalPrice();
    return total;
}

SwatchFace::SwatchFace(Transform& face) : face_(face) {}

// Hides the children from used_ on: after 2 rectangles on a face with 5, children 2 to 4.
SwatchFace::~SwatchFace() {
    for (int i = int(used_); i < face_.childCount(); ++i)
        face_.child(i)->gameObject().setActive(false);
}

void SwatchFace::fill(const Color& color) {
    if (auto* image = face_.gameObject().getComponent<Image>()) image->color = color;
}

bool SwatchFace::rect(float x0, float y0, float x1, float y1, const Color& color) {
    if (int(used_) >= face_.childCount()) return false;
    GameObject& piece = face_.child(int(used_++))->gameObject();
    // An earlier look may have hidden this piece.
    piece.setActive(true);
    if (auto* r = piece.getComponent<RectTransform>()) {
        // The corners may come in either order. With offset and size zeroed below, the anchors
        // alone set the rectangle, so it scales with the face.
        r->anchorMin = Vec2(std::min(x0, x1), std::min(y0, y1));
        r->anchorMax = Vec2(std::max(x0, x1), std::max(y0, y1));
        r->anchoredPosition = Vec2(0);
        r->sizeDelta = Vec2(0);
    }
    if (auto* image = piece.getComponent<Image>()) image->color = color;
    return true;
}

PEEL_REFLECT(ShopItem, "ShopItem") {
    type.doc("What every item of the shop has: its name and its price.");
    type.field("name", &ShopItem::name)
        .doc("The name it is sold under.")
        .field("price", &ShopItem::price)
        .doc("Coins it costs (0: owned from the start).");
}

PEEL_REFLECT(ShopCategory, "ShopCategory") {
    type.doc(
        "One shelf of the shop: its items, which are owned (a bit per item in the settings) and which one "
        "is in use (its index in the settings).");
    type.base<Component>();
}

} // namespace peel
