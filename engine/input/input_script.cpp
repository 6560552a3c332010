#include "engine/input/input_script.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>

namespace peel {
namespace {

using Json = nlohmann::json;
using OrderedJson = nlohmann::ordered_json;

constexpr size_t MaxErrors = 20;

const char* gamepadAxisNames[] = {"LeftX", "LeftY", "RightX", "RightY", "LeftTrigger", "RightTrigger"};

class Reader {
public:
    Reader(std::string file, std::vector<std::string>& errors) : file_(std::move(file)), errors_(errors) {}

    void error(const std::string& where, const std::string& what) {
        if (errors_.size() < MaxErrors)
            errors_.push_back(file_ + ": " + (where.empty() ? "/" : where) + ": " + what);
    }

    std::optional<Vec2> vec2(const Json& v, const std::string& where) {
        if (!v.is_array() || v.size() != 2 || !v[0].is_number() || !v[1].is_number()) {
            error(where, "expected an array of two numbers [x, y]");
            return std::nullopt;
        }
        float x = v[0].get<float>(), y = v[1].get<float>();
        if (!std::isfinite(x) || !std::isfinite(y)) {
            error(where, "expected finite numbers");
            return std::nullopt;
        }
        return Vec2(x, y);
    }

    // 64 bits wide everywhere: a long is 32 bits in the browser build.
    std::optional<int64_t> integer(const Json& v, const std::string& where, int64_t lo, int64_t hi) {
        if (!v.is_number_integer() &&
            !(v.is_number_float() && std::floor(v.get<double>()) == v.get<double>())) {
            error(where, "expected a whole number");
            return std::nullopt;
        }
        if (v.is_number_float() && std::fabs(v.get<double>()) > 1e15) {
            error(where, "expected a number from " + std::to_string(lo) + " to " + std::to_string(hi));
            return std::nullopt;
        }
        int64_t n = v.is_number_integer() ? v.get<int64_t>() : int64_t(v.get<double>());
        if (n < lo || n > hi) {
            error(where, "expected a number from " + std::to_string(lo) + " to " + std::to_string(hi) +
                             ", got " + std::to_string(n));
            return std::nullopt;
        }
        return n;
    }

    // "down", "up" or "press" -> 1, 0, 2.
    std::optional<int> action(const Json& obj, const std::string& where) {
        if (!obj.contains("action")) {
            error(where, "missing \"action\" (\"down\", \"up\" or \"press\")");
            return std::nullopt;
        }
        const Json& a = obj["action"];
        if (a == "down") return 1;
        if (a == "up") return 0;
        if (a == "press") return 2;
        error(where + "/action", "expected \"down\", \"up\" or \"press\", got " + a.dump());
        return std::nullopt;
    }

    bool members(const Json& obj, const std::string& where, std::initializer_list<const char*> allowed) {
        bool ok = true;
        for (auto it = obj.begin(); it != obj.end(); ++it) {
            bool known = false;
            for (const char* a : allowed)
                if (it.key() == a) known = true;
            if (!known) {
                std::string list;
                for (const char* a : allowed)
                    list += std::string(list.empty() ? "" : ", ") + "\"" + a + "\"";
                error(where + "/" + it.key(), "unknown member (this event takes " + list + ")");
                ok = false;
            }
        }
        return ok;
    }

private:
    std::string file_;
    std::vector<std::string>& errors_;
};

std::optional<InputScript::Entry> readEntry(Reader& r, const Json& obj, const std::string& where) {
    if (!obj.is_object()) {
        r.error(where, "expected an event object");
        return std::nullopt;
    }
    InputScript::Entry entry;
    bool ok = true;
    bool hasFrame = obj.contains("frame"), hasTime = obj.contains("time");
    if (hasFrame == hasTime) {
        r.error(where,
                "an event needs exactly one of \"frame\" (a frame number from 1) or \"time\" (seconds)");
        ok = false;
    } else if (hasFrame) {
        if (auto f = r.integer(obj["frame"], where + "/frame", 1, int64_t(1) << 40))
            entry.frame = uint64_t(*f);
        else
            ok = false;
    } else {
        const Json& t = obj["time"];
        if (!t.is_number() || t.get<double>() < 0 || !std::isfinite(t.get<double>())) {
            r.error(where + "/time", "expected seconds, a number of at least 0");
            ok = false;
        } else {
            entry.time = t.get<double>();
        }
    }
    if (!obj.contains("type") || !obj["type"].is_string()) {
        r.error(where + "/type",
                "missing \"type\" (key, mouseButton, mouseMove, scroll, touch, gamepadButton, "
                "gamepadAxis, gamepad, screen)");
        return std::nullopt;
    }
    std::string type = obj["type"].get<std::string>();
    InputEvent& e = entry.event;
    auto releaseFrames = [&](const char* member) {
        if (!obj.contains(member)) {
            entry.releaseAfterFrames = 1;
            return;
        }
        if (auto n = r.integer(obj[member], where + "/" + member, 1, 1 << 30))
            entry.releaseAfterFrames = *n;
        else
            ok = false;
    };

    // "down", "up", or "press" (down, and up again `frames` frames later).
    auto readAction = [&] {
        if (auto a = r.action(obj, where)) {
            e.down = *a != 0;
            if (*a == 2)
                releaseFrames("frames");
            else if (obj.contains("frames"))
                r.error(where + "/frames", "only a \"press\" takes \"frames\""), ok = false;
        } else {
            ok = false;
        }
    };

    if (type == "key") {
        ok &= r.members(obj, where, {"frame", "time", "type", "key", "action", "frames"});
        e.type = InputEvent::Type::Key;
        if (!obj.contains("key")) {
            r.error(where, "missing \"key\" (a key name such as \"Space\" or a key code number)");
            ok = false;
        } else {
            const Json& k = obj["key"];
            std::optional<KeyCode> code;
            if (k.is_string())
                code = parseKeyCode(k.get<std::string>());
            else if (k.is_number_integer())
                code = KeyCode(k.get<int>());
            if (!code || int(*code) <= 0 || int(*code) >= int(KeyCode::Mouse0) ||
                keyCodeName(*code).empty()) {
                r.error(where + "/key",
                        "not a keyboard key: " + k.dump() +
                            " (mouse buttons and gamepad buttons have event types of their own)");
                ok = false;
            } else {
                e.code = int(*code);
            }
        }
        readAction();
    } else if (type == "mouseButton") {
        ok &= r.members(obj, where, {"frame", "time", "type", "button", "action", "frames"});
        e.type = InputEvent::Type::MouseButton;
        if (!obj.contains("button")) {
            r.error(where, "missing \"button\" (0 left, 1 right, 2 middle, up to 6)");
            ok = false;
        } else if (auto b = r.integer(obj["button"], where + "/button", 0, MouseButtonCount - 1)) {
            e.code = *b;
        } else {
            ok = false;
        }
        readAction();
    } else if (type == "mouseMove") {
        ok &= r.members(obj, where, {"frame", "time", "type", "position", "delta"});
        e.type = InputEvent::Type::MouseMove;
        if (!obj.contains("position") && !obj.contains("delta")) {
            r.error(
                where,
                "a mouseMove needs \"position\" [x, y] (pixels from the bottom-left) or \"delta\" [dx, dy]");
            ok = false;
        }
        if (obj.contains("position")) {
            if (auto p = r.vec2(obj["position"], where + "/position"))
                e.position = *p, e.hasPosition = true;
            else
                ok = false;
        }
        if (obj.contains("delta")) {
            if (auto d = r.vec2(obj["delta"], where + "/delta"))
                e.delta = *d, e.hasDelta = true;
            else
                ok = false;
        }
    } else if (type == "scroll") {
        ok &= r.members(obj, where, {"frame", "time", "type", "delta"});
        e.type = InputEvent::Type::MouseWheel;
        if (!obj.contains("delta") || !obj["delta"].is_number() ||
            !std::isfinite(obj["delta"].get<float>())) {
            r.error(where + "/delta", "a scroll needs \"delta\": a number of notches");
            ok = false;
        } else {
            e.delta = {0, obj["delta"].get<float>()};
        }
    } else if (type == "touch") {
        ok &= r.members(obj, where, {"frame", "time", "type", "finger", "phase", "position", "frames"});
        e.type = InputEvent::Type::Touch;
        if (!obj.contains("finger")) {
            r.error(where, "missing \"finger\" (a finger id from 0)");
            ok = false;
        } else if (auto f = r.integer(obj["finger"], where + "/finger", 0, 1000)) {
            e.code = *f;
        } else {
            ok = false;
        }
        if (!obj.contains("position")) {
            r.error(where, "missing \"position\" [x, y] (pixels from the bottom-left)");
            ok = false;
        } else if (auto p = r.vec2(obj["position"], where + "/position")) {
            e.position = *p;
            e.hasPosition = true;
        } else {
            ok = false;
        }
        const Json phase = obj.value("phase", Json());
        if (phase == "began")
            e.phase = TouchPhase::Began;
        else if (phase == "moved")
            e.phase = TouchPhase::Moved;
        else if (phase == "ended")
            e.phase = TouchPhase::Ended;
        else if (phase == "canceled")
            e.phase = TouchPhase::Canceled;
        else if (phase == "tap") {
            e.phase = TouchPhase::Began;
            releaseFrames("frames");
        } else {
            r.error(where + "/phase",
                    "expected \"began\", \"moved\", \"ended\", \"canceled\" or \"tap\", got " +
                        (phase.is_null() ? std::string("nothing") : phase.dump()));
            ok = false;
        }
        if (phase != "tap" && obj.contains("frames"))
            r.error(where + "/frames", "only a \"tap\" takes \"frames\""), ok = false;
    } else if (type == "gamepadButton") {
        ok &= r.members(obj, where, {"frame", "time", "type", "pad", "button", "action", "frames"});
        e.type = InputEvent::Type::GamepadButton;
        if (obj.contains("pad")) {
            if (auto p = r.integer(obj["pad"], where + "/pad", 0, GamepadCount - 1))
                e.pad = *p;
            else
                ok = false;
        }
        if (!obj.contains("button")) {
            r.error(where, "missing \"button\" (0 to 19)");
            ok = false;
        } else if (auto b = r.integer(obj["button"], where + "/button", 0, GamepadButtonCount - 1)) {
            e.code = *b;
        } else {
            ok = false;
        }
        readAction();
    } else if (type == "gamepadAxis") {
        ok &= r.members(obj, where, {"frame", "time", "type", "pad", "axis", "value"});
        e.type = InputEvent::Type::GamepadAxis;
        if (obj.contains("pad")) {
            if (auto p = r.integer(obj["pad"], where + "/pad", 0, GamepadCount - 1))
                e.pad = *p;
            else
                ok = false;
        }
        const Json axis = obj.value("axis", Json());
        int found = -1;
        for (int i = 0; i < int(GamepadAxis::Count); ++i)
            if (axis == gamepadAxisNames[i]) found = i;
        if (found < 0) {
            r.error(where + "/axis",
                    "expected \"LeftX\", \"LeftY\", \"RightX\", \"RightY\", \"LeftTrigger\" or "
                    "\"RightTrigger\", got " +
                        (axis.is_null() ? std::string("nothing") : axis.dump()));
            ok = false;
        }
        e.code = found;
        if (!obj.contains("value") || !obj["value"].is_number() ||
            std::fabs(obj["value"].get<double>()) > 1) {
            r.error(where + "/value", "expected a number from -1 to 1");
            ok = false;
        } else {
            e.value = obj["value"].get<float>();
        }
    } else if (type == "gamepad") {
        ok &= r.members(obj, where, {"frame", "time", "type", "pad", "connected"});
        e.type = InputEvent::Type::GamepadConnected;
        if (obj.contains("pad")) {
            if (auto p = r.integer(obj["pad"], where + "/pad", 0, GamepadCount - 1))
                e.pad = *p;
            else
                ok = false;
        }
        if (!obj.contains("connected") || !obj["connected"].is_boolean()) {
            r.error(where + "/connected", "expected true or false");
            ok = false;
        } else {
            e.down = obj["connected"].get<bool>();
        }
    } else if (type == "screen") {
        ok &= r.members(obj, where, {"frame", "time", "type", "size"});
        e.type = InputEvent::Type::ScreenSize;
        auto s = obj.contains("size") ? r.vec2(obj["size"], where + "/size") : std::nullopt;
        if (!obj.contains("size")) r.error(where, "missing \"size\" [width, height] in pixels");
        if (!s || s->x < 1 || s->y < 1) {
            if (s) r.error(where + "/size", "width and height must be at least 1");
            ok = false;
        } else {
            e.position = *s;
            e.hasPosition = true;
        }
    } else {
        r.error(where + "/type",
                "unknown event type \"" + type +
                    "\" (key, mouseButton, mouseMove, scroll, touch, gamepadButton, gamepadAxis, "
                    "gamepad, screen)");
        return std::nullopt;
    }
    if (!ok) return std::nullopt;
    return entry;
}

// Frame-keyed scripts can be checked for sequences a device cannot produce.
void checkSequences(Reader& r, const InputScript& script, const std::vector<std::string>& wheres) {
    struct Timed {
        uint64_t frame;
        size_t order;
        InputEvent e;
        std::string where;
    };
    std::vector<Timed> timeline;
    for (size_t i = 0; i < script.entries.size(); ++i) {
        const auto& en = script.entries[i];
        if (!en.frame) continue;
        timeline.push_back({*en.frame, 2 * en.order, en.event, wheres[i]});
        if (en.releaseAfterFrames > 0) {
            InputEvent up = en.event;
            up.down = false;
            if (up.type == InputEvent::Type::Touch) up.phase = TouchPhase::Ended;
            timeline.push_back({*en.frame + en.releaseAfterFrames, 2 * en.order + 1, up, wheres[i]});
        }
    }
    std::stable_sort(timeline.begin(), timeline.end(), [](const Timed& a, const Timed& b) {
        return a.frame != b.frame ? a.frame < b.frame : a.order < b.order;
    });
    std::set<int> fingers;
    for (const Timed& t : timeline) {
        if (t.e.type != InputEvent::Type::Touch) continue;
        bool down = fingers.count(t.e.code) > 0;
        std::string f = "finger " + std::to_string(t.e.code);
        if (t.e.phase == TouchPhase::Began) {
            if (down)
                r.error(t.where,
                        f + " lands again at frame " + std::to_string(t.frame) + " without lifting first");
            fingers.insert(t.e.code);
        } else if (!down) {
            r.error(t.where, f + " is not on the screen at frame " + std::to_string(t.frame) +
                                 " (it needs a \"began\" first)");
        } else if (t.e.phase == TouchPhase::Ended || t.e.phase == TouchPhase::Canceled) {
            fingers.erase(t.e.code);
        }
    }
}

} // namespace

uint64_t InputScript::lastFrame() const {
    uint64_t last = 0;
    for (const Entry& e : entries)
        if (e.frame) last = std::max(last, *e.frame + uint64_t(e.releaseAfterFrames));
    return last;
}

InputScriptResult parseInputScript(const std::string& text, const std::string& fileLabel) {
    InputScriptResult result;
    Reader r(fileLabel, result.errors);
    Json root;
    try {
        root = Json::parse(text);
    } catch (const Json::parse_error& e) {
        r.error("at byte " + std::to_string(e.byte), std::string("not valid JSON (") + e.what() + ")");
        return result;
    }
    if (!root.is_object()) {
        r.error("", "expected an object {\"events\": [...]}");
        return result;
    }
    InputScript script;
    r.members(root, "", {"version", "screen", "frameLength", "events"});
    if (root.contains("version")) {
        if (root["version"] != 1)
            r.error("/version", "only version 1 is known, got " + root["version"].dump());
    }
    if (root.contains("screen")) {
        if (auto s = r.vec2(root["screen"], "/screen")) {
            if (s->x < 1 || s->y < 1)
                r.error("/screen", "width and height must be at least 1");
            else
                script.screen = *s;
        }
    }
    if (root.contains("frameLength")) {
        const Json& f = root["frameLength"];
        if (!f.is_number() || f.get<double>() <= 0)
            r.error("/frameLength", "expected seconds, a number above 0");
        else
            script.frameLength = f.get<float>();
    }
    if (!root.contains("events") || !root["events"].is_array()) {
        r.error("/events", "expected an array of events");
        return result;
    }
    const Json& events = root["events"];
    std::vector<std::string> wheres;
    for (size_t i = 0; i < events.size(); ++i) {
        std::string where = "/events/" + std::to_string(i);
        if (auto entry = readEntry(r, events[i], where)) {
            entry->order = i;
            script.entries.push_back(*entry);
            wheres.push_back(where);
        }
    }
    if (result.errors.empty()) checkSequences(r, script, wheres);
    if (result.errors.empty()) result.script = std::move(script);
    return result;
}

InputScriptResult loadInputScript(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        InputScriptResult result;
        result.errors.push_back(path + ": /: cannot open the file");
        return result;
    }
    std::stringstream buffer;
    buffer << in.rdbuf();
    return parseInputScript(buffer.str(), path);
}

static OrderedJson eventJson(const InputEvent& e) {
    OrderedJson j;
    auto action = [&] { return e.down ? "down" : "up"; };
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
        OrderedJson j;
        if (entry.frame)
            j["frame"] = *entry.frame;
        else
            j["time"] = entry.time.value_or(0);
        OrderedJson body = eventJson(entry.event);
        for (auto it = body.begin(); it != body.end(); ++it)
            j[it.key()] = it.value();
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
    out += first ? "]\n}\n" : "\n  ]\n}\n";
    return out;
}

} // namespace peel
