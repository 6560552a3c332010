#pragma once
#include <stdexcept>
#include <string>
#include <string_view>

namespace peel {

// Misuse of the program's own interfaces: a dead handle dereferenced, a
// component added the wrong way, a call the engine refuses. Bad input (scene
// files, settings, scripts) is not misuse; it is reported where it is read.
//
// A debug build stops at once, printing the line and the file and line it
// was reported from. A release build logs it at error level once for each
// place and text, and the caller returns without doing anything.
//
// The text reads "<Type> '<object>': what went wrong" ("<Type>: ..." when no
// object is concerned).
void reportMisuse(std::string_view type, std::string_view object, std::string_view what,
                  const char* file = __builtin_FILE(), unsigned fileLine = __builtin_LINE());
// The same for a text already worded in full.
void reportMisuse(std::string_view text, const char* file = __builtin_FILE(),
                  unsigned fileLine = __builtin_LINE());

// Thrown after the report by a misused call that cannot just return, because
// its caller goes on with what it returns (a dead handle dereferenced, a
// component that could not be made). The callback it happened in ends there,
// as after any other failure; the line was logged already, so the handlers
// that catch it log nothing more.
class MisuseError : public std::logic_error {
public:
    using std::logic_error::logic_error;
};

// Reports a misuse worded in full, then throws MisuseError.
[[noreturn]] void reportMisuseAndThrow(std::string_view text, const char* file = __builtin_FILE(),
                                       unsigned fileLine = __builtin_LINE());

// Whether misuse stops the program now: in a debug build, unless a
// MisuseLogged is alive.
bool misuseStops();

// While one is alive, misuse is logged and skipped as a release build does,
// even in a debug build: tests of what a release build does hold one.
class MisuseLogged {
public:
    MisuseLogged();
    ~MisuseLogged();
    MisuseLogged(const MisuseLogged&) = delete;
    MisuseLogged& operator=(const MisuseLogged&) = delete;
};

} // namespace peel
