#pragma once
#include <vector>

#include "engine/core/component.h"
#include "engine/core/engine_assert.h"

namespace peel {

// The components that implement one per-frame hook. Removal leaves a hole
// that is closed after the pass, so a pass is never disturbed by components
// leaving it; components joining during a pass wait for the next one.
class HookList {
public:
    void add(Component* c, int32_t& slot) {
        if (slot >= 0) return;
        slot = int32_t(items_.size());
        items_.push_back(c);
        slots_.push_back(&slot);
    }
    void remove(int32_t& slot) {
        if (slot < 0) return;
        PEEL_ASSERT(size_t(slot) < slots_.size() && slots_[size_t(slot)] == &slot,
                    "a component left a hook list through a slot that is not its own in that list");
        items_[size_t(slot)] = nullptr;
        slots_[size_t(slot)] = nullptr;
        slot = -1;
        holes_ = true;
    }
    template <class F> void forEach(F&& f) {
        ++passes_;
        size_t n = items_.size();
        for (size_t i = 0; i < n; ++i)
            if (Component* c = items_[i]) f(*c);
        PEEL_ASSERT(passes_ > 0, "a hook list's pass ended more often than one began");
        --passes_;
        if (passes_ == 0 && holes_) compact();
    }
    size_t size() const { return items_.size(); }

private:
    void compact() {
        size_t w = 0;
        for (size_t r = 0; r < items_.size(); ++r) {
            if (!items_[r]) continue;
            items_[w] = items_[r];
            slots_[w] = slots_[r];
            *slots_[w] = int32_t(w);
            ++w;
        }
        items_.resize(w);
        slots_.resize(w);
        holes_ = false;
    }

    std::vector<Component*> items_;
    std::vector<int32_t*> slots_;
    int passes_ = 0;
    bool holes_ = false;
};

} // namespace peel
