#include "engine/core/misuse.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <set>

#include "engine/core/log.h"

namespace peel {
namespace {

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

void reportMisuse(std::string_view line, std::source_location where) {
    if (misuseStops()) {
        std::fprintf(stderr, "Misuse: %.*s\n  reported at %s:%u (%s)\n", int(line.size()), line.data(),
                     where.file_name(), unsigned(where.line()), where.function_name());
        std::fflush(stderr);
        std::abort();
    }
    std::string key = cat(where.file_name(), ":", where.line(), ": ", line);
    {
        auto& r = reported();
        std::lock_guard lock(r.mutex);
        if (!r.lines.insert(std::move(key)).second) return;
    }
    logError(line);
}

void reportMisuseAndThrow(std::string_view line, std::source_location where) {
    reportMisuse(line, where);
    throw MisuseError(std::string(line));
}

void reportMisuse(std::string_view type, std::string_view object, std::string_view what,
                  std::source_location where) {
    if (object.empty())
        reportMisuse(cat(type, ": ", what), where);
    else
        reportMisuse(cat(type, " '", object, "': ", what), where);
}

} // namespace peel
