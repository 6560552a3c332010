/*
 * Splits a scene load between a worker and the calling thread. A first job reads and parses the
 * file; load() waits for it, compares the file stamps and builds the objects; a second job fills
 * in the origin and frees the parsed data. The Read struct carries the state from one stage to the
 * next and is held by shared_ptr, so a job does not depend on the PreparedScene for it.
 */
#include "engine/scene/prepared_scene.h"

#include <optional>
#include <system_error>
#include <utility>

#include "engine/scene/asset_paths.h"
#include "engine/scene/json_reader.h"
#include "engine/scene/regular_file.h"
#include "engine/scene/scene_builder.h"
#include "engine/scene/scene_origin.h"
#include "engine/scene/scene_parser.h"

namespace peel {

namespace fs = std::filesystem;

namespace {
// What a file was when it was read: a later change shows in either.
struct FileStamp {
    fs::path file;
    fs::file_time_type written;
    std::uintmax_t size = 0;
    bool operator==(const FileStamp&) const = default;
};

// A failed query leaves a fixed value instead of an error. A file that is missing at both
// stampings therefore compares equal, and its read failure is reported without a second attempt.
FileStamp stampOf(const fs::path& file) {
    std::error_code ec;
    FileStamp s{file, fs::last_write_time(file, ec), 0};
    if (ec) s.written = {};
    s.size = fs::file_size(file, ec);
    if (ec) s.size = 0;
    return s;
}
} // namespace

struct PreparedScene::Read {
    std::optional<std::string> text;
    std::string why; // when the file could not be read
    SceneParser parser;
    std::vector<FileStamp> stamps; // the scene file, then its templates
    std::optional<SceneBuilder> builder;

    void run(const fs::path& file, const std::string& fileName) {
        // Stamped before the read, so that a change made to the scene file while it is being read
        // shows up in the later comparison.
        stamps.push_back(stampOf(file));
        text = readRegularFile(file, why);
        if (text) parser.readDocument(*text, fileName, "read");
        for (const fs::path& t : parser.templateFiles)
            stamps.push_back(stampOf(t));
    }
    bool unchanged() const {
        for (const FileStamp& s : stamps)
            if (!(stampOf(s.file) == s)) return false;
        return true;
    }
};

PreparedScene::PreparedScene(SceneWorker& worker, fs::path file)
    : worker_(worker), file_(std::move(file)), fileName_(displayPath(file_)),
      read_(std::make_shared<Read>()) {
    reading_ = worker_.post([read = read_, file = file_, name = fileName_] { read->run(file, name); });
}

PreparedScene::~PreparedScene() {
    reading_.cancel();
    settle();
}

void PreparedScene::finish() {
    reading_.wait();
}

void PreparedScene::settle() {
    settling_.wait();
}

SceneLoadResult PreparedScene::load(Scene& scene, const SceneLoadOptions& options) {
    finish();
    // The move leaves read_ null, so a second load() goes through loadSceneFile.
    std::shared_ptr<Read> read = std::move(read_);
    if (!read || !read->unchanged()) return loadSceneFile(scene, file_, options);
    if (!read->text) return SceneLoadResult{{fileProblem(fileName_, "", read->why)}, {}, {}, nullptr};
    if (read->parser.failed())
        return SceneLoadResult{read->parser.errors, {}, read->parser.warnings, nullptr};
    // The builder is kept inside the Read because record() uses it, and the parser's plan it
    // refers to, after load() has returned.
    SceneBuilder& builder = read->builder.emplace(scene, read->parser.plan(), fileName_);
    // The null origin keeps build() from recording here; the job below does it.
    SceneLoadResult result = builder.build(nullptr, &options, nullptr);
    result.warnings = read->parser.warnings;
    std::shared_ptr<SceneOrigin> origin;
    if (result.ok()) {
        origin = std::make_shared<SceneOrigin>();
        origin->file = file_;
        result.origin = origin;
    }
    // Writing down what was made and freeing the read are left to the
    // worker, which read it; settle() waits for them.
    settling_ = worker_.post([read = std::move(read), origin]() mutable {
        if (origin) {
            read->builder->record(*origin);
            origin->text = std::move(*read->text);
        }
        read.reset();
    });
    return result;
}

} // namespace peel
