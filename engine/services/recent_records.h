#pragma once
#include <cstddef>
#include <deque>
#include <utility>

namespace peel {

// What a service recorded for tests and bots to read: the most recent
// records only, so that a game left running for days does not grow. The
// oldest record goes when a new one would pass the limit; total() still
// counts every record ever kept.
template <class T> class RecentRecords {
public:
    static constexpr size_t defaultLimit = 1000;

    explicit RecentRecords(size_t limit = defaultLimit) : limit_(limit > 0 ? limit : 1) {}

    void push(T record) {
        if (items_.size() == limit_) items_.pop_front();
        items_.push_back(std::move(record));
        ++total_;
    }
    void clear() { items_.clear(); }
    // Keeps the newest records that fit a new limit.
    void setLimit(size_t limit) {
        limit_ = limit > 0 ? limit : 1;
        while (items_.size() > limit_)
            items_.pop_front();
    }
    size_t limit() const { return limit_; }
    // Records pushed since the start, including those that have been dropped or cleared.
    size_t total() const { return total_; }

    size_t size() const { return items_.size(); }
    bool empty() const { return items_.empty(); }
    const T& operator[](size_t i) const { return items_[i]; }
    const T& back() const { return items_.back(); }
    T& back() { return items_.back(); }
    auto begin() const { return items_.begin(); }
    auto end() const { return items_.end(); }

private:
    std::deque<T> items_;
    size_t limit_;
    size_t total_ = 0;
};

} // namespace peel
