#pragma once
#include "engine/core/color.h"
#include "engine/core/component.h"
#include "engine/ui/draw_list.h"
#include "engine/ui/rect_transform.h"

namespace peel {

class FontLibrary;

// What a graphic draws with while the UI is being drawn.
struct UiDrawContext {
    UiDrawList& list;
    FontLibrary* fonts; // null: no text
};

// Something drawn in a UI rect with a colour. raycastTarget: it takes
// pointers (and hides what lies under it from them).
class Graphic : public Component {
public:
    Color color{1, 1, 1, 1};
    bool raycastTarget = true;

    void awake() override;
    RectTransform* rectTransform() const;
    // A multiplier set by a selectable (a button's pressed and disabled tints).
    void setTint(const Color& tint) { tint_ = tint; }
    const Color& tint() const { return tint_; }
    Color drawColor() const;

    // Appends the quads of this graphic laid out in `box`.
    virtual void draw(const UiBox& box, UiDrawContext& context) = 0;

private:
    Color tint_{1, 1, 1, 1};
};

} // namespace peel
