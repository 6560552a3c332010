/*
 * Parses JSON text strictly into a document, turns single values into engine types and collects
 * readable errors that carry a file and a JSON pointer. StrictBuilder receives the parser's events
 * and keeps a stack of open containers, from which it can name the place of a problem at any
 * moment. The json... functions convert one value, and on failure return nothing and put the
 * reason in why. JsonReader ties both together: it parses first, then hands out JsonAt values that
 * pair a value with its pointer, and its getters report failures there. A missing value is no
 * error to a getter; require is what insists on one.
 */
#include "engine/scene/json_reader.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <limits>
#include <memory>
#include <unordered_set>

namespace peel {

namespace {

// Builds the document as nlohmann-json's SAX parser reads the text, so that
// too deep a nesting is refused before it is held in memory, and a key that
// appears twice is seen (the DOM parser silently keeps the last one).
class StrictBuilder {
public:
    // The depth of the streamed array is the number of slashes in its pointer: "/objects" has one,
    // for the root object that is open when the array starts. A slash within a key is written "~1"
    // and so does not count.
    StrictBuilder(Json& root, std::vector<JsonProblem>& problems, int maxDepth,
                  const JsonItemStream* stream = nullptr)
        : root_(root), problems_(problems), maxDepth_(maxDepth), stream_(stream),
          streamDepth_(stream ? size_t(std::count(stream->pointer.begin(), stream->pointer.end(), '/')) : 0) {
    }

    // Scalars all go through put(), containers through open() and close(). Returning true lets the
    // parser go on; false ends the parse.
    bool null() { return put(Json()); }
    bool boolean(bool v) { return put(Json(v)); }
    bool number_integer(Json::number_integer_t v) { return put(Json(v)); }
    bool number_unsigned(Json::number_unsigned_t v) { return put(Json(v)); }
    bool number_float(Json::number_float_t v, const std::string&) { return put(Json(v)); }
    bool string(std::string& v) { return put(Json(std::move(v))); }
    bool binary(Json::binary_t&) { return put(Json()); }

    bool start_object(std::size_t) { return open(false); }
    bool start_array(std::size_t) { return open(true); }
    bool end_object() { return close(); }
    bool end_array() { return close(); }

    // Keeps the first value of a repeated key and skips the later ones. The parse goes on, so one
    // run can find several problems, and it still succeeds: the duplicate shows only in the list
    // of problems.
    bool key(std::string& k) {
        if (skip_ > 0) return true;
        Frame& f = stack_.back();
        if (hasKey(f, k)) {
            // The key moves into the frame before the problem is written because pointer(true)
            // reads it from there.
            f.key = std::move(k);
            problems_.push_back(
                {pointer(true), "the key " + inQuotes(f.key) + " appears twice in this object"});
            skipNext_ = true;
            return true;
        }
        if (f.keys) f.keys->insert(k);
        f.key = std::move(k);
        return true;
    }

    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception& e) {
        std::string what = e.what();
        // "[json.exception.parse_error.101] parse error at line 1, column 14: ..."
        if (auto pos = what.find("] "); pos != std::string::npos) what = what.substr(pos + 2);
        // The pointer is empty because the parser tells the place by line and column in its own
        // message.
        problems_.push_back({"", "not valid JSON: " + what});
        return false;
    }

private:
    struct Frame {
        // Points into the parent container, which may move its items when it grows. That is sound
        // because a parent gets no new item until the child on top of it is closed.
        Json* container = nullptr;
        bool array = false;
        // Not always the size of the container: streamed items are dropped after use but still
        // counted, which keeps their indices right.
        size_t count = 0; // items or keys added
        std::string key;  // of the member about to be read (moved into it once it is)
        // Objects with many keys look duplicates up here instead of scanning.
        std::unique_ptr<std::unordered_set<std::string>> keys;
        bool streamed = false; // the array whose items are handed over
    };
    static constexpr size_t scanLimit = 32;

    // Up to 32 members a scan is enough. At the 33rd key the scan runs once more and the set is
    // built from the 32 names present; key() then adds the new one, and from the 34th on only the
    // set is asked.
    static bool hasKey(Frame& f, const std::string& k) {
        auto& members = f.container->get_ref<Json::object_t&>();
        if (f.keys) return f.keys->count(k) != 0;
        for (auto& [name, value] : members)
            if (name == k) return true;
        if (members.size() >= scanLimit) {
            f.keys = std::make_unique<std::unordered_set<std::string>>();
            for (auto& [name, value] : members)
                f.keys->insert(name);
        }
        return false;
    }

    // The pointer of the value being read (`next`) or of the open containers.
    std::string pointer(bool next) const {
        // A container that is already open was counted by slot(), so its index is count - 1; the
        // value about to be read is not counted yet, so its index is count. With a root object,
        // its array "a" at the second item and the key "b" just read there, the result is
        // "/a/1/b".
        std::string p;
        for (size_t i = 0; i < stack_.size(); ++i) {
            const Frame& f = stack_[i];
            bool last = i + 1 == stack_.size();
            if (f.array)
                p = jsonAt(p, last && next ? f.count : f.count - 1);
            else if (last && next)
                p = jsonAt(p, f.key);
            else
                p = jsonAt(p, f.container->get_ref<const Json::object_t&>().back().first);
        }
        return p;
    }

    // Where the next value goes.
    Json* slot() {
        // With nothing open, the value is the document itself.
        if (stack_.empty()) return &root_;
        Frame& f = stack_.back();
        ++f.count;
        if (f.array) {
            auto& items = f.container->get_ref<Json::array_t&>();
            items.emplace_back();
            return &items.back();
        }
        // Duplicates were refused in key(): append without ordered_map's own scan.
        auto& members = static_cast<Json::object_t::Container&>(f.container->get_ref<Json::object_t&>());
        // The key is moved out of the frame here, which is why pointer() takes the name of an open
        // member from the container and not from the frame.
        members.emplace_back(std::move(f.key), Json());
        return &members.back().second;
    }

    bool put(Json&& v) {
        if (skip_ > 0) return true;
        // A scalar under a duplicate key uses up the flag and is dropped; the member after it is
        // read normally.
        if (skipNext_) {
            skipNext_ = false;
            return true;
        }
        *slot() = std::move(v);
        handOver();
        return true;
    }

    // The item just finished, when it belongs to the streamed array: given
    // away, and dropped from the document.
    void handOver() {
        // Only the innermost open container matters: a value nested deeper inside an item leaves
        // the item unfinished, so nothing is given away yet.
        if (stack_.empty() || !stack_.back().streamed) return;
        Frame& f = stack_.back();
        auto& items = f.container->get_ref<Json::array_t&>();
        // The callback gets the item by reference just before it is removed, so whatever it wants
        // to keep must be copied or moved out. The streamed array itself ends up empty in the
        // document.
        stream_->each(items.back(), f.count - 1);
        items.pop_back();
    }

    bool open(bool array) {
        // Tested before the skipping below, so the value of a duplicate key is held to the same
        // depth. With a limit of 2, the third "[" of "[[[" gives 2 + 0 + 1 = 3 and stops the
        // parse.
        if (int(stack_.size()) + skip_ + 1 > maxDepth_) {
            problems_.push_back(
                {pointer(true), "nested deeper than " + std::to_string(maxDepth_) + " levels"});
            return false;
        }
        // The first container under a duplicate key raises skip_ to 1, and each one inside it adds
        // another; close() counts back down, and at 0 reading resumes after the skipped value.
        if (skip_ > 0 || skipNext_) {
            skipNext_ = false;
            ++skip_;
            return true;
        }
        // Has to be worked out before slot(), which raises the count and moves the key away, after
        // which pointer(true) would name another place. The cheap depth test comes first, so the
        // pointer is not built for every array.
        bool streamed =
            array && stream_ && stack_.size() == streamDepth_ && pointer(true) == stream_->pointer;
        Json* place = slot();
        *place = array ? Json::array() : Json::object();
        Frame f;
        f.container = place;
        f.array = array;
        f.streamed = streamed;
        stack_.push_back(std::move(f));
        return true;
    }

    bool close() {
        if (skip_ > 0) {
            --skip_;
            return true;
        }
        // The frame goes first, so that handOver() sees the parent on top and can tell whether the
        // finished container was an item of the streamed array.
        stack_.pop_back();
        handOver();
        return true;
    }

    Json& root_;
    std::vector<JsonProblem>& problems_;
    int maxDepth_;
    const JsonItemStream* stream_;
    size_t streamDepth_; // containers around the streamed array
    std::vector<Frame> stack_;
    int skip_ = 0;          // depth inside the value of a duplicate key
    bool skipNext_ = false; // the next value belongs to a duplicate key
};

std::string expected(const std::string& what, const Json& got) {
    return "expected " + what + ", got " + describeJson(got);
}

// Counts the insertions, deletions and replacements that turn one name into the other, ignoring
// case, with two rows of the usual table. Two swapped letters cost 2, as in "Ligth" for "Light".
size_t editDistance(std::string_view a, std::string_view b) {
    // Long names are not worth the table, so a fixed large distance is returned.
    if (a.size() > 64 || b.size() > 64) return 1000;
    std::vector<size_t> prev(b.size() + 1), cur(b.size() + 1);
    for (size_t j = 0; j <= b.size(); ++j)
        prev[j] = j;
    for (size_t i = 1; i <= a.size(); ++i) {
        cur[0] = i;
        for (size_t j = 1; j <= b.size(); ++j) {
            size_t sub = prev[j - 1] + (std::tolower(a[i - 1]) == std::tolower(b[j - 1]) ? 0 : 1);
            cur[j] = std::min({prev[j] + 1, cur[j - 1] + 1, sub});
        }
        // After the swap prev holds the row just finished, which is why the result is read from
        // prev and not from cur.
        std::swap(prev, cur);
    }
    return prev[b.size()];
}

// The array must have exactly N items, all of them numbers that fit a float. The reason for a
// failure is dropped, as the callers describe the whole shape they expect.
template <size_t N> std::optional<std::array<float, N>> floats(const Json& v) {
    if (!v.is_array() || v.size() != N) return std::nullopt;
    std::array<float, N> out{};
    for (size_t i = 0; i < N; ++i) {
        std::string ignored;
        auto f = jsonFloat(v[i], ignored);
        if (!f) return std::nullopt;
        out[i] = *f;
    }
    return out;
}

// Reads two digits per channel from index 1 on, so i / 2 gives channels 0, 1, 2 and 3. In
// "#ff8000" the pair at 3 is 8 * 16 + 0 = 128, making green 128 / 255, about 0.5. Seven characters
// leave alpha at 1.
std::optional<Color> hexColor(const std::string& s) {
    if ((s.size() != 7 && s.size() != 9) || s[0] != '#') return std::nullopt;
    float channels[4] = {1, 1, 1, 1};
    for (size_t i = 1; i + 1 < s.size(); i += 2) {
        int value = 0;
        for (size_t k = 0; k < 2; ++k) {
            char c = s[i + k];
            int digit = c >= '0' && c <= '9'   ? c - '0'
                        : c >= 'a' && c <= 'f' ? c - 'a' + 10
                        : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                               : -1;
            if (digit < 0) return std::nullopt;
            value = value * 16 + digit;
        }
        channels[i / 2] = float(value) / 255.0f;
    }
    return Color(channels[0], channels[1], channels[2], channels[3]);
}

} // namespace

namespace {

bool parseWith(std::string_view text, Json& out, std::vector<JsonProblem>& problems, int maxDepth,
               const JsonItemStream* stream) {
    out = Json();
    StrictBuilder builder(out, problems, maxDepth, stream);
    bool ok = false;
    try {
        // The last two arguments demand that nothing but white space follows the document and
        // refuse comments in the text. Notes in a file are therefore written as keys that start
        // with "//".
        ok = Json::sax_parse(text.begin(), text.end(), &builder, nlohmann::detail::input_format_t::json, true,
                             false);
    } catch (const std::exception& e) {
        problems.push_back({"", std::string("not valid JSON: ") + e.what()});
        ok = false;
    }
    // A failed parse leaves a null document and not the part read so far. Items already given to a
    // stream cannot be taken back.
    if (!ok) out = Json();
    return ok;
}

} // namespace

// True means that the text was read to its end, not that it had no problems: duplicate keys are
// listed in problems even then.
bool parseStrictJson(std::string_view text, Json& out, std::vector<JsonProblem>& problems, int maxDepth) {
    return parseWith(text, out, problems, maxDepth, nullptr);
}

bool parseStrictJson(std::string_view text, Json& out, std::vector<JsonProblem>& problems,
                     const JsonItemStream& stream, int maxDepth) {
    return parseWith(text, out, problems, maxDepth, &stream);
}

// Escapes the key as JSON Pointer demands, one character at a time so that an added "~" is not
// escaped again: "a/b~c" becomes "/a~1b~0c".
std::string jsonAt(const std::string& pointer, std::string_view key) {
    std::string out = pointer;
    out.reserve(pointer.size() + key.size() + 1);
    out += '/';
    for (char c : key) {
        if (c == '~')
            out += "~0";
        else if (c == '/')
            out += "~1";
        else
            out += c;
    }
    return out;
}

std::string jsonAt(const std::string& pointer, size_t index) {
    return pointer + "/" + std::to_string(index);
}

std::string fileProblem(const std::string& file, const std::string& pointer, const std::string& what) {
    return file + ": " + (pointer.empty() ? "/" : pointer) + ": " + what;
}

std::string describeJson(const Json& j) {
    switch (j.type()) {
    case Json::value_t::null:
        return "null";
    case Json::value_t::boolean:
        return "a bool";
    case Json::value_t::number_integer:
    // Whole refers to how the number is written: 2 is a whole number here, while 2.0 is stored as
    // a float and called just a number.
    case Json::value_t::number_unsigned:
        return "a whole number";
    case Json::value_t::number_float:
        return "a number";
    case Json::value_t::string:
        return "a string";
    case Json::value_t::array:
        return j.empty() ? "an empty array"
                         : "an array of " + std::to_string(j.size()) + (j.size() == 1 ? " item" : " items");
    case Json::value_t::object:
        return "an object";
    default:
        return "something else";
    }
}

std::string showJson(const Json& j) {
    if (j.is_number()) return j.dump();
    if (j.is_string()) return inQuotes(j.get_ref<const std::string&>());
    if (j.is_boolean()) return j.get<bool>() ? "true" : "false";
    return describeJson(j);
}

std::string inQuotes(std::string_view s) {
    // Keys and strings come from the file; keep messages on one line.
    std::string out = "\"";
    // The cut at 200 counts bytes of the input, so escapes can make the result somewhat longer.
    for (char c : s.substr(0, 200)) {
        if (c == '\n')
            out += "\\n";
        else if (c == '\r')
            out += "\\r";
        else if (c == '"')
            out += "\\\"";
        else if (static_cast<unsigned char>(c) < 0x20)
            out += '?';
        else
            out += c;
    }
    if (s.size() > 200) out += "...";
    return out + "\"";
}

// Accepts a distance of up to a third of the name's length, but at least 2: five letters allow 2,
// twelve allow 4. The first of equally near names wins. The result points into candidates, so it
// lasts only as long as that vector stays unchanged.
const std::string* nearestName(std::string_view wrong, const std::vector<std::string>& candidates) {
    const std::string* best = nullptr;
    size_t bestDistance = std::max<size_t>(2, wrong.size() / 3) + 1;
    for (auto& c : candidates) {
        size_t d = editDistance(wrong, c);
        if (d < bestDistance) {
            bestDistance = d;
            best = &c;
        }
    }
    return best;
}

// Starts with a space and is empty when nothing is near, so it can be appended to a message as it
// is.
std::string didYouMean(std::string_view wrong, const std::vector<std::string>& candidates) {
    const std::string* best = nearestName(wrong, candidates);
    return best ? " (did you mean " + inQuotes(*best) + "?)" : "";
}

std::string listChoices(const std::vector<std::string>& names) {
    std::string out;
    for (size_t i = 0; i < names.size(); ++i) {
        // Three names come out as "a", "b" or "c", with the "or" before the last one only.
        if (i > 0) out += i + 1 == names.size() ? " or " : ", ";
        out += inQuotes(names[i]);
    }
    return out;
}

std::string rangeWords(const NumberRange& range) {
    std::string d = range.describe();
    if (d.empty()) return "within range";
    // Makes the words fit after "a number": a description that starts with a digit or a minus sign
    // needs "of " in front, one that starts with a word does not.
    return (std::isdigit(static_cast<unsigned char>(d[0])) || d[0] == '-' ? "of " : "") + d;
}

bool isCommentKey(std::string_view key) {
    return key.size() >= 2 && key[0] == '/' && key[1] == '/';
}

// ---------------------------------------------------------------------------
// One value

std::optional<bool> jsonBool(const Json& v, std::string& why) {
    if (v.is_boolean()) return v.get<bool>();
    why = expected("true or false", v);
    return std::nullopt;
}

std::optional<int64_t> jsonInteger(const Json& v, std::string& why, int64_t lo, int64_t hi) {
    // Runs only when a message is needed. A bound at the end of int or int64_t counts as no bound,
    // so the message names just the limits that the caller chose.
    auto range = [&] {
        constexpr double inf = std::numeric_limits<double>::infinity();
        bool openLow = lo == std::numeric_limits<int>::min() || lo == std::numeric_limits<int64_t>::min();
        bool openHigh = hi == std::numeric_limits<int>::max() || hi == std::numeric_limits<int64_t>::max();
        if (openLow && openHigh) return std::string(" within the integer range");
        return " " +
               rangeWords(NumberRange::between(openLow ? -inf : double(lo), openHigh ? inf : double(hi)));
    };
    std::optional<int64_t> n;
    // Unsigned has to be asked first, since is_number_integer() is also true for unsigned values.
    // One above the int64_t maximum leaves n empty and ends in the range message below.
    if (v.is_number_unsigned()) {
        if (v.get<uint64_t>() <= uint64_t(std::numeric_limits<int64_t>::max()))
            n = int64_t(v.get<uint64_t>());
    } else if (v.is_number_integer()) {
        n = v.get<int64_t>();
    } else if (v.is_number_float()) {
        double d = v.get<double>();
        // 3.0 passes as 3, while 3.5 gets a message of its own that shows the value.
        if (d != std::floor(d)) {
            why = "expected a whole number, got " + v.dump();
            return std::nullopt;
        }
        // The bound lies just under 2^63, about 9.22e18, so the cast cannot overflow; anything
        // larger leaves n empty.
        if (std::fabs(d) < 9.2e18) n = int64_t(d);
    } else {
        why = expected("a whole number", v);
        return std::nullopt;
    }
    if (!n || *n < lo || *n > hi) {
        why = "expected a whole number" + range() + ", got " + v.dump();
        return std::nullopt;
    }
    return n;
}

std::optional<int> jsonInt(const Json& v, std::string& why, NumberRange range) {
    int64_t lo = std::numeric_limits<int>::min(), hi = std::numeric_limits<int>::max();
    // Turns the range into whole bounds. A minimum of 0 becomes 1 when open and stays 0 when
    // closed; a closed minimum of 0.5 becomes 1. An open maximum of 10 becomes 9.
    if (range.min > double(lo))
        lo = int64_t(range.minOpen ? std::floor(range.min) + 1 : std::ceil(range.min));
    if (range.max < double(hi))
        hi = int64_t(range.maxOpen ? std::ceil(range.max) - 1 : std::floor(range.max));
    auto n = jsonInteger(v, why, lo, hi);
    if (!n) return std::nullopt;
    // The cast loses nothing: lo was only ever raised and hi only lowered from the limits of int.
    return int(*n);
}

std::optional<double> jsonNumber(const Json& v, std::string& why, NumberRange range) {
    if (!v.is_number()) {
        why = expected("a number", v);
        return std::nullopt;
    }
    double d = v.get<double>();
    if (!std::isfinite(d) || !range.contains(d)) {
        why = "expected a number " + rangeWords(range) + ", got " + v.dump();
        return std::nullopt;
    }
    return d;
}

std::optional<float> jsonFloat(const Json& v, std::string& why, NumberRange range) {
    auto d = jsonNumber(v, why, range);
    if (!d) return std::nullopt;
    // The range was checked as a double, where 1e39 can still pass; as a float it would not be
    // finite.
    if (std::fabs(*d) > double(std::numeric_limits<float>::max())) {
        why = "expected a number within the float range, got " + v.dump();
        return std::nullopt;
    }
    return float(*d);
}

std::optional<std::string> jsonString(const Json& v, std::string& why, bool nonEmpty) {
    // An empty string is refused only when nonEmpty is set; otherwise it is a value like any
    // other.
    if (v.is_string() && !(nonEmpty && v.get_ref<const std::string&>().empty())) return v.get<std::string>();
    why = expected(nonEmpty ? "a non-empty string" : "a string", v);
    return std::nullopt;
}

std::optional<Vec2> jsonVec2(const Json& v, std::string& why) {
    if (auto f = floats<2>(v)) return Vec2((*f)[0], (*f)[1]);
    why = expected("a vector [x, y]", v);
    return std::nullopt;
}

std::optional<Vec3> jsonVec3(const Json& v, std::string& why) {
    if (auto f = floats<3>(v)) return Vec3((*f)[0], (*f)[1], (*f)[2]);
    why = expected("a vector [x, y, z]", v);
    return std::nullopt;
}

std::optional<Vec4> jsonVec4(const Json& v, std::string& why) {
    if (auto f = floats<4>(v)) return Vec4((*f)[0], (*f)[1], (*f)[2], (*f)[3]);
    why = expected("a vector [x, y, z, w]", v);
    return std::nullopt;
}

std::optional<Quat> jsonRotation(const Json& v, std::string& why) {
    // The number of items decides the meaning: three are Euler degrees, four a quaternion.
    if (auto e = floats<3>(v)) return math::euler(Vec3((*e)[0], (*e)[1], (*e)[2]));
    if (auto q = floats<4>(v)) {
        // The file has w last, but the constructor takes it first. The result is scaled to length
        // 1, so [0, 0, 0, 2] becomes the identity; a length near zero has no direction to scale
        // and is refused.
        Quat r((*q)[3], (*q)[0], (*q)[1], (*q)[2]);
        float len = glm::length(r);
        if (len > 1e-6f && std::isfinite(len)) return r / len;
        why = "expected a quaternion [x, y, z, w] of some length, got all zeros";
        return std::nullopt;
    }
    why = expected("Euler degrees [x, y, z] or a quaternion [x, y, z, w]", v);
    return std::nullopt;
}

std::optional<Color> jsonColor(const Json& v, std::string& why) {
    const std::string shape = "a colour [r, g, b], [r, g, b, a] or \"#rrggbb\"";
    if (v.is_string()) {
        // Returned without the range check below, as two hex digits cannot leave 0 to 1.
        if (auto c = hexColor(v.get_ref<const std::string&>())) return c;
        why = "expected " + shape + ", got " + inQuotes(v.get_ref<const std::string&>());
        return std::nullopt;
    }
    std::optional<Color> c;
    if (auto f = floats<3>(v))
        c = Color((*f)[0], (*f)[1], (*f)[2], 1);
    else if (auto f4 = floats<4>(v))
        c = Color((*f4)[0], (*f4)[1], (*f4)[2], (*f4)[3]);
    if (!c) {
        why = expected(shape, v);
        return std::nullopt;
    }
    // Numbers outside 0 to 1 are refused, not clamped, so a colour written as [255, 0, 0] gives an
    // error.
    for (float x : {c->r, c->g, c->b, c->a})
        if (!(x >= 0 && x <= 1)) {
            why = "expected colour components from 0 to 1, got " + v.dump();
            return std::nullopt;
        }
    return c;
}

// Gives the index into names, so their order has to match what the caller maps it to. The
// comparison minds case but the suggestion does not: "Linear" for "linear" is refused and then
// offered the right spelling.
std::optional<size_t> jsonChoice(const Json& v, std::string& why, const std::vector<std::string>& names) {
    if (v.is_string())
        for (size_t i = 0; i < names.size(); ++i)
            if (v.get_ref<const std::string&>() == names[i]) return i;
    why = "expected " + listChoices(names) + ", got " + showJson(v);
    if (v.is_string()) why += didYouMean(v.get_ref<const std::string&>(), names);
    return std::nullopt;
}

// ---------------------------------------------------------------------------
// One file

JsonReader::JsonReader(std::string fileName, size_t maxErrors)
    : fileName_(std::move(fileName)), maxErrors_(maxErrors) {}

bool JsonReader::readFile(const std::filesystem::path& file, std::uintmax_t maxBytes) {
    std::string why;
    auto text = readRegularFile(file, why, maxBytes);
    if (!text) {
        // A file that could not be read has no place inside it, so the error goes to the root.
        error("", why);
        return false;
    }
    return parse(*text);
}

// Has to be called before parse(), and stays in force for later parses by the same reader.
void JsonReader::streamItems(std::string pointer, std::function<void(const JsonAt& item)> each) {
    streamPointer_ = std::move(pointer);
    streamEach_ = std::move(each);
}

// Returns whether the text could be read to its end. Errors may have been recorded even when it
// returns true, for duplicate keys or by the stream callback.
bool JsonReader::parse(std::string_view text) {
    std::vector<JsonProblem> problems;
    auto flush = [&] {
        for (auto& p : problems)
            error(p.pointer, p.what);
        problems.clear();
    };
    bool made;
    if (streamEach_) {
        JsonItemStream stream{streamPointer_, [&](Json& item, size_t index) {
                                  // Problems found so far are passed on before the callback runs,
                                  // so the errors it reports come after those of the text read
                                  // before it. The JsonAt it receives is valid only during the
                                  // call.
                                  flush();
                                  streamEach_(JsonAt{&item, jsonAt(streamPointer_, index)});
                              }};
        made = parseStrictJson(text, root_, problems, stream);
    } else {
        made = parseStrictJson(text, root_, problems);
    }
    flush();
    return made;
}

void JsonReader::error(const std::string& pointer, const std::string& what) {
    std::string line = fileProblem(fileName_, pointer, what);
    // The same line is kept and counted once. After maxErrors_ lines further ones are only
    // counted: with a limit of 20 and 25 different errors, 20 are kept and reported_ is 25.
    if (std::find(errors_.begin(), errors_.end(), line) != errors_.end()) return;
    ++reported_;
    if (errors_.size() < maxErrors_) errors_.push_back(std::move(line));
}

std::string JsonReader::summary() const {
    if (errors_.empty()) return {};
    if (reported_ == 1) return errors_.front();
    // Counts from reported_ and not from the kept lines, so 25 errors read as the first "(and 24
    // more)" whatever the limit.
    return errors_.front() + " (and " + std::to_string(reported_ - 1) + " more)";
}

JsonAt JsonReader::member(const JsonAt& object, std::string_view key) const {
    // The pointer is filled in even when the member is missing, so that require() can name the
    // place where it should have been. The value points into the document and lasts only as long
    // as that stays unchanged.
    JsonAt out{nullptr, jsonAt(object.pointer, key)};
    if (object.value && object.value->is_object())
        if (auto it = object.value->find(key); it != object.value->end()) out.value = &*it;
    return out;
}

JsonAt JsonReader::item(const JsonAt& array, size_t index) const {
    JsonAt out{nullptr, jsonAt(array.pointer, index)};
    if (array.value && array.value->is_array() && index < array.value->size())
        out.value = &(*array.value)[index];
    return out;
}

bool JsonReader::require(const JsonAt& at, const std::string& what) {
    if (at) return true;
    error(at.pointer, "expected " + what + ", got nothing");
    return false;
}

bool JsonReader::isObject(const JsonAt& at, const std::string& what) {
    // A missing value is turned down without an error, which suits optional members; one that must
    // be there goes through require() as well.
    if (!at) return false;
    if (at->is_object()) return true;
    error(at.pointer, expected(what, *at));
    return false;
}

bool JsonReader::isArray(const JsonAt& at, const std::string& what) {
    if (!at) return false;
    if (at->is_array()) return true;
    error(at.pointer, expected(what, *at));
    return false;
}

// The getters share one shape: a missing value returns nothing at once, anything else is converted
// and handed to report() with its reason. A caller who needs to tell missing from wrong tests the
// JsonAt itself.
#define PEEL_JSON_GETTER(NAME, TYPE, CALL)                                                                   \
    std::optional<TYPE> JsonReader::NAME {                                                                   \
        if (!at) return std::nullopt;                                                                        \
        std::string why;                                                                                     \
        return report(at, CALL, why);                                                                        \
    }

// The commas between a getter's parameters sit inside parentheses, so the preprocessor still sees
// three arguments per entry.
PEEL_JSON_GETTER(getBool(const JsonAt& at), bool, jsonBool(*at, why))
PEEL_JSON_GETTER(getInt(const JsonAt& at, NumberRange range), int, jsonInt(*at, why, range))
PEEL_JSON_GETTER(getInteger(const JsonAt& at, int64_t lo, int64_t hi), int64_t, jsonInteger(*at, why, lo, hi))
PEEL_JSON_GETTER(getNumber(const JsonAt& at, NumberRange range), double, jsonNumber(*at, why, range))
PEEL_JSON_GETTER(getFloat(const JsonAt& at, NumberRange range), float, jsonFloat(*at, why, range))
PEEL_JSON_GETTER(getString(const JsonAt& at, bool nonEmpty), std::string, jsonString(*at, why, nonEmpty))
PEEL_JSON_GETTER(getVec2(const JsonAt& at), Vec2, jsonVec2(*at, why))
PEEL_JSON_GETTER(getVec3(const JsonAt& at), Vec3, jsonVec3(*at, why))
PEEL_JSON_GETTER(getVec4(const JsonAt& at), Vec4, jsonVec4(*at, why))
PEEL_JSON_GETTER(getColor(const JsonAt& at), Color, jsonColor(*at, why))
PEEL_JSON_GETTER(getChoice(const JsonAt& at, const std::vector<std::string>& names), size_t,
                 jsonChoice(*at, why, names))

#undef PEEL_JSON_GETTER

bool JsonReader::onlyKeys(const JsonAt& object, const std::vector<std::string>& known,
                          const std::string& owner, bool comments) {
    // Something that is not an object has no keys to object to; isObject() is what reports the
    // wrong kind.
    if (!object || !object->is_object()) return true;
    bool ok = true;
    std::string list;
    for (size_t i = 0; i < known.size(); ++i)
        list += (i ? ", " : "") + known[i];
    // Goes on after an unknown key, so one pass reports all of them, each at its own pointer with
    // a suggestion and the list of known keys.
    for (auto& [key, value] : object->items()) {
        if (comments && isCommentKey(key)) continue;
        if (std::find(known.begin(), known.end(), key) != known.end()) continue;
        error(jsonAt(object.pointer, key),
              "unknown key " + inQuotes(key) + didYouMean(key, known) + " (" + owner + " has " + list + ")");
        ok = false;
    }
    return ok;
}

} // namespace peel
