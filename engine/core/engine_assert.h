#pragma once

// Checks of the engine's own invariants: the handle table, the hook lists,
// the frame's phases, an event list's passes. Nothing outside the engine can
// break one through its interfaces, so a failed check is a fault in the
// engine itself. A debug build (and the sanitizer build, which is one) stops
// with the message, the condition and the place; a release build compiles
// the check out without evaluating it.
//
// Not for the other two kinds of failure: a program's misuse of the
// engine's interfaces is reported through misuse.h, and bad input (files,
// scene data) is told where it is read.
#ifdef NDEBUG
#define PEEL_ASSERT(condition, message) static_cast<void>(sizeof((condition) ? 1 : 0))
#else
#define PEEL_ASSERT(condition, message)                                                                      \
    ((condition) ? static_cast<void>(0)                                                                      \
                 : ::peel::detail::assertFailed(#condition, message, __FILE__, __LINE__))
#endif

namespace peel::detail {
[[noreturn]] void assertFailed(const char* condition, const char* message, const char* file, unsigned line);
} // namespace peel::detail
