#pragma once
#include <nlohmann/json.hpp>

#include <string>

namespace peel {

// JSON laid out the way our asset files are written by hand: a value that
// fits on one line within `width` columns stays on it ({"type": "Light"},
// [0, 1.5, 2]); a longer object or array opens one line per member, indented
// by two spaces. Keys keep their order.
std::string layoutJson(const nlohmann::ordered_json& value, int width = 110);

} // namespace peel
