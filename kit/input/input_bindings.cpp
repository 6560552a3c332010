/*
 * Keeps rebound controls as a four-level JSON document: player, input, device, field. Construction
 * with a file reads it, prunes what is not a binding and, when something was wrong, sets the old
 * content aside before writing back what remains. From then on the document in memory is what the
 * lookups answer from, and each change is saved in full at once. The code that walks the document
 * relies on the shape the pruning leaves: objects down to the fields, strings below them.
 */
#include "kit/input/input_bindings.h"

#include <vector>

#include "engine/core/log.h"
#include "engine/scene/json_reader.h"
#include "kit/input/named_control.h"

namespace peel {
namespace {

// What each level below the top holds.
constexpr const char* expectedAt[] = {"expected an object of virtual inputs", "expected an object of devices",
                                      "expected an object of control-name fields"};

constexpr const char* label = "Bindings file";

} // namespace

std::string InputBindings::Binding::pointer() const {
    return jsonAt(jsonAt(jsonAt(jsonAt("", player), input), device), field);
}

std::filesystem::path InputBindings::besideSettings(const std::filesystem::path& settingsFile) {
    return settingsFile.parent_path() / "bindings.json";
}

std::string InputBindings::problemAt(const std::filesystem::path& file) {
    return KeptFile::problemAt(file, label);
}

InputBindings::InputBindings(std::filesystem::path file)
    : file_(KeptFile(std::move(file), label, "rebindings of this run are not kept")) {
    read();
}

// Leaves doc_ as an empty object when there is no text, no valid JSON or no top-level object. In
// the last two cases save() then writes that empty object, so setAside() has to come first or the
// broken content would be lost.
void InputBindings::read() {
    std::optional<std::string> text = file_->read();
    if (!text) return;
    JsonReader reader(file_->path().string());
    if (!reader.parse(*text)) {
        file_->setAside("is not valid JSON (" + reader.summary() + ")");
        save();
        return;
    }
    Json doc = reader.root();
    if (!doc.is_object()) {
        file_->setAside("does not hold a JSON object");
        save();
        return;
    }
    // Four levels of objects down to the control names; anything else is
    // left out. Duplicate keys were reported by the parser: the first stands.
    auto prune = [&](auto& self, Json& node, const std::string& where, int depth) -> void {
        // No increment in the loop header: erase() already returns the following entry, and
        // stepping again would skip it.
        for (auto it = node.begin(); it != node.end();) {
            std::string at = jsonAt(where, it.key());
            bool bad = false;
            // Depths 0 to 2 are the values under a player, an input and a device, each of which
            // must be an object; depth 3 is the control name itself.
            if (depth < 3) {
                if (!it->is_object()) {
                    reader.error(at, cat(expectedAt[depth], ", got ", describeJson(*it)));
                    bad = true;
                } else {
                    // The lambda receives itself as an argument because it cannot name itself in
                    // its own body.
                    self(self, *it, at, depth + 1);
                    // An object left empty goes too, without an error of its own. For {"Player0":
                    // {"Jump": {"Keyboard": {"Name": 5}}}} one error is reported for Name, then
                    // Keyboard, Jump and Player0 vanish in turn.
                    bad = it->empty();
                }
            } else if (!it->is_string()) {
                reader.error(at, "expected a control name (a string), got " + describeJson(*it));
                bad = true;
            } else if (!namesControl(it->get_ref<const std::string&>())) {
                // A name that reads nothing would leave the input dead: the scene's own control stays.
                reader.error(at, "expected a control name, got " + showJson(*it) +
                                     ", which names no key, button or axis; the scene's control is kept");
                bad = true;
            }
            if (bad)
                it = node.erase(it);
            else
                ++it;
        }
    };
    prune(prune, doc, "", 0);
    // Stored before the save below, which writes doc_ and would otherwise replace the file with an
    // empty object.
    doc_ = std::move(doc);
    if (reader.ok()) return;
    for (const std::string& e : reader.errors())
        logWarning(e);
    size_t n = reader.errorCount();
    file_->keepCopy(cat(n, n == 1 ? " entry is" : " entries are", " not bindings and left out"));
    // What was used goes back clean, so the warnings do not come at every start.
    save();
}

// The Binding holds references into the document, so fn must copy what it wants to keep and must
// not change the bindings during the walk.
void InputBindings::forEach(const std::function<void(const Binding&)>& fn) const {
    for (auto& [player, inputs] : doc_.items())
        for (auto& [input, devices] : inputs.items())
            for (auto& [device, fields] : devices.items())
                for (auto& [field, control] : fields.items())
                    fn(Binding{player, input, device, field, control.get_ref<const std::string&>()});
}

std::optional<std::string> InputBindings::find(const std::string& player, const std::string& input,
                                               const std::string& device, const std::string& field) const {
    // Goes level by level with find(), since operator[] would insert the missing levels, as set()
    // below wants it to.
    auto p = doc_.find(player);
    if (p == doc_.end()) return std::nullopt;
    auto i = p->find(input);
    if (i == p->end()) return std::nullopt;
    auto d = i->find(device);
    if (d == i->end()) return std::nullopt;
    auto f = d->find(field);
    if (f == d->end()) return std::nullopt;
    return f->get<std::string>();
}

bool InputBindings::set(const std::string& player, const std::string& input, const std::string& device,
                        const std::string& field, const std::string& control) {
    doc_[player][input][device][field] = control;
    return save();
}

// True also covers an unknown player or nothing picked, as no write was needed; false means that
// the save failed.
bool InputBindings::clear(const std::string& player, const std::function<bool(const Binding&)>& which) {
    auto p = doc_.find(player);
    if (p == doc_.end()) return true;
    bool changed = false;
    for (auto i = p->begin(); i != p->end();) {
        for (auto d = i->begin(); d != i->end();) {
            for (auto f = d->begin(); f != d->end();) {
                if (which(Binding{player, i.key(), d.key(), f.key(), f->get_ref<const std::string&>()})) {
                    f = d->erase(f);
                    changed = true;
                } else {
                    ++f;
                }
            }
            // Drops a device once its last field is gone, and the lines below do the same for
            // inputs and the player, so no empty objects pile up in the file.
            d = d->empty() ? i->erase(d) : std::next(d);
        }
        i = i->empty() ? p->erase(i) : std::next(i);
    }
    if (p->empty()) doc_.erase(p);
    return changed ? save() : true;
}

std::string InputBindings::text() const {
    return doc_.dump(2) + "\n";
}

// Without a file there is nothing that can fail, so bindings kept for the run only report success.
bool InputBindings::save() {
    return file_ ? file_->write(text()) : true;
}

} // namespace peel
