#pragma once
// What a scene file made, remembered by the loader so that the live scene can
// be written back as that file: the text it was read from and where in it each
// object and component stands, the ids it gave, which objects are template
// instances (and what their template made), the templates held for fields,
// and what the author has changed since (author_edits.h).
#include <filesystem>
#include <map>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/core/object.h"
#include "engine/scene/author_edits.h"

namespace peel {

class GameObject;

struct SceneOrigin {
    // "//" keys of the file, as JSON text by key, in file order.
    using Comments = std::vector<std::pair<std::string, std::string>>;

    // An object the file describes itself (a template's own objects are not nodes).
    struct Node {
        std::string id;                   // "" when the file gave none
        int instance = -1;                // an instance of instances[instance], or a plain object
        std::vector<ObjectId> components; // a plain object's components as the file lists them
        Comments comments;
        // Where the object stands in `text` ("/objects/2/children/0"); "" for
        // an object the author added after loading.
        std::string pointer;
    };
    struct ComponentNode {
        std::string id;
        Comments comments, fieldComments;
        std::string pointer; // in `text`; "" for a component the author added
    };
    // One template instance the file places.
    struct Instance {
        std::string templatePath;
        ObjectId root;
        // Everything the template made (objects, their transforms, components), by key:
        // the id inside the template where there is one ("sparkle", "b/c"), else the
        // place ("#0/1" the second child of the first child, "#0/1:2" its third component).
        std::unordered_map<ObjectId, std::string> keyOf;
        std::map<std::string, ObjectId> byKey;
        std::vector<std::string> order; // keys in template order, objects before their components
    };

    std::string fileName;       // as messages name it
    std::filesystem::path file; // where it was read from (empty for text in memory)
    std::string text;           // what was read: a save writes the author's edits into it
    Comments documentComments;
    std::vector<ObjectId> roots; // the file's top-level objects, in file order
    std::unordered_map<ObjectId, Node> nodes;
    std::unordered_map<ObjectId, ComponentNode> components;
    std::vector<Instance> instances;
    std::map<std::string, ObjectId> ids;  // every id of the file ("coin1/sparkle" too)
    ObjectId holder;                      // the "[templates]" root, when the file names templates
    std::map<std::string, ObjectId> held; // the roots kept under it, by template path

    // What an instance's template made (objects, transforms, components) -> that instance.
    std::unordered_map<ObjectId, int> madeBy;
    // The properties (not fields) the file or a template sets on a component, by name:
    // a property stands for state a field does not hold (a body's starting velocity).
    std::unordered_map<ObjectId, std::vector<std::string>> propertiesSet;

    AuthorEdits edits;

    // The key of a transform among a template's objects: the object's key and this.
    static constexpr const char* transformSuffix = ":transform";
};

} // namespace peel
