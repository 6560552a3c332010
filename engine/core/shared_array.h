#pragma once
#include <cstddef>
#include <memory>
#include <vector>

namespace peel {

// A vector that copies of its owner share until one of them writes to it:
// copying a SharedArray copies a reference, and the first write through a
// shared one gives the writer a copy of its own. Readers see a plain vector.
// Owners are used from one thread at a time (the sharing itself is safe
// across threads: a vector another owner still reads is never written).
template <class T> class SharedArray {
public:
    const std::vector<T>& get() const { return items_ ? *items_ : none(); }
    size_t size() const { return items_ ? items_->size() : 0; }
    bool empty() const { return size() == 0; }
    const T& operator[](size_t i) const { return (*items_)[i]; }
    const T* data() const { return get().data(); }

    // The vector to write to, made this owner's own first (a copy of the
    // shared contents when another owner holds them).
    std::vector<T>& edit() {
        if (!items_)
            items_ = std::make_shared<std::vector<T>>();
        else if (items_.use_count() > 1)
            items_ = std::make_shared<std::vector<T>>(*items_);
        return *items_;
    }
    // The vector to fill from scratch: this owner's own and empty, keeping
    // its storage when nobody else shared it (no copy of the old contents).
    std::vector<T>& replace() {
        if (items_ && items_.use_count() == 1)
            items_->clear();
        else
            items_ = std::make_shared<std::vector<T>>();
        return *items_;
    }
    void assign(std::vector<T>&& v) { replace() = std::move(v); }
    // The contents handed over (copied when another owner shares them);
    // this owner is left empty.
    std::vector<T> take() {
        std::vector<T> out;
        if (items_) out = items_.use_count() == 1 ? std::move(*items_) : *items_;
        items_.reset();
        return out;
    }
    // Empty; its storage kept when nobody else shared it.
    void clear() {
        if (items_ && items_.use_count() == 1)
            items_->clear();
        else
            items_.reset();
    }
    // True when another owner holds the same contents.
    bool shared() const { return items_ && items_.use_count() > 1; }

private:
    static const std::vector<T>& none() {
        static const std::vector<T> empty;
        return empty;
    }
    std::shared_ptr<std::vector<T>> items_;
};

} // namespace peel
