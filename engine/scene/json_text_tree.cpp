/*
 * Reads JSON text into a tree that remembers the spacing and spelling around each value, so that
 * an edit changes the text near it and the rest is written back as it was. JsonTextReader splits
 * each container into entries: lead (spaces, and in an object the key and colon), value and trail
 * (spaces before the comma or bracket). Nodes own their children through entries_ and point back
 * through parent_, which the indentation helpers climb. New entries go through place(), which sets
 * spacing, and then replace(), which parses their text. write() joins the pieces again and
 * supplies the commas.
 */
#include "engine/scene/json_text_tree.h"

#include <nlohmann/json.hpp>

#include <cctype>

namespace peel {

// Reads text that is known to be JSON into the tree; gives up (null) on
// anything else rather than guessing.
class JsonTextReader {
public:
    explicit JsonTextReader(std::string_view text) : s_(text) {}

    // Must be called with pos_ on the value's first character, since leading spaces are not
    // skipped here. Null means the text was given up on, and pos_ then has no useful meaning.
    std::unique_ptr<JsonTextNode> value(int depth) {
        // The cap bounds the recursion. It lies above maxJsonDepth (512), so nesting that
        // parseStrictJson accepts by default fits here too.
        if (depth > 600 || pos_ >= s_.size()) return nullptr;
        auto node = std::make_unique<JsonTextNode>();
        char c = s_[pos_];
        if (c == '{' || c == '[') {
            bool object = c == '{';
            node->kind_ = object ? JsonTextNode::Kind::Object : JsonTextNode::Kind::Array;
            ++pos_;
            size_t inner = pos_;
            spaces();
            if (pos_ < s_.size() && s_[pos_] == (object ? '}' : ']')) {
                // An empty container has no entry to hold its inner spaces, so they go into text_
                // and "[ ]" is written back as "[ ]".
                node->text_ = std::string(s_.substr(inner, pos_ - inner));
                ++pos_;
                return node;
            }
            // Steps back over the spaces just skipped, so that they become part of the first
            // entry's lead.
            pos_ = inner;
            while (true) {
                JsonTextNode::Entry e;
                size_t leadStart = pos_;
                spaces();
                if (object) {
                    size_t keyStart = pos_;
                    if (!string()) return nullptr;
                    try {
                        // The key is decoded for lookups, while lead keeps it as written: a key
                        // spelled with escapes is found by its plain name and still written back
                        // with the escapes. A bad escape makes parse() throw, which ends the
                        // reading.
                        e.key =
                            nlohmann::json::parse(s_.substr(keyStart, pos_ - keyStart)).get<std::string>();
                    } catch (const std::exception&) {
                        return nullptr;
                    }
                    spaces();
                    if (pos_ >= s_.size() || s_[pos_] != ':') return nullptr;
                    ++pos_;
                    spaces();
                }
                e.lead = std::string(s_.substr(leadStart, pos_ - leadStart));
                e.value = value(depth + 1);
                if (!e.value) return nullptr;
                // The node lives on the heap, so this pointer stays good when the unique_ptr is
                // handed on.
                e.value->parent_ = node.get();
                size_t trailStart = pos_;
                spaces();
                e.trail = std::string(s_.substr(trailStart, pos_ - trailStart));
                node->entries_.push_back(std::move(e));
                if (pos_ >= s_.size()) return nullptr;
                if (s_[pos_] == ',') {
                    ++pos_;
                    continue;
                }
                if (s_[pos_] != (object ? '}' : ']')) return nullptr;
                ++pos_;
                return node;
            }
        }
        size_t start = pos_;
        if (c == '"') {
            if (!string()) return nullptr;
        } else {
            while (pos_ < s_.size() && (std::isalnum(static_cast<unsigned char>(s_[pos_])) ||
                                        s_[pos_] == '-' || s_[pos_] == '+' || s_[pos_] == '.'))
                ++pos_;
            if (pos_ == start) return nullptr;
        }
        node->text_ = std::string(s_.substr(start, pos_ - start));
        return node;
    }

    void spaces() {
        while (pos_ < s_.size() &&
               (s_[pos_] == ' ' || s_[pos_] == '\t' || s_[pos_] == '\n' || s_[pos_] == '\r'))
            ++pos_;
    }
    size_t pos() const { return pos_; }
    std::string_view rest(size_t from) const { return s_.substr(from); }

private:
    // Moves past one quoted string without decoding it. A backslash skips the character after it
    // as well, so an escaped quote does not end the string.
    bool string() {
        if (pos_ >= s_.size() || s_[pos_] != '"') return false;
        for (++pos_; pos_ < s_.size(); ++pos_) {
            if (s_[pos_] == '\\') {
                ++pos_;
                continue;
            }
            if (s_[pos_] == '"') {
                ++pos_;
                return true;
            }
        }
        return false;
    }

    // A view, so the text must outlive the reader; the nodes copy what they keep.
    std::string_view s_;
    size_t pos_ = 0;
};

namespace {

std::string leadingSpaces(const std::string& s) {
    size_t n = 0;
    while (n < s.size() && (s[n] == ' ' || s[n] == '\t' || s[n] == '\n' || s[n] == '\r'))
        ++n;
    return s.substr(0, n);
}

// The spaces after the last line break of `spaces`; nothing when there is none.
std::optional<std::string> afterBreak(const std::string& spaces) {
    size_t nl = spaces.rfind('\n');
    if (nl == std::string::npos) return std::nullopt;
    return spaces.substr(nl + 1);
}

// A raw line break cannot occur inside a JSON string, so for valid JSON this alters layout and not
// values.
std::string indented(const std::string& json, const std::string& indent) {
    std::string out;
    for (char c : json) {
        out += c;
        if (c == '\n') out += indent;
    }
    return out;
}

std::string trimmed(std::string json) {
    while (!json.empty() && (json.back() == '\n' || json.back() == ' '))
        json.pop_back();
    return json;
}

std::string keyText(const std::string& key) {
    // With the replace handler, a key that is not valid UTF-8 gets replacement characters instead
    // of making dump() throw.
    return nlohmann::json(key).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) + ": ";
}

} // namespace

JsonTextNode* JsonTextNode::member(std::string_view key) const {
    if (kind_ != Kind::Object) return nullptr;
    for (auto& e : entries_)
        if (e.key == key) return e.value.get();
    return nullptr;
}

JsonTextNode* JsonTextNode::item(size_t index) const {
    if (kind_ == Kind::Scalar || index >= entries_.size()) return nullptr;
    return entries_[index].value.get();
}

size_t JsonTextNode::indexOf(const JsonTextNode* child) const {
    for (size_t i = 0; i < entries_.size(); ++i)
        if (entries_[i].value.get() == child) return i;
    return std::string::npos;
}

// The indentation of the line this node's entries start on: that of the
// entries where they stand on lines of their own, else the enclosing line's.
std::string JsonTextNode::indentOfEntries() const {
    for (auto& e : entries_)
        if (auto s = afterBreak(leadingSpaces(e.lead))) return *s;
    return indentOfClose() + "  ";
}

// Looks first at the spaces before the closing bracket: a last trail of "\n    " gives four
// spaces. Failing that, it takes the line this value starts on, then climbs the parents, ending
// with no indentation at the root.
std::string JsonTextNode::indentOfClose() const {
    if (!entries_.empty())
        if (auto s = afterBreak(entries_.back().trail)) return *s;
    if (!parent_) return "";
    size_t i = parent_->indexOf(this);
    if (i != std::string::npos)
        if (auto s = afterBreak(leadingSpaces(parent_->entries_[i].lead))) return *s;
    return parent_->indentOfClose();
}

// Changes the node in place: pointers to it stay valid, those to its old children do not. The text
// must begin with the value itself, because value() skips no leading spaces.
void JsonTextNode::replace(const std::string& json) {
    // Lines below the first are indented as this value's own line is.
    std::string indent;
    if (parent_) {
        size_t i = parent_->indexOf(this);
        auto s = i != std::string::npos ? afterBreak(leadingSpaces(parent_->entries_[i].lead)) : std::nullopt;
        indent = s ? *s : parent_->indentOfClose();
    }
    std::string text = indented(trimmed(json), indent);
    JsonTextReader reader(text);
    auto made = reader.value(0);
    JsonTextNode* parent = parent_;
    if (!made) {
        // Not JSON (a caller's fault): kept as the text it was given.
        kind_ = Kind::Scalar;
        entries_.clear();
        text_ = text;
        return;
    }
    kind_ = made->kind_;
    text_ = std::move(made->text_);
    entries_ = std::move(made->entries_);
    // The children still point at the temporary node, which is destroyed on return.
    for (auto& e : entries_)
        e.value->parent_ = this;
    parent_ = parent;
}

// Inserts an entry with spacing copied from its neighbours; an index past the end appends. The
// node must already be an object or array, as kind_ is not changed here. The reference points into
// entries_, so it lasts until that vector next changes.
JsonTextNode::Entry& JsonTextNode::place(Entry e, size_t index) {
    size_t n = entries_.size();
    if (index > n) index = n;
    std::string keyPart = kind_ == Kind::Object ? keyText(e.key) : "";
    if (n == 0) {
        e.lead = keyPart;
        text_.clear();
    } else {
        bool lines = afterBreak(leadingSpaces(entries_[0].lead)).has_value() ||
                     (n > 1 && afterBreak(leadingSpaces(entries_[1].lead)).has_value());
        std::string sep = lines ? "\n" + indentOfEntries() : " ";
        // With two or more entries the gap before the second is the pattern to copy; the guess
        // above then serves just a single entry. "[1]" has no break, so appending 2 gives "[1,
        // 2]".
        if (n > 1) sep = leadingSpaces(entries_[1].lead);
        if (index == 0) {
            std::string first = leadingSpaces(entries_[0].lead);
            e.lead = first + keyPart;
            // The old first entry now follows a comma, so its opening spaces become the separator
            // while its key text stays.
            entries_[0].lead = sep + entries_[0].lead.substr(first.size());
        } else {
            e.lead = sep + keyPart;
        }
        if (index == n) {
            // The last trail holds the break before the closing bracket, so it passes to the new
            // last entry. Appending to "[\n  1\n]" thus gives "[\n  1,\n  2\n]".
            e.trail = entries_[n - 1].trail;
            entries_[n - 1].trail = n > 1 ? entries_[n - 2].trail : "";
        }
    }
    e.value->parent_ = this;
    auto it = entries_.insert(entries_.begin() + std::ptrdiff_t(index), std::move(e));
    return *it;
}

// An existing member keeps its lead, and so its position, key spelling and spacing; a new one is
// appended or placed by insertMember().
JsonTextNode& JsonTextNode::set(const std::string& key, const std::string& json) {
    if (JsonTextNode* m = member(key)) {
        m->replace(json);
        return *m;
    }
    return insertMember(key, json);
}

JsonTextNode& JsonTextNode::insertMember(const std::string& key, const std::string& json, size_t index) {
    Entry e;
    e.key = key;
    e.value = std::make_unique<JsonTextNode>();
    Entry& placed = place(std::move(e), index);
    // Runs after place() because replace() takes its indentation from the entry's lead in the
    // parent.
    placed.value->replace(json);
    return *placed.value;
}

JsonTextNode& JsonTextNode::insertItem(const std::string& json, size_t index) {
    Entry e;
    e.value = std::make_unique<JsonTextNode>();
    Entry& placed = place(std::move(e), index);
    placed.value->replace(json);
    return *placed.value;
}

// Takes a node as it stands, for instance one from take(), without re-indenting its lines. No key
// is given, so this is for arrays.
JsonTextNode& JsonTextNode::adopt(std::unique_ptr<JsonTextNode> node, size_t index) {
    Entry e;
    e.value = std::move(node);
    return *place(std::move(e), index).value;
}

// Detaches an entry's value and passes ownership to the caller; null when the index is out of
// range.
std::unique_ptr<JsonTextNode> JsonTextNode::take(size_t index) {
    if (index >= entries_.size()) return nullptr;
    size_t n = entries_.size();
    Entry gone = std::move(entries_[index]);
    if (n > 1) {
        if (index == n - 1) {
            // The new last entry inherits the spaces before the closing bracket: "[1, 2 ]" without
            // its second item becomes "[1 ]".
            entries_[index - 1].trail = gone.trail;
        } else if (index == 0) {
            Entry& next = entries_[1];
            // The new first entry takes over the spaces after the opening bracket and keeps its
            // own key text: "[1, 2]" without its first item becomes "[2]".
            next.lead = leadingSpaces(gone.lead) + next.lead.substr(leadingSpaces(next.lead).size());
        }
    }
    entries_.erase(entries_.begin() + std::ptrdiff_t(index));
    if (entries_.empty()) text_.clear();
    gone.value->parent_ = nullptr;
    // A member of a local is not moved implicitly, and a unique_ptr cannot be copied.
    return std::move(gone.value);
}

// Removes the first match; with a duplicated key the later one stays and is what member() finds
// next.
bool JsonTextNode::eraseMember(std::string_view key) {
    for (size_t i = 0; i < entries_.size(); ++i)
        if (entries_[i].key == key) {
            erase(i);
            return true;
        }
    return false;
}

void JsonTextNode::write(std::string& out) const {
    if (kind_ == Kind::Scalar) {
        out += text_;
        return;
    }
    out += kind_ == Kind::Object ? '{' : '[';
    if (entries_.empty()) out += text_;
    for (size_t i = 0; i < entries_.size(); ++i) {
        const Entry& e = entries_[i];
        out += e.lead;
        e.value->write(out);
        out += e.trail;
        if (i + 1 < entries_.size()) out += ',';
    }
    out += kind_ == Kind::Object ? '}' : ']';
}

std::optional<JsonTextTree> JsonTextTree::read(std::string_view text) {
    JsonTextReader reader(text);
    JsonTextTree tree;
    reader.spaces();
    tree.before = std::string(text.substr(0, reader.pos()));
    tree.root = reader.value(0);
    if (!tree.root) return std::nullopt;
    size_t end = reader.pos();
    reader.spaces();
    // Anything but spaces after the root value refuses the whole text.
    if (reader.pos() != text.size()) return std::nullopt;
    tree.after = std::string(text.substr(end));
    return tree;
}

// Follows a JSON pointer from the root; an empty pointer is the root itself. "/a~1b/0" looks up
// member "a/b", then item 0.
JsonTextNode* JsonTextTree::at(std::string_view pointer) const {
    JsonTextNode* node = root.get();
    while (node && !pointer.empty()) {
        if (pointer[0] != '/') return nullptr;
        pointer.remove_prefix(1);
        size_t slash = pointer.find('/');
        std::string_view raw = pointer.substr(0, slash);
        pointer = slash == std::string_view::npos ? std::string_view() : pointer.substr(slash);
        std::string token;
        // Unescaping comes after the split at "/", so a "~1" inside a key is not taken for a
        // separator.
        for (size_t i = 0; i < raw.size(); ++i) {
            if (raw[i] == '~' && i + 1 < raw.size()) {
                token += raw[i + 1] == '1' ? '/' : '~';
                ++i;
            } else {
                token += raw[i];
            }
        }
        if (node->isObject()) {
            node = node->member(token);
        } else if (node->isArray()) {
            size_t index = 0;
            bool digits = !token.empty();
            for (char c : token) {
                if (c < '0' || c > '9') digits = false;
                // "12" builds 1, then 1 * 10 + 2 = 12. Another character yields a meaningless
                // index, which is dropped because digits is false.
                index = index * 10 + size_t(c - '0');
            }
            node = digits ? node->item(index) : nullptr;
        } else {
            return nullptr;
        }
    }
    return node;
}

std::string JsonTextTree::write() const {
    std::string out = before;
    if (root) root->write(out);
    out += after;
    return out;
}

} // namespace peel
