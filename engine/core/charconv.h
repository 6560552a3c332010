#pragma once
// std::from_chars and std::to_chars for floats, where the standard library
// has them. Standard libraries that lack them (clang 14's libc++, which the
// browser build uses) get stand-ins with the same contract: reading takes no
// leading whitespace or '+', no hexadecimal, and never consults the locale;
// writing gives the fewest digits that read back as the same float.
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <system_error>

namespace peel {

// The stand-in, built on strtof; compiled everywhere so that it is tested
// against the real thing.
inline std::from_chars_result strtofFromChars(const char* first, const char* last, float& value) {
    // strtof accepts more than from_chars does: refuse what it would add.
    if (first == last || *first == '+' || *first == ' ' || (*first >= '\t' && *first <= '\r'))
        return {first, std::errc::invalid_argument};
    const char* digits = *first == '-' ? first + 1 : first;
    if (last - digits >= 2 && digits[0] == '0' && (digits[1] == 'x' || digits[1] == 'X')) {
        // from_chars reads the "0" and stops at the "x".
        value = *first == '-' ? -0.0f : 0.0f;
        return {digits + 1, std::errc{}};
    }
    std::string text(first, last); // strtof needs an end it can see
    char* end = nullptr;
    errno = 0;
    float v = std::strtof(text.c_str(), &end);
    if (end == text.c_str()) return {first, std::errc::invalid_argument};
    const char* stop = first + (end - text.c_str());
    if (errno == ERANGE && (std::isinf(v) || v == 0.0f)) return {stop, std::errc::result_out_of_range};
    value = v;
    return {stop, std::errc{}};
}

inline std::from_chars_result fromChars(const char* first, const char* last, float& value) {
#if defined(_LIBCPP_VERSION) && _LIBCPP_VERSION < 170000
    return strtofFromChars(first, last, value);
#else
    return std::from_chars(first, last, value);
#endif
}

// The writing stand-in, built on snprintf: the first precision whose digits
// read back as the same float.
inline std::to_chars_result snprintfToChars(char* first, char* last, float value) {
    char text[32];
    int n = 0;
    for (int digits = 1; digits <= 9; ++digits) {
        n = std::snprintf(text, sizeof text, "%.*g", digits, double(value));
        if (!std::isfinite(value) || std::strtof(text, nullptr) == value) break;
    }
    if (n < 0 || n > last - first) return {last, std::errc::value_too_large};
    std::memcpy(first, text, size_t(n));
    return {first + n, std::errc{}};
}

inline std::to_chars_result toChars(char* first, char* last, float value) {
#if defined(_LIBCPP_VERSION) && _LIBCPP_VERSION < 170000
    return snprintfToChars(first, last, value);
#else
    return std::to_chars(first, last, value);
#endif
}

} // namespace peel
