#pragma once
// What the author changed in a loaded scene through the inspector, kept with
// the scene's origin so that a save writes only these changes into the text
// the scene was loaded from. What the game itself does while it plays (a
// body falling, a wall bursting, an object spawned) is not here.
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "engine/core/object.h"

namespace peel {

struct AuthorEdits {
    // Members set, by the object or component and the path the inspector
    // names them by ("speed", "stats/hp", "sounds/2/volume"; "enabled" for a
    // component's enabled flag; an object's "name", "tag", "layer",
    // "activeSelf"; a transform's "localPosition", "localEulerAngles", "localScale").
    std::unordered_map<ObjectId, std::vector<std::string>> members;
    std::vector<ObjectId> added;          // objects the author made, in the order they were made
    std::unordered_set<ObjectId> removed; // objects of the file the author took out
    std::unordered_set<ObjectId> moved;   // objects of the file given another parent or place
    std::vector<ObjectId> componentsAdded;
    std::unordered_set<ObjectId> componentsRemoved;
    // Edits since the text was last written (or loaded).
    int unsaved = 0;

    void noteMember(ObjectId target, const std::string& path) {
        auto& paths = members[target];
        for (auto& p : paths)
            if (p == path) return;
        paths.push_back(path);
    }
    bool empty() const {
        return members.empty() && added.empty() && removed.empty() && moved.empty() &&
               componentsAdded.empty() && componentsRemoved.empty();
    }
};

} // namespace peel
