/*
 * Puts a numeric range into words, choosing the phrase by which ends are bounded and which are
 * open.
 */
#include "engine/core/number_range.h"

#include <cmath>
#include <cstdio>

namespace peel {

std::string NumberRange::format(double v) {
    // Whole numbers get their own format because %g would show 1234567 as 1.23457e+06. Below 1e15
    // a double holds them exactly.
    if (std::isfinite(v) && v == std::floor(v) && std::fabs(v) < 1e15) {
        char buffer[32];
        std::snprintf(buffer, sizeof buffer, "%.0f", v);
        return buffer;
    }
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%g", v);
    return buffer;
}

std::string NumberRange::describe() const {
    constexpr double inf = std::numeric_limits<double>::infinity();
    bool hasMin = min > -inf, hasMax = max < inf;
    if (hasMin && hasMax) {
        // Two open ends, 0 and 1, read "above 0 and below 1".
        if (!minOpen && !maxOpen) return "from " + format(min) + " to " + format(max);
        return std::string(minOpen ? "above " : "from ") + format(min) + (maxOpen ? " and below " : " to ") +
               format(max);
    }
    if (hasMin) return minOpen ? "above " + format(min) : format(min) + " or more";
    if (hasMax) return maxOpen ? "below " + format(max) : "at most " + format(max);
    return {};
}

} // namespace peel
