/*
 * Writes a JSON value as text, keeping each part on one line where it fits. laid() first renders a
 * value with flat(); if that is too wide it opens the container and calls itself for each member
 * with a deeper indent, so a long outer object can still hold short inner ones.
 */
#include "engine/scene/json_layout.h"

namespace peel {
namespace {

using json = nlohmann::ordered_json;

// Text that is not UTF-8 is written with replacement characters rather than refused.
std::string scalar(const json& j) {
    // -1 asks for a single line, and `false` leaves non-ASCII characters unescaped.
    return j.dump(-1, ' ', false, json::error_handler_t::replace);
}

void flat(const json& j, std::string& out) {
    if (j.is_object()) {
        out += '{';
        bool first = true;
        for (auto& [key, value] : j.items()) {
            if (!first) out += ", ";
            first = false;
            // Wrapping the key in a json value gives it the same quoting and escaping as any
            // string.
            out += scalar(json(key));
            out += ": ";
            flat(value, out);
        }
        out += '}';
    } else if (j.is_array()) {
        out += '[';
        for (size_t i = 0; i < j.size(); ++i) {
            if (i) out += ", ";
            flat(j[i], out);
        }
        out += ']';
    } else {
        out += scalar(j);
    }
}

// `column` is where the value starts on its line.
void laid(const json& j, int indent, int column, int width, std::string& out) {
    std::string one;
    flat(j, one);
    // Scalars and empty containers have nothing to break at, so they are written whole even when
    // too wide.
    bool container = (j.is_object() || j.is_array()) && !j.empty();
    // A trailing comma is not counted: at column 4 with width 110, 106 bytes still fit.
    if (!container || column + int(one.size()) <= width) {
        out += one;
        return;
    }
    std::string inner(size_t(indent + 2), ' ');
    out += j.is_object() ? "{\n" : "[\n";
    size_t i = 0;
    // Counts the member just written; the last one gets no comma.
    auto next = [&] { out += ++i < j.size() ? ",\n" : "\n"; };
    if (j.is_object()) {
        for (auto& [key, value] : j.items()) {
            std::string k = scalar(json(key)) + ": ";
            out += inner + k;
            // The key takes room on the line: `"a": ` at indent 2 puts its value at column 7.
            laid(value, indent + 2, indent + 2 + int(k.size()), width, out);
            next();
        }
    } else {
        for (auto& value : j) {
            out += inner;
            laid(value, indent + 2, indent + 2, width, out);
            next();
        }
    }
    out += std::string(size_t(indent), ' ') + (j.is_object() ? "}" : "]");
}

} // namespace

std::string layoutJson(const json& value, int width) {
    std::string out;
    laid(value, 0, 0, width, out);
    out += '\n';
    return out;
}

} // namespace peel
