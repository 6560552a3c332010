#pragma once
#include <string>

namespace peel {

// A shared resource loaded from assets/ or made at run time (a mesh, a
// material, a clip). Held by shared pointer; its path is relative to assets/.
class Asset {
public:
    virtual ~Asset() = default;
    std::string name;
    std::string path;
    // For a copy made while running (a renderer's own material): the path of
    // the asset it was copied from, which is what a saved scene names.
    std::string copiedFrom;
};

} // namespace peel
