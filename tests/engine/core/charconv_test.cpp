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

} // namespace
} // namespace peel
