#pragma once
// A JSON text held as a tree that remembers every byte it was read from:
// each value keeps its own text, each member or item the spaces, key and
// colon before it and the spaces after it. Writing the tree back gives the
// text it was read from, byte for byte; what was changed through it (a value
// replaced, a member or item added or taken out, an item moved elsewhere) is
// the only difference. Saving a scene edits the author's file this way.
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace peel {

class JsonTextNode {
public:
    enum class Kind { Scalar, Object, Array };

    struct Entry {
        std::string lead; // from after "{", "[" or "," up to the value: spaces, and `"key": ` in an object
        std::string key;  // an object member's key, decoded
        std::unique_ptr<JsonTextNode> value;
        std::string trail; // from the value up to the next "," or the closing bracket
    };

    Kind kind() const { return kind_; }
    bool isObject() const { return kind_ == Kind::Object; }
    bool isArray() const { return kind_ == Kind::Array; }
    const std::vector<Entry>& entries() const { return entries_; }
    size_t size() const { return entries_.size(); }

    // Navigation (null when it is not there).
    JsonTextNode* member(std::string_view key) const;
    JsonTextNode* item(size_t index) const;
    // The position of a direct child among the entries; npos when it is not one.
    size_t indexOf(const JsonTextNode* child) const;
    // The container that holds this value (null for the document's own value).
    const JsonTextNode* parent() const { return parent_; }
    JsonTextNode* parent() { return parent_; }

    // Changes. `json` is the new value's text as the layout writes it (one
    // line, or lines indented from column 0); it is indented to fit where it goes.
    void replace(const std::string& json);
    // The member's value, replaced, or added as the last member.
    JsonTextNode& set(const std::string& key, const std::string& json);
    // Adds a member at `index` (the end for npos) and gives its value.
    JsonTextNode& insertMember(const std::string& key, const std::string& json,
                               size_t index = std::string::npos);
    JsonTextNode& insertItem(const std::string& json, size_t index = std::string::npos);
    // Takes an entry out; the node it held is handed back (to be put elsewhere).
    std::unique_ptr<JsonTextNode> take(size_t index);
    void erase(size_t index) { take(index); }
    bool eraseMember(std::string_view key);
    // Puts a node taken from elsewhere in as an item.
    JsonTextNode& adopt(std::unique_ptr<JsonTextNode> node, size_t index = std::string::npos);

    void write(std::string& out) const;

private:
    friend class JsonTextReader;
    std::string indentOfEntries() const;
    std::string indentOfClose() const;
    Entry& place(Entry entry, size_t index);

    Kind kind_ = Kind::Scalar;
    std::string text_; // a scalar's text; a container's spaces inside when it has no entries
    std::vector<Entry> entries_;
    JsonTextNode* parent_ = nullptr;
};

struct JsonTextTree {
    std::string before, after; // spaces around the document's value
    std::unique_ptr<JsonTextNode> root;

    // Null when the text is not one JSON value (it was checked before, so that
    // is a fault of the caller's, not of the file).
    static std::optional<JsonTextTree> read(std::string_view text);
    // The node at an RFC 6901 pointer ("" the root, "/objects/0/children/2").
    JsonTextNode* at(std::string_view pointer) const;
    std::string write() const;
};

} // namespace peel
