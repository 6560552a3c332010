#pragma once
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "engine/scene/json_reader.h"
#include "engine/services/kept_file.h"

namespace peel {

// The controls players rebound while playing, kept per player in a JSON
// file beside the settings and read at the next start:
//   {"Player0": {"Jump": {"Keyboard": {"Name": "J"}}}}
// that is player, virtual input, device, then the device's control-name
// fields. Only what a player changed is kept, so the scene's own defaults
// still reach everything else. Entries this scene has no place for stay in
// the file for the scenes that do.
class InputBindings {
public:
    struct Binding {
        const std::string& player;
        const std::string& input;
        const std::string& device;
        const std::string& field;
        const std::string& control;
        std::string pointer() const; // "/Player0/Jump/Keyboard/Name"
    };

    // Without a file: bindings last for the run only.
    InputBindings() = default;
    // Reads the file: missing means none; a broken file is copied aside with
    // a warning and none are used; broken entries (a control name that names
    // no control among them) are left out, the scene's own control staying,
    // and named in one warning each: "FILE: /pointer: what". Either way a
    // copy of the file is kept aside first and what was used is written back.
    explicit InputBindings(std::filesystem::path file);

    // Where the bindings are kept for a settings file: beside it.
    static std::filesystem::path besideSettings(const std::filesystem::path& settingsFile);
    // Why `file` cannot hold bindings at all (a folder, a FIFO, unreadable),
    // in the words of the warning a start would log; empty when it can.
    static std::string problemAt(const std::filesystem::path& file);

    const std::filesystem::path* path() const { return file_ ? &file_->path() : nullptr; }
    // Where a broken file (or the copy of a partly used one) was put; empty when none was.
    std::filesystem::path movedAside() const { return file_ ? file_->movedAside() : std::filesystem::path(); }
    void forEach(const std::function<void(const Binding&)>& fn) const;
    std::optional<std::string> find(const std::string& player, const std::string& input,
                                    const std::string& device, const std::string& field) const;
    // Keeps a rebinding and writes the file at once; false when the write failed.
    bool set(const std::string& player, const std::string& input, const std::string& device,
             const std::string& field, const std::string& control);
    // Forgets the rebindings of a player that `which` picks (back to the
    // scene's defaults) and writes the file when any went.
    bool clear(const std::string& player, const std::function<bool(const Binding&)>& which);
    std::string text() const;

private:
    void read();
    bool save();

    std::optional<KeptFile> file_;
    Json doc_ = Json::object();
};

} // namespace peel
