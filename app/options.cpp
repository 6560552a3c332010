/*
 * Turns command-line arguments into an Options value or an error text, without printing or opening
 * files itself. One table serves both public functions: parseOptions finds an argument's row in
 * specs() and runs its apply, which stores the value or returns a complaint, and helpText prints
 * the same rows. The words types and check leave the table-driven loop early, each with its own
 * rules about what may stand around it. Conflicts between options are judged after the loop, when
 * their order on the line no longer matters.
 */
#include "app/options.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <functional>

namespace peel::app {
namespace {

// One row of the option table. apply writes into the Options it is given and returns an empty
// string on success, else the complete error text, which parseOptions passes on unchanged. A
// flag's apply receives an empty string and ignores it.
struct OptionSpec {
    const char* name;
    // Decides whether parseOptions takes a value for the option; the text itself appears in the
    // help and in the message for a missing value.
    const char* argument; // null for a flag
    const char* help;
    std::function<std::string(Options&, const std::string&)> apply;
};

// Reads decimal digits into out, with max itself still accepted. On failure out keeps its old
// value, so the default in Options survives.
std::string wholeNumber(const std::string& name, const std::string& text, uint64_t& out, uint64_t max) {
    // strtoull sets errno on overflow but does not clear it on success, so a value left by an
    // earlier call would reject a good number.
    errno = 0;
    char* end = nullptr;
    // Both cases must be caught before strtoull: it reads "-1" as 18446744073709551615, which the
    // limit of --seed would let through, and it turns an empty text into 0 with nothing left over.
    if (text.empty() || text[0] == '-') return name + ": expected a whole number, got '" + text + "'";
    unsigned long long v = std::strtoull(text.c_str(), &end, 10);
    // "12x" leaves end on the x, a number beyond 64 bits sets errno, and the rest is held to max.
    if (errno || *end || v > max) return name + ": expected a whole number, got '" + text + "'";
    out = v;
    return {};
}

// Accepts lengths above 0 up to and including 1. Zero is refused because a dt of 0 in Options
// stands for real time.
std::string positiveSeconds(const std::string& name, const std::string& text, float& out) {
    errno = 0;
    char* end = nullptr;
    float v = std::strtof(text.c_str(), &end);
    // strtof also reads "nan" and "inf" as complete numbers. NaN needs the isfinite test, since
    // both v <= 0 and v > 1 are false for it.
    if (text.empty() || errno || *end || !std::isfinite(v) || v <= 0 || v > 1)
        return name + ": expected a frame length in seconds (greater than 0, at most 1), got '" + text + "'";
    out = v;
    return {};
}

// Leans on wholeNumber for the upper limit, which also keeps the cast to int from overflowing, and
// replaces its message with one that names the range. "20000" fails inside wholeNumber; "15"
// parses and then fails the lower limit.
std::string size(const std::string& name, const std::string& text, int& out) {
    uint64_t v = 0;
    std::string e = wholeNumber(name, text, v, 16384);
    if (!e.empty() || v < 16)
        return name + ": expected a size in pixels from 16 to 16384, got '" + text + "'";
    out = int(v);
    return {};
}

// The list is built on the first call and lives until the program ends, so parseOptions may keep a
// pointer to a row. A new row is at once parsed and shown in the help, at its place in the list.
const std::vector<OptionSpec>& specs() {
    static const std::vector<OptionSpec> list = {
        {"--help", nullptr, "print this text and exit",
         [](Options& o, const std::string&) {
             o.help = true;
             return std::string();
         }},
        {"--scene", "PATH",
         "play this scene file (relative to the assets folder, or a file path) instead of the boot scene",
         [](Options& o, const std::string& v) {
             o.scene = v;
             return std::string();
         }},
        {"--assets", "DIR",
         "use this assets folder; repeat it to stack folders, searched in the order given (a game's own "
         "folder first, then the stock assets)",
         [](Options& o, const std::string& v) {
             // Both returns spell out std::string because the lambda's return type is deduced and
             // must be the same in each.
             if (v.empty()) return std::string("--assets: expected a folder, got an empty name");
             // Repeats add up here, keeping the order given; for the other options with a value a
             // repeat overwrites the earlier one.
             o.assets.push_back(v);
             return std::string();
         }},
        {"--headless", nullptr, "run without a window, sound card or network",
         [](Options& o, const std::string&) {
             o.headless = true;
             return std::string();
         }},
        {"--frames", "N", "stop after N frames",
         [](Options& o, const std::string& v) { return wholeNumber("--frames", v, o.frames, 1ull << 40); }},
        {"--dt", "S", "advance every frame by S seconds instead of real time",
         [](Options& o, const std::string& v) { return positiveSeconds("--dt", v, o.dt); }},
        {"--seed", "N", "seed of the looks' random stream (default 1); what a run does never depends on it",
         [](Options& o, const std::string& v) { return wholeNumber("--seed", v, o.seed, ~0ull); }},
        {"--log", "FILE", "write every log line to FILE as \"LEVEL: text\"",
         [](Options& o, const std::string& v) {
             o.logFile = v;
             return std::string();
         }},
        {"--settings", "FILE", "keep the stored progress in FILE instead of the user's data folder",
         [](Options& o, const std::string& v) {
             o.settingsFile = v;
             return std::string();
         }},
        {"--input", "FILE", "play the input script FILE instead of reading devices",
         [](Options& o, const std::string& v) {
             o.inputScript = v;
             return std::string();
         }},
        {"--record", "FILE", "record the session's input into FILE (an input script)",
         [](Options& o, const std::string& v) {
             o.recordFile = v;
             return std::string();
         }},
        {"--analytics", "FILE", "append analytics events to FILE",
         [](Options& o, const std::string& v) {
             o.analyticsFile = v;
             return std::string();
         }},
        {"--offline", nullptr, "behave as if no network were reachable",
         [](Options& o, const std::string&) {
             o.offline = true;
             return std::string();
         }},
        {"--autoplay", nullptr, "let the bot play",
         [](Options& o, const std::string&) {
             o.autoplay = true;
             return std::string();
         }},
        {"--screenshot", "FILE", "write a PNG of the last frame (with --frames N: frame N) to FILE",
         [](Options& o, const std::string& v) {
             o.screenshot = v;
             return std::string();
         }},
        {"--width", "PX", "window width (default 540)",
         [](Options& o, const std::string& v) { return size("--width", v, o.width); }},
        {"--height", "PX", "window height (default 960)",
         [](Options& o, const std::string& v) { return size("--height", v, o.height); }},
        {"--gles", nullptr, "render through OpenGL ES 3 instead of desktop GL 3.3",
         [](Options& o, const std::string&) {
             o.gles = true;
             return std::string();
         }},
        {"--inspect", nullptr, "open the inspector over the game (F1 opens and closes it in any window)",
         [](Options& o, const std::string&) {
             o.inspect = true;
             return std::string();
         }},
        {"--edit", "SCENE",
         "open SCENE in the inspector's edit mode: its objects made and drawn, the game standing still until "
         "Play",
         [](Options& o, const std::string& v) {
             // Shares the scene field with --scene, which is why parseOptions refuses the two
             // together.
             o.edit = true;
             o.scene = v;
             return std::string();
         }},
        {"--watch", nullptr,
         "reload a scene, template, material, clip, sound recipe or shader when its file changes",
         [](Options& o, const std::string&) {
             o.watch = true;
             return std::string();
         }},
        {"--select", "PATH",
         "with the inspector: select the object at PATH (names from a root, \"/\"-separated)",
         [](Options& o, const std::string& v) {
             o.select = v;
             return std::string();
         }},
    };
    return list;
}

} // namespace

std::string helpText() {
    std::string out = "usage: peelrun [options]\n"
                      "       peelrun [--assets DIR]... [--log FILE] check PATH...\n"
                      "       peelrun types [--json]\n\n"
                      "Plays Peelrun: press and hold to peel the ground, release to launch the spiral.\n"
                      "'check' validates scene and template files (and every such file below a folder):\n"
                      "exit 0 when all are valid, otherwise one line per error and exit 1.\n"
                      "'types' lists every type scene files can name, with its fields, events, properties\n"
                      "and operations (docs/components.md is this listing); --json for tools.\n\noptions:\n";
    for (auto& s : specs()) {
        std::string left = std::string("  ") + s.name + (s.argument ? std::string(" ") + s.argument : "");
        // Help texts start at column 22. "  --frames N" has 12 characters and gets 10 spaces; a
        // left part of 22 or more would get two spaces instead, so the columns never touch.
        if (left.size() < 22)
            left.resize(22, ' ');
        else
            left += "  ";
        out += left + s.help + "\n";
    }
    return out;
}

// Expects the arguments without the program's name. Options read before an error stay in the
// result, so look at error before using them.
ParseResult parseOptions(const std::vector<std::string>& args) {
    ParseResult r;
    // Recognised only as the first word. After another option it reaches the table lookup and is
    // reported as unknown.
    if (!args.empty() && args[0] == "types") {
        r.options.types = true;
        for (size_t k = 1; k < args.size(); ++k) {
            if (args[k] == "--json")
                r.options.typesJson = true;
            else
                r.error = "types: unknown option '" + args[k] + "' (types takes only --json)";
        }
        return r;
    }
    // Table names of the options applied so far. Options alone cannot tell a default from the same
    // value given by hand, such as --width 540.
    std::vector<std::string> given;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        // Seen only where an option could start: in "--scene check" the word has already been
        // consumed as the value.
        if (a == "check") {
            // `peelrun [--assets DIR] [--log FILE] check PATH...`: the files are checked
            // against that assets folder, so a moved or packaged build checks its own.
            r.options.check = true;
            // Takes all the remaining words at once. For "--log f check a b", i is 2 and the paths
            // start at index 3: a and b.
            r.options.checkPaths.assign(args.begin() + long(i) + 1, args.end());
            for (const std::string& g : given)
                if (g != "--assets" && g != "--log") {
                    r.error =
                        "check: " + g + " does not apply to check (only --assets and --log come before it)";
                    return r;
                }
            // An option given after `check` would be read as a file and reported missing.
            for (const std::string& path : r.options.checkPaths)
                if (path.rfind("--", 0) == 0) {
                    r.error = "check: " + path + " is an option: give it before check (peelrun " + path +
                              " ... check PATH...)";
                    return r;
                }
            if (r.options.checkPaths.empty()) r.error = "check: name at least one file or folder";
            return r;
        }
        std::string name = a, inlineValue;
        // Keeps "--log=", an empty value that was given, apart from "--log", which takes the next
        // argument.
        bool hasInline = false;
        // Splits at the first equals sign only, so "--scene=a=b" gives the value "a=b".
        if (auto eq = a.find('='); a.rfind("--", 0) == 0 && eq != std::string::npos) {
            name = a.substr(0, eq);
            inlineValue = a.substr(eq + 1);
            hasInline = true;
        }
        // Names must match in full; an abbreviation or a stray word leaves this null.
        const OptionSpec* option = nullptr;
        for (auto& s : specs())
            if (name == s.name) option = &s;
        if (!option) {
            r.error = "unknown option '" + a + "' (see --help)";
            return r;
        }
        std::string value;
        if (option->argument) {
            if (hasInline) {
                value = inlineValue;
            } else if (i + 1 < args.size()) {
                // Moving i along keeps the loop from reading the value as an option of its own.
                value = args[++i];
            } else {
                r.error = name + ": expected " + option->argument;
                return r;
            }
        } else if (hasInline) {
            r.error = name + " takes no value";
            return r;
        }
        if (std::string e = option->apply(r.options, value); !e.empty()) {
            r.error = e;
            return r;
        }
        // Stores the row's name rather than the argument, so "--log=f" and "--log f" look alike to
        // the later comparisons.
        given.push_back(option->name);
    }
    // These checks do not return, so when several apply the last message stands: --headless with
    // both --inspect and --edit reports --edit.
    if (r.options.headless && r.options.inspect)
        r.error = "--inspect: the inspector needs a window, not --headless";
    if (r.options.headless && r.options.edit)
        r.error = "--edit: edit mode is the inspector's and needs a window, not --headless";
    // The elements are std::string, so find compares the text and not the pointers.
    auto named = [&](const char* option) {
        return std::find(given.begin(), given.end(), option) != given.end();
    };
    if (named("--edit") && named("--scene")) r.error = "--edit: it names the scene itself; leave out --scene";
    return r;
}

} // namespace peel::app
