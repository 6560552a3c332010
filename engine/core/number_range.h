#pragma once
#include <limits>
#include <string>

namespace peel {

// The numbers a value may take: each end open or closed, or unbounded.
// Files say what they expect in these words ("from 0 to 4", "above 0").
struct NumberRange {
    double min = -std::numeric_limits<double>::infinity();
    double max = std::numeric_limits<double>::infinity();
    bool minOpen = false; // min itself is outside
    bool maxOpen = false;

    static NumberRange any() { return {}; }
    static NumberRange between(double lo, double hi) { return {lo, hi, false, false}; }
    static NumberRange atLeast(double lo) {
        return {lo, std::numeric_limits<double>::infinity(), false, false};
    }
    static NumberRange above(double lo) { return {lo, std::numeric_limits<double>::infinity(), true, false}; }
    static NumberRange atMost(double hi) {
        return {-std::numeric_limits<double>::infinity(), hi, false, false};
    }

    bool bounded() const {
        return min > -std::numeric_limits<double>::infinity() ||
               max < std::numeric_limits<double>::infinity();
    }
    bool contains(double v) const {
        if (minOpen ? !(v > min) : !(v >= min)) return false;
        if (maxOpen ? !(v < max) : !(v <= max)) return false;
        return true;
    }
    // "from 0 to 4", "above 0", "0 or more", "at most 1", "below 1"; empty when unbounded.
    std::string describe() const;
    // A number as messages show it: integers without a fraction, others briefly.
    static std::string format(double v);
};

} // namespace peel
