// Feeds arbitrary bytes to the input script reader. Whatever the bytes, it
// may not crash; a refused script lists at most 20 problems, each naming the
// file and a pointer; a script it accepts is written back by the recorder's
// writer and read again to the same events.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "engine/input/input_script.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace peel;
    std::string text(reinterpret_cast<const char*>(data), size);
    InputScriptResult r = parseInputScript(text, "fuzz.json");
    if (r.script.has_value() != r.errors.empty()) std::abort();
    if (r.errors.size() > 20) std::abort();
    for (const std::string& e : r.errors)
        if (e.rfind("fuzz.json: /", 0) != 0) std::abort();
    if (!r.script) return 0;
    InputScriptResult again = parseInputScript(inputScriptToJson(*r.script), "again.json");
    if (!again.script || again.script->entries.size() != r.script->entries.size()) std::abort();
    for (size_t i = 0; i < again.script->entries.size(); ++i) {
        const auto& a = again.script->entries[i];
        const auto& b = r.script->entries[i];
        if (a.frame != b.frame || a.event.type != b.event.type ||
            a.releaseAfterFrames != b.releaseAfterFrames)
            std::abort();
    }
    return 0;
}
