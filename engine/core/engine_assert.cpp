/*
 * Prints a failed check to stderr and aborts, flushing first because abort need not flush open
 * streams.
 */
#include "engine/core/engine_assert.h"

#include <cstdio>
#include <cstdlib>

namespace peel::detail {

void assertFailed(const char* condition, const char* message, const char* file, unsigned line) {
    std::fprintf(stderr, "Engine invariant broken: %s\n  (%s) at %s:%u\n", message, condition, file, line);
    std::fflush(stderr);
    std::abort();
}

} // namespace peel::detail
