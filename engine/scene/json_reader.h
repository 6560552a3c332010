#pragma once
// The one way a JSON file enters the program: scenes, templates, materials,
// clips, sound recipes, input scripts, settings and bindings all come through
// here. A file is opened safely (regular files only, size capped), parsed
// strictly (nesting limited while it is read, duplicate keys refused), and
// every problem is reported as "FILE: /json/pointer: what was expected" in
// the same words everywhere.
#include <nlohmann/json.hpp>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/color.h"
#include "engine/core/math.h"
#include "engine/core/number_range.h"
#include "engine/scene/regular_file.h"

namespace peel {

// Keys stay in file order, so messages and member writes follow the file.
using Json = nlohmann::ordered_json;

// Arrays and objects nest at most this deep; deeper input is refused while it
// is read, before it can take memory.
inline constexpr int maxJsonDepth = 512;

struct JsonProblem {
    std::string pointer;
    std::string what;
};

// Parses `text` into `out`. False (with one problem) for text that is not
// JSON or nests deeper than `maxDepth`. A key that appears twice in one
// object is a problem at the second key's pointer; the first value is kept
// and parsing goes on, so every duplicate is listed and true is returned.
bool parseStrictJson(std::string_view text, Json& out, std::vector<JsonProblem>& problems,
                     int maxDepth = maxJsonDepth);

// The items of one array, handed over as the parser finishes each instead of
// being kept in the document: a long list then takes the memory of one item
// at a time. `each` is given the item and its index; the problems found so
// far are in `problems` when it is called.
struct JsonItemStream {
    std::string pointer; // of the array: "/events"
    std::function<void(Json& item, size_t index)> each;
};
// As above; the array at `stream.pointer` is left empty in `out`.
bool parseStrictJson(std::string_view text, Json& out, std::vector<JsonProblem>& problems,
                     const JsonItemStream& stream, int maxDepth = maxJsonDepth);

// JSON pointers (RFC 6901): "/objects/0/name"; "~" and "/" in keys become "~0" and "~1".
std::string jsonAt(const std::string& pointer, std::string_view key);
std::string jsonAt(const std::string& pointer, size_t index);

// "FILE: /pointer: what" ("/" for the whole file).
std::string fileProblem(const std::string& file, const std::string& pointer, const std::string& what);

// What a value is, for "got ..." in messages: "a string", "an array of 2 items", "null".
std::string describeJson(const Json& value);
// A value as messages quote it: numbers and short values as written, others described.
std::string showJson(const Json& value);
// Text from a file, quoted on one line and shortened.
std::string inQuotes(std::string_view text);
// " (did you mean "speed"?)" when one candidate is close to `wrong`, else empty.
std::string didYouMean(std::string_view wrong, const std::vector<std::string>& candidates);
// The candidate that didYouMean would name, or null.
const std::string* nearestName(std::string_view wrong, const std::vector<std::string>& candidates);
// "a, b or c" of quoted names.
std::string listChoices(const std::vector<std::string>& names);
// A range as it follows "expected a number": "of 0 or more", "above 0", "from 0 to 4".
std::string rangeWords(const NumberRange& range);
// Keys that begin with "//" are comments in scene and asset files.
bool isCommentKey(std::string_view key);

// Reading one value. Each returns the value, or nothing with `why` set to
// "expected ..., got ..." in the one wording every file uses.
std::optional<bool> jsonBool(const Json& v, std::string& why);
std::optional<int64_t> jsonInteger(const Json& v, std::string& why, int64_t lo, int64_t hi);
std::optional<int> jsonInt(const Json& v, std::string& why, NumberRange range = {});
std::optional<double> jsonNumber(const Json& v, std::string& why, NumberRange range = {});
// A number that fits a float.
std::optional<float> jsonFloat(const Json& v, std::string& why, NumberRange range = {});
std::optional<std::string> jsonString(const Json& v, std::string& why, bool nonEmpty = false);
std::optional<Vec2> jsonVec2(const Json& v, std::string& why);
std::optional<Vec3> jsonVec3(const Json& v, std::string& why);
std::optional<Vec4> jsonVec4(const Json& v, std::string& why);
// Euler degrees [x, y, z] or a quaternion [x, y, z, w] (normalised; all zeros refused).
std::optional<Quat> jsonRotation(const Json& v, std::string& why);
// [r, g, b], [r, g, b, a] or "#rrggbb" / "#rrggbbaa", every component from 0 to 1.
std::optional<Color> jsonColor(const Json& v, std::string& why);
// One of the given strings; the index of the one it is.
std::optional<size_t> jsonChoice(const Json& v, std::string& why, const std::vector<std::string>& names);

// A value of a document with the pointer that names it; `value` is null for
// a member that is not there.
struct JsonAt {
    const Json* value = nullptr;
    std::string pointer;
    explicit operator bool() const { return value != nullptr; }
    const Json& operator*() const { return *value; }
    const Json* operator->() const { return value; }
};

// One file's reader: its document and its problems.
class JsonReader {
public:
    // `fileName` is how messages name the file.
    explicit JsonReader(std::string fileName, size_t maxErrors = 1000);

    // Opens, reads and parses the file. False when no document could be made
    // (the errors say why); true with duplicate-key errors still listed.
    bool readFile(const std::filesystem::path& file, std::uintmax_t maxBytes = maxFileBytes);
    bool parse(std::string_view text);
    // From now on the items of the array at `pointer` are read by `each` one
    // at a time as the file is parsed (in file order, and before the rest of
    // the document is known), and that array stays empty in the document.
    // Problems found while parsing are reported as they are met, so the
    // errors keep file order.
    void streamItems(std::string pointer, std::function<void(const JsonAt& item)> each);

    const std::string& fileName() const { return fileName_; }
    const Json& root() const { return root_; }
    JsonAt top() const { return {&root_, ""}; }

    void error(const std::string& pointer, const std::string& what);
    void error(const JsonAt& at, const std::string& what) { error(at.pointer, what); }
    bool ok() const { return reported_ == 0; }
    // Every problem reported, also those past `maxErrors` that are not kept.
    size_t errorCount() const { return reported_; }
    const std::vector<std::string>& errors() const { return errors_; }
    std::vector<std::string> takeErrors() { return std::move(errors_); }
    // The problems on one line, for callers that pass one message on:
    // the first, and how many more there are.
    std::string summary() const;
    // What a loader hands back: `made` when the file had no problem, else
    // null with the summary in `error`.
    template <class T> std::shared_ptr<T> result(std::shared_ptr<T> made, std::string& error) const {
        if (ok()) return made;
        error = summary();
        return nullptr;
    }

    // Navigation: a member or an item (null when it is not there).
    JsonAt member(const JsonAt& object, std::string_view key) const;
    JsonAt item(const JsonAt& array, size_t index) const;

    // The getters report at the value's pointer and give nothing on a problem.
    // A member that is not there gives nothing quietly; `require` reports it.
    bool require(const JsonAt& at, const std::string& expected);
    bool isObject(const JsonAt& at, const std::string& expected = "an object");
    bool isArray(const JsonAt& at, const std::string& expected = "an array");
    std::optional<bool> getBool(const JsonAt& at);
    std::optional<int> getInt(const JsonAt& at, NumberRange range = {});
    std::optional<int64_t> getInteger(const JsonAt& at, int64_t lo, int64_t hi);
    std::optional<double> getNumber(const JsonAt& at, NumberRange range = {});
    std::optional<float> getFloat(const JsonAt& at, NumberRange range = {});
    std::optional<std::string> getString(const JsonAt& at, bool nonEmpty = false);
    std::optional<Vec2> getVec2(const JsonAt& at);
    std::optional<Vec3> getVec3(const JsonAt& at);
    std::optional<Vec4> getVec4(const JsonAt& at);
    std::optional<Color> getColor(const JsonAt& at);
    std::optional<size_t> getChoice(const JsonAt& at, const std::vector<std::string>& names);

    // Reports every key of the object that is not in `known` (and, when
    // `comments`, does not begin with "//"): unknown key "x" (OWNER has a, b).
    bool onlyKeys(const JsonAt& object, const std::vector<std::string>& known, const std::string& owner,
                  bool comments = true);

private:
    template <class T> std::optional<T> report(const JsonAt& at, std::optional<T> v, const std::string& why) {
        if (!v) error(at.pointer, why);
        return v;
    }

    std::string fileName_;
    size_t maxErrors_;
    Json root_;
    std::string streamPointer_;
    std::function<void(const JsonAt&)> streamEach_;
    std::vector<std::string> errors_;
    size_t reported_ = 0;
};

} // namespace peel
