/*
 * Turns a misuse report into either an abort or an error line in the log, as misuseStops decides.
 * The other report functions word their text and pass it to the central reportMisuse with the
 * caller's file and line. The set of lines already reported is shared by all threads under a
 * mutex.
 */
#include "engine/core/misuse.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <set>

#include "engine/core/log.h"

namespace peel {
namespace {

// A count rather than a flag, so that MisuseLogged objects may overlap; the last to go restores
// stopping.
std::atomic<int> g_logged{0};

// The lines a release build has logged, each with the place it came from.
struct Reported {
    std::mutex mutex;
    std::set<std::string> lines;
};

Reported& reported() {
    static Reported r;
    return r;
}

} // namespace

bool misuseStops() {
#ifdef NDEBUG
    return false;
#else
    return g_logged.load() == 0;
#endif
}

MisuseLogged::MisuseLogged() {
    ++g_logged;
}
MisuseLogged::~MisuseLogged() {
    --g_logged;
}

void reportMisuse(std::string_view text, const char* file, unsigned fileLine) {
    if (misuseStops()) {
        std::fprintf(stderr, "Misuse: %.*s\n  reported at %s:%u\n", int(text.size()), text.data(), file,
                     fileLine);
        std::fflush(stderr);
        std::abort();
    }
    // The place is part of the key, so the same text from two places is logged twice.
    std::string key = cat(file, ":", fileLine, ": ", text);
    {
        auto& r = reported();
        // Released before logging, so a sink that reports misuse itself does not deadlock.
        std::lock_guard lock(r.mutex);
        if (!r.lines.insert(std::move(key)).second) return;
    }
    logError(text);
}

void reportMisuseAndThrow(std::string_view text, const char* file, unsigned fileLine) {
    reportMisuse(text, file, fileLine);
    // Thrown for repeats too, even though those log nothing.
    throw MisuseError(std::string(text));
}

void reportMisuse(std::string_view type, std::string_view object, std::string_view what, const char* file,
                  unsigned fileLine) {
    if (object.empty())
        reportMisuse(cat(type, ": ", what), file, fileLine);
    else
        reportMisuse(cat(type, " '", object, "': ", what), file, fileLine);
}

} // namespace peel
