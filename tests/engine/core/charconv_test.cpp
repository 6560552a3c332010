#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string_view>

#include "engine/core/charconv.h"

namespace peel {
namespace {

// The stand-in that the browser build's standard library needs must read
// exactly what std::from_chars reads, and leave the value alone when it
// reads nothing or the number does not fit.
TEST(Charconv, TheStandInReadsWhatFromCharsReads) {
    const char* inputs[] = {"1.5",   "-2",     "0",    "-0",           "1e3",      "1E-2", "1e-40", "1e50",
                            "1e-50", "inf",    "-inf", "nan",          "INFINITY", "+1",   " 1",    "\t1",
                            "0x10",  "-0x1p3", ".5",   "5.",           "1.5abc",   "abc",  "",      "-",
                            "1e",    "1e+",    "..5",  "3.4028235e38", "50%"};
    for (std::string_view in : inputs) {
        float want = 7, got = 7;
        auto a = std::from_chars(in.data(), in.data() + in.size(), want);
        auto b = strtofFromChars(in.data(), in.data() + in.size(), got);
        EXPECT_EQ(a.ec, b.ec) << '"' << in << '"';
        EXPECT_EQ(a.ptr - in.data(), b.ptr - in.data()) << '"' << in << '"';
        if (std::isnan(want))
            EXPECT_TRUE(std::isnan(got)) << '"' << in << '"';
        else
            EXPECT_EQ(std::memcmp(&want, &got, sizeof want), 0)
                << '"' << in << "\": " << want << " vs " << got;
    }
}

// Written numbers: the stand-in's text may be spelled differently ("0.0001"
// where to_chars writes "1e-04"), but it reads back as the same float, and as
// the same double as to_chars's text, in as few digits.
TEST(Charconv, TheStandInWritesTheShortestTextThatReadsBack) {
    const float values[] = {0.0f,      -0.0f,      1.0f,        0.1f,          -2.5f,  1.0f / 3.0f,     1e-4f,
                            123456.0f, 1234567.0f, 16777217.0f, 3.4028235e38f, 1e-45f, 1.17549435e-38f, 0.3f,
                            100000.0f, INFINITY,   -INFINITY};
    for (float v : values) {
        char want[32], got[32];
        auto a = std::to_chars(want, want + sizeof want, v);
        auto b = snprintfToChars(got, got + sizeof got, v);
        ASSERT_EQ(b.ec, std::errc{}) << v;
        *a.ptr = '\0';
        *b.ptr = '\0';
        EXPECT_EQ(std::strtod(got, nullptr), std::strtod(want, nullptr)) << want << " vs " << got;
        auto significant = [](const char* t) {
            int n = 0;
            for (const char* c = t; *c && *c != 'e'; ++c)
                n += *c >= '1' && *c <= '9' ? 1 : 0;
            return n;
        };
        EXPECT_LE(significant(got), significant(want)) << want << " vs " << got;
    }
    char tiny[2];
    EXPECT_EQ(snprintfToChars(tiny, tiny + sizeof tiny, 0.125f).ec, std::errc::value_too_large);
}

} // namespace
} // namespace peel
