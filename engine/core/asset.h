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

    // Destroying an asset instance ends it for every holder at once, as
    // destroying an object does: what it holds is released, reads through the
    // registry see nothing, and loading its path again makes a fresh one.
    // Holders keep a pointer to the empty husk, never a dangling one.
    void destroy() {
        if (destroyed_) return;
        destroyed_ = true;
        releaseContents();
    }
    bool destroyed() const { return destroyed_; }

    // When the asset's file changed: takes what `fresh` (read from the new
    // file) holds, in place, so that every holder sees it at once; its name
    // and path stay. False for a kind that cannot change under its holders.
    virtual bool takeContentsOf(const Asset& fresh) {
        (void)fresh;
        return false;
    }

protected:
    // Frees what the asset holds (a mesh its vertices, for instance).
    virtual void releaseContents() {}

private:
    bool destroyed_ = false;
};

} // namespace peel
