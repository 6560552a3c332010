/*
 * Turns input scripts, JSON timelines of device events, into lists of InputScript entries, and
 * writes such lists back as JSON text. For reading, a ScriptReader hooks into the JsonReader
 * before the parse; each item of "events" then goes through readEntry, and finish() reads the
 * other top-level members, checks the order of touches and hands over a script only when no error
 * was reported. For writing, eventJson gives the members of one event, and inputScriptToJson adds
 * the timing and the press or tap form around them. Both directions share the same event words and
 * axis names, so a change to one side needs the same change on the other.
 */
#include "engine/input/input_script.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <set>

#include "engine/scene/json_reader.h"

namespace peel {
namespace {

using OrderedJson = nlohmann::ordered_json;

constexpr size_t MaxErrors = 20;

// In the order of GamepadAxis: readEntry stores the index of the matched name as the event's code,
// and eventJson looks the name up by that code. "RightX", at index 2, is GamepadAxis::RightX.
const char* gamepadAxisNames[] = {"LeftX", "LeftY", "RightX", "RightY", "LeftTrigger", "RightTrigger"};

// The position of a word here is its case number in readEntry's switch, so a new type goes at the
// end or the cases must be renumbered. The words are also the ones eventJson writes.
const std::vector<std::string> eventTypes = {"key",           "mouseButton", "mouseMove", "scroll", "touch",
                                             "gamepadButton", "gamepadAxis", "gamepad",   "screen"};

// What the timeline check needs of an event that had other problems: a touch
// whose frame, finger and phase were read still takes its place in the order.
struct ReadEvent {
    // Empty when the event can be used neither for the script nor for the touch order check.
    std::optional<InputScript::Entry> entry;
    bool complete = false;
};

// Reads one event, going on after most errors so that a single pass reports as many problems as it
// can. It stops early only when the event is no object or its type is missing or unknown, since
// the type decides which other members are allowed.
ReadEvent readEntry(JsonReader& r, const JsonAt& at) {
    ReadEvent out;
    if (!r.isObject(at, "an event object")) return out;
    // Compared with the count at the end to tell whether this event added errors of its own,
    // whatever earlier events reported.
    size_t before = r.errorCount();
    InputScript::Entry entry;
    JsonAt frame = r.member(at, "frame"), time = r.member(at, "time");
    // True when both are given and when neither is. The entry then keeps no timing, and the rest
    // of the event is still read.
    if (bool(frame) == bool(time)) {
        r.error(at, "an event needs exactly one of \"frame\" (a frame number from 1) or \"time\" (seconds)");
    } else if (frame) {
        if (auto f = r.getInteger(frame, 1, std::numeric_limits<int64_t>::max())) entry.frame = uint64_t(*f);
    } else if (auto t = r.getNumber(time, NumberRange::atLeast(0))) {
        entry.time = *t;
    }
    JsonAt typeAt = r.member(at, "type");
    if (!r.require(typeAt, "an event type (" + listChoices(eventTypes) + ")")) return out;
    auto type = r.getChoice(typeAt, eventTypes);
    if (!type) return out;
    InputEvent& e = entry.event;
    bool sequenceKnown = true; // the touch order check can use this event
    // Sets the length of a press or tap: 1 frame when the member is left out, otherwise 1 to 2^30.
    // A bad length leaves the moment of the lift unknown, so the touch must stay out of the order
    // check, where it could cause misleading follow-up errors.
    auto releaseFrames = [&](const char* member) {
        entry.releaseAfterFrames = 1;
        if (JsonAt n = r.member(at, member)) {
            if (auto v = r.getInt(n, NumberRange::between(1, 1 << 30)))
                entry.releaseAfterFrames = *v;
            else
                sequenceKnown = false;
        }
    };
    // "down", "up", or "press" (down, and up again `frames` frames later).
    auto readAction = [&] {
        JsonAt action = r.member(at, "action");
        if (!r.require(action, "\"down\", \"up\" or \"press\"")) return;
        auto a = r.getChoice(action, {"down", "up", "press"});
        if (!a) return;
        // Index 1 is "up"; "down" (0) and "press" (2) both start with the button going down.
        e.down = *a != 1;
        // The list of allowed members lets "frames" through for every action, so its use with
        // "down" or "up" has to be rejected here.
        if (*a == 2)
            releaseFrames("frames");
        else if (JsonAt frames = r.member(at, "frames"))
            r.error(frames, "only a \"press\" takes \"frames\"");
    };
    auto pad = [&] {
        // Without a readable number the event keeps its default, pad 0.
        if (auto p = r.getInt(r.member(at, "pad"), NumberRange::between(0, GamepadCount - 1))) e.pad = *p;
    };
    // Adds the three members that every event type may have to those of this type, and reports
    // anything else in the event.
    auto keys = [&](std::vector<std::string> members) {
        members.insert(members.begin(), {"frame", "time", "type"});
        r.onlyKeys(at, members, "a " + eventTypes[*type] + " event", false);
    };
    auto position = [&](const char* what) {
        JsonAt p = r.member(at, "position");
        if (!r.require(p, what)) return false;
        if (auto v = r.getVec2(p)) {
            e.position = *v;
            e.hasPosition = true;
            return true;
        }
        return false;
    };

    switch (*type) {
    case 0: { // key
        keys({"key", "action", "frames"});
        e.type = InputEvent::Type::Key;
        JsonAt k = r.member(at, "key");
        if (r.require(k, "a key name such as \"Space\" or a key code number")) {
            std::optional<KeyCode> code;
            if (k->is_string())
                code = parseKeyCode(k->get<std::string>());
            else if (k->is_number_integer())
                code = KeyCode(k->get<int>());
            // Accepts only codes above 0 and below Mouse0 that have a name. A number is held to
            // the same rule as a name, so a mouse button cannot slip in as a key code.
            if (!code || int(*code) <= 0 || int(*code) >= int(KeyCode::Mouse0) || keyCodeName(*code).empty())
                r.error(k, "not a keyboard key: " + k->dump() +
                               " (mouse buttons and gamepad buttons have event types of their own)");
            else
                e.code = int(*code);
        }
        readAction();
        break;
    }
    case 1: { // mouseButton
        keys({"button", "action", "frames"});
        e.type = InputEvent::Type::MouseButton;
        JsonAt b = r.member(at, "button");
        if (r.require(b, "a mouse button (0 left, 1 right, 2 middle, up to 6)"))
            if (auto v = r.getInt(b, NumberRange::between(0, MouseButtonCount - 1))) e.code = *v;
        readAction();
        break;
    }
    case 2: { // mouseMove
        keys({"position", "delta"});
        e.type = InputEvent::Type::MouseMove;
        JsonAt p = r.member(at, "position"), d = r.member(at, "delta");
        if (!p && !d)
            r.error(
                at,
                "a mouseMove needs \"position\" [x, y] (pixels from the bottom-left) or \"delta\" [dx, dy]");
        // The comma keeps both assignments under the if: the flag is set only together with a
        // value that was read. An event may carry a position and a delta at once.
        if (auto v = r.getVec2(p)) e.position = *v, e.hasPosition = true;
        if (auto v = r.getVec2(d)) e.delta = *v, e.hasDelta = true;
        break;
    }
    case 3: { // scroll
        keys({"delta"});
        e.type = InputEvent::Type::MouseWheel;
        JsonAt d = r.member(at, "delta");
        if (r.require(d, "a number of wheel notches"))
            if (auto v = r.getFloat(d)) e.delta = {0, *v};
        break;
    }
    case 4: { // touch
        keys({"finger", "phase", "position", "frames"});
        e.type = InputEvent::Type::Touch;
        JsonAt f = r.member(at, "finger");
        std::optional<int> finger;
        if (r.require(f, "a finger id from 0")) finger = r.getInt(f, NumberRange::between(0, 1000));
        if (finger) e.code = *finger;
        position("a position [x, y] (pixels from the bottom-left)");
        JsonAt phaseAt = r.member(at, "phase");
        std::optional<size_t> phase;
        if (r.require(phaseAt, "\"began\", \"moved\", \"ended\", \"canceled\" or \"tap\""))
            phase = r.getChoice(phaseAt, {"began", "moved", "ended", "canceled", "tap"});
        if (phase) {
            // Follows the order of the choices above. The fifth, "tap", is a Began whose lift
            // comes from releaseAfterFrames.
            const TouchPhase phases[] = {TouchPhase::Began, TouchPhase::Moved, TouchPhase::Ended,
                                         TouchPhase::Canceled, TouchPhase::Began};
            e.phase = phases[*phase];
            if (*phase == 4)
                releaseFrames("frames");
            else if (JsonAt frames = r.member(at, "frames"))
                r.error(frames, "only a \"tap\" takes \"frames\"");
        }
        // The position is left out on purpose: a touch with a bad position still lands or lifts,
        // and dropping it would make later events of the same finger look wrong.
        sequenceKnown = sequenceKnown && finger && phase;
        break;
    }
    case 5: { // gamepadButton
        keys({"pad", "button", "action", "frames"});
        e.type = InputEvent::Type::GamepadButton;
        pad();
        JsonAt b = r.member(at, "button");
        if (r.require(b, "a gamepad button from 0 to 19"))
            if (auto v = r.getInt(b, NumberRange::between(0, GamepadButtonCount - 1))) e.code = *v;
        readAction();
        break;
    }
    case 6: { // gamepadAxis
        keys({"pad", "axis", "value"});
        e.type = InputEvent::Type::GamepadAxis;
        pad();
        std::vector<std::string> axes(std::begin(gamepadAxisNames), std::end(gamepadAxisNames));
        JsonAt axis = r.member(at, "axis");
        if (r.require(axis, listChoices(axes)))
            if (auto a = r.getChoice(axis, axes)) e.code = int(*a);
        JsonAt value = r.member(at, "value");
        if (r.require(value, "a number from -1 to 1"))
            if (auto v = r.getFloat(value, NumberRange::between(-1, 1))) e.value = *v;
        break;
    }
    case 7: { // gamepad
        keys({"pad", "connected"});
        e.type = InputEvent::Type::GamepadConnected;
        pad();
        JsonAt c = r.member(at, "connected");
        if (r.require(c, "true or false"))
            if (auto v = r.getBool(c)) e.down = *v;
        break;
    }
    case 8: { // screen
        keys({"size"});
        e.type = InputEvent::Type::ScreenSize;
        JsonAt size = r.member(at, "size");
        // The size travels in the event's position member, x as width and y as height.
        if (r.require(size, "a size [width, height] in pixels"))
            if (auto v = r.getVec2(size)) {
                if (v->x < 1 || v->y < 1)
                    r.error(size, "width and height must be at least 1");
                else
                    e.position = *v, e.hasPosition = true;
            }
        break;
    }
    }
    out.complete = r.errorCount() == before;
    bool timed = entry.frame || entry.time;
    // A faulty touch is kept only with a known finger, phase, length and timing. Events of other
    // types have no part in the order check, so an error drops them.
    if (out.complete || (e.type == InputEvent::Type::Touch && sequenceKnown && timed)) out.entry = entry;
    return out;
}

// Frame-keyed scripts can be checked for sequences a device cannot produce.
// Only touches have an order to keep: the check looks at them alone, and
// names an event by its place in the file when it reports one.
void checkSequences(JsonReader& r, const JsonAt& events, const std::vector<InputScript::Entry>& entries) {
    struct Timed {
        uint64_t frame;
        size_t order; // twice the file position, plus 1 for a tap's end
        size_t entry;
    };
    std::vector<Timed> timeline;
    for (size_t i = 0; i < entries.size(); ++i) {
        const auto& en = entries[i];
        // Entries keyed by time are skipped, as they have no frame to be sorted by. A frame-keyed
        // "moved" therefore needs its "began" keyed by frame too.
        if (!en.frame || en.event.type != InputEvent::Type::Touch) continue;
        timeline.push_back({*en.frame, 2 * en.order, i});
        // A tap takes two places. The fourth event of the file (order 3) as a tap at frame 10 with
        // 2 frames gives a landing at frame 10 with order 6 and a lift at frame 12 with order 7.
        if (en.releaseAfterFrames > 0)
            timeline.push_back({*en.frame + en.releaseAfterFrames, 2 * en.order + 1, i});
    }
    std::sort(timeline.begin(), timeline.end(), [](const Timed& a, const Timed& b) {
        // Within a frame the file order decides. If event 0 is a tap that ends at frame 7 (order
        // 1) and event 1 lands the same finger at frame 7 (order 2), the lift comes first and the
        // landing is accepted.
        return a.frame != b.frame ? a.frame < b.frame : a.order < b.order;
    });
    // The fingers on the screen at the current point of the walk through the sorted timeline.
    std::set<int> fingers;
    for (const Timed& t : timeline) {
        const InputScript::Entry& en = entries[t.entry];
        TouchPhase phase = t.order % 2 ? TouchPhase::Ended : en.event.phase;
        int finger = en.event.code;
        bool down = fingers.count(finger) > 0;
        std::string f = "finger " + std::to_string(finger);
        // Uses the place in the file, not the index in entries: the two differ once an event could
        // not be read and was left out of the list.
        std::string where = jsonAt(events.pointer, en.order);
        if (phase == TouchPhase::Began) {
            if (down)
                r.error(where,
                        f + " lands again at frame " + std::to_string(t.frame) + " without lifting first");
            // Also done after a double landing, which leaves the finger down once, so that one
            // later lift still matches.
            fingers.insert(finger);
        } else if (!down) {
            r.error(where, f + " is not on the screen at frame " + std::to_string(t.frame) +
                               " (it needs a \"began\" first)");
        } else if (phase == TouchPhase::Ended || phase == TouchPhase::Canceled) {
            fingers.erase(finger);
        }
    }
}

// The events are read one at a time while the file is parsed, straight into
// the script's list, so that a long script never stands in memory as a whole
// document as well. Every problem is listed: the touch order is checked on
// every event that could be read, even while others have errors (one with a
// problem makes the whole script fail, so it may stay in the list).
class ScriptReader {
public:
    // Registers the item handler, so the object must be built before the parse starts. The handler
    // captures this, so the object must also stay in place until the parse is over.
    explicit ScriptReader(JsonReader& r) : r_(r) {
        r_.streamItems("/events", [this](const JsonAt& at) {
            size_t order = count_++;
            ReadEvent one = readEntry(r_, at);
            if (!one.entry) return;
            one.entry->order = order;
            read_.push_back(std::move(*one.entry));
        });
    }
    // `made`: whether the parse made a document.
    InputScriptResult finish(bool made) {
        // Without a document there are no top-level members to check, so only the errors go back.
        if (!made) return InputScriptResult{std::nullopt, r_.takeErrors()};
        InputScriptResult result;
        InputScript script;
        JsonAt top = r_.top();
        if (r_.isObject(top, "an object {\"events\": [...]}")) {
            r_.onlyKeys(top, {"version", "screen", "frameLength", "events"}, "an input script", false);
            // The version may be left out; one that is given must equal 1.
            if (JsonAt v = r_.member(top, "version"); v && *v != 1)
                r_.error(v, "only version 1 is known, got " + v->dump());
            if (auto s = r_.getVec2(r_.member(top, "screen"))) {
                if (s->x < 1 || s->y < 1)
                    r_.error(r_.member(top, "screen"), "width and height must be at least 1");
                else
                    script.screen = *s;
            }
            if (auto f = r_.getFloat(r_.member(top, "frameLength"), NumberRange::above(0)))
                script.frameLength = *f;
            JsonAt events = r_.member(top, "events");
            if (r_.require(events, "an array of events") && r_.isArray(events, "an array of events")) {
                // Must come before the move below, which takes the entries out of read_.
                checkSequences(r_, events, read_);
                script.entries = std::move(read_);
            }
        }
        if (r_.ok()) result.script = std::move(script);
        result.errors = r_.takeErrors();
        return result;
    }

private:
    JsonReader& r_;
    // In file order, but with gaps closed: the place in the file is in each entry's order.
    std::vector<InputScript::Entry> read_;
    size_t count_ = 0; // events met, read or not
};

} // namespace

// The last frame in which the script does something, counting the release of a press or tap: a
// press at frame 10 with 3 frames gives 13. Entries keyed by time do not count, so a script made
// only of those gives 0.
uint64_t InputScript::lastFrame() const {
    uint64_t last = 0;
    for (const Entry& e : entries)
        if (e.frame) last = std::max(last, *e.frame + uint64_t(e.releaseAfterFrames));
    return last;
}

// The reader is set up first, because the parse itself calls readEntry for the events as it meets
// them; finish() then works on what is left. The label takes the place that the path has in
// loadInputScript.
InputScriptResult parseInputScript(const std::string& text, const std::string& fileLabel) {
    JsonReader r(fileLabel, MaxErrors);
    ScriptReader script(r);
    return script.finish(r.parse(text));
}

InputScriptResult loadInputScript(const std::string& path) {
    JsonReader r(path, MaxErrors);
    ScriptReader script(r);
    return script.finish(r.readFile(path));
}

// Builds the members of an event without its timing and without "press" or "tap", which belong to
// the entry and not to the event. The ordered JSON type keeps the members in the order they are
// set here.
static OrderedJson eventJson(const InputEvent& e) {
    OrderedJson j;
    auto action = [&] { return e.down ? "down" : "up"; };
    // Widening a float to double is exact, so no precision is lost before the text is made. It can
    // look long: 0.1f is written as 0.10000000149011612.
    auto num = [](float v) { return double(v); };
    switch (e.type) {
    case InputEvent::Type::Key: {
        std::string name = keyCodeName(KeyCode(e.code));
        j["type"] = "key";
        if (name.empty())
            j["key"] = e.code;
        else
            j["key"] = name;
        j["action"] = action();
        break;
    }
    case InputEvent::Type::MouseButton:
        j["type"] = "mouseButton";
        j["button"] = e.code;
        j["action"] = action();
        break;
    case InputEvent::Type::MouseMove:
        j["type"] = "mouseMove";
        // A braced pair of numbers becomes a JSON array, the [x, y] form that readEntry takes.
        // Only the parts flagged as present are written, since a position of 0, 0 is a valid one.
        if (e.hasPosition) j["position"] = {num(e.position.x), num(e.position.y)};
        if (e.hasDelta) j["delta"] = {num(e.delta.x), num(e.delta.y)};
        break;
    case InputEvent::Type::MouseWheel:
        j["type"] = "scroll";
        j["delta"] = num(e.delta.y);
        break;
    case InputEvent::Type::Touch:
        j["type"] = "touch";
        j["finger"] = e.code;
        j["phase"] = touchPhaseName(e.phase);
        j["position"] = {num(e.position.x), num(e.position.y)};
        break;
    case InputEvent::Type::GamepadButton:
        j["type"] = "gamepadButton";
        j["pad"] = e.pad;
        j["button"] = e.code;
        j["action"] = action();
        break;
    case InputEvent::Type::GamepadAxis:
        j["type"] = "gamepadAxis";
        j["pad"] = e.pad;
        // The range check keeps the lookup inside the name table; a code outside it is written as
        // "LeftX".
        j["axis"] = (e.code >= 0 && e.code < int(GamepadAxis::Count)) ? gamepadAxisNames[e.code] : "LeftX";
        j["value"] = num(e.value);
        break;
    case InputEvent::Type::GamepadConnected:
        j["type"] = "gamepad";
        j["pad"] = e.pad;
        j["connected"] = e.down;
        break;
    case InputEvent::Type::ScreenSize:
        j["type"] = "screen";
        j["size"] = {num(e.position.x), num(e.position.y)};
        break;
    }
    return j;
}

// Gives the event as a single line of JSON, without the frame or time at which it happens.
std::string describeInputEvent(const InputEvent& e) {
    return eventJson(e).dump();
}

std::string inputScriptToJson(const InputScript& script) {
    // One event per line keeps long recordings readable and diffable.
    std::string out = "{\n  \"version\": 1";
    if (script.screen)
        out += ",\n  \"screen\": " + OrderedJson({double(script.screen->x), double(script.screen->y)}).dump();
    if (script.frameLength) out += ",\n  \"frameLength\": " + OrderedJson(double(*script.frameLength)).dump();
    out += ",\n  \"events\": [";
    bool first = true;
    for (const auto& entry : script.entries) {
        // The timing is set first so that each line starts with it; the members of the event are
        // copied in behind.
        OrderedJson j;
        if (entry.frame)
            j["frame"] = *entry.frame;
        else
            j["time"] = entry.time.value_or(0);
        OrderedJson body = eventJson(entry.event);
        for (auto it = body.begin(); it != body.end(); ++it)
            j[it.key()] = it.value();
        // Overwrites the "down" or "began" that eventJson wrote, and the member keeps its place in
        // the line. A Space press at frame 10 lasting 3 frames becomes
        // {"frame":10,"type":"key","key":"Space","action":"press","frames":3}.
        if (entry.releaseAfterFrames > 0) {
            if (entry.event.type == InputEvent::Type::Touch)
                j["phase"] = "tap";
            else
                j["action"] = "press";
            j["frames"] = entry.releaseAfterFrames;
        }
        out += first ? "\n    " : ",\n    ";
        out += j.dump();
        first = false;
    }
    // Without entries the bracket closes on the same line, giving "events": [].
    out += first ? "]\n}\n" : "\n  ]\n}\n";
    return out;
}

} // namespace peel
