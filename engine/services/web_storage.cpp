#include "engine/services/web_storage.h"

#include <dirent.h>
#include <emscripten/emscripten.h>
#include <sys/stat.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "engine/core/log.h"

namespace peel {
namespace {

WebStorage* g_storage = nullptr;
std::function<void(bool)>* g_ready = nullptr;
std::filesystem::path* g_folder = nullptr;

// clang-format off
EM_JS(void, peel_web_storage_mount, (const char* folder), {
    var path = UTF8ToString(folder);
    Module.peelStorageError = "";
    try {
        FS.mkdirTree(path);
        FS.mount(IDBFS, {}, path);
    } catch (e) {
        Module.peelStorageError = "cannot mount " + path + ": " + e;
        _peel_web_storage_loaded(0);
        return;
    }
    // Ask the browser to keep the data under storage pressure (granted to
    // pages added to the home screen, and to pages often visited).
    if (navigator.storage && navigator.storage.persist) navigator.storage.persist().catch(function() {});
    FS.syncfs(true, function(err) {
        if (err) Module.peelStorageError = String(err && err.message ? err.message : err);
        _peel_web_storage_loaded(err ? 0 : 1);
    });
});

EM_JS(void, peel_web_storage_write, (), {
    FS.syncfs(false, function(err) {
        if (err) Module.peelStorageError = String(err && err.message ? err.message : err);
        _peel_web_storage_written(err ? 0 : 1);
    });
});

EM_JS(char*, peel_web_storage_error, (), {
    var text = Module.peelStorageError || "unknown error";
    var size = lengthBytesUTF8(text) + 1;
    var out = _malloc(size);
    stringToUTF8(text, out, size);
    return out;
});

// A page can close at any moment: what changed is written when it is hidden.
EM_JS(void, peel_web_storage_on_hide, (), {
    var hide = function(event) {
        if (document.visibilityState === "hidden" || event.type === "pagehide") _peel_web_storage_hidden();
    };
    document.addEventListener("visibilitychange", hide);
    window.addEventListener("pagehide", hide);
});
// clang-format on

std::string takeError() {
    char* text = peel_web_storage_error();
    std::string s = text ? text : "";
    std::free(text);
    return s;
}

// FNV-1a over the bytes of a value.
template <class T> void mix(uint64_t& h, const T& value) {
    const auto* p = reinterpret_cast<const unsigned char*>(&value);
    for (size_t i = 0; i < sizeof(T); ++i)
        h = (h ^ p[i]) * 0x100000001b3ull;
}

} // namespace

extern "C" {

EMSCRIPTEN_KEEPALIVE void peel_web_storage_loaded(int ok) {
    if (!ok)
        logWarning(cat("Storage: the browser's storage cannot be used for ", g_folder->string(), " (",
                       takeError(), "); progress is kept only while the page is open"));
    auto ready = std::move(*g_ready);
    delete g_ready;
    g_ready = nullptr;
    delete g_folder;
    g_folder = nullptr;
    if (ready) ready(ok != 0);
}

EMSCRIPTEN_KEEPALIVE void peel_web_storage_written(int ok) {
    if (g_storage) g_storage->writeEnded(ok != 0);
}

EMSCRIPTEN_KEEPALIVE void peel_web_storage_hidden() {
    if (g_storage) g_storage->flush();
}

} // extern "C"

void WebStorage::open(const std::filesystem::path& folder, std::function<void(bool)> ready) {
    g_ready = new std::function<void(bool)>(std::move(ready));
    g_folder = new std::filesystem::path(folder);
    peel_web_storage_mount(folder.c_str());
}

WebStorage::WebStorage(std::filesystem::path folder) : folder_(std::move(folder)) {
    written_ = fingerprint(); // as it was just read from IndexedDB
    g_storage = this;
    static bool listening = false;
    if (!listening) peel_web_storage_on_hide();
    listening = true;
}

WebStorage::~WebStorage() {
    if (g_storage == this) g_storage = nullptr;
}

uint64_t WebStorage::fingerprint() const {
    // A renamed-over file is a new node with a new number; an appended one
    // grows. Either changes this.
    uint64_t h = 0xcbf29ce484222325ull;
    DIR* dir = opendir(folder_.c_str());
    if (!dir) return h;
    std::string& path = scratch_;
    path = folder_.string() + "/";
    size_t base = path.size();
    while (dirent* e = readdir(dir)) {
        if (std::strcmp(e->d_name, ".") == 0 || std::strcmp(e->d_name, "..") == 0) continue;
        path.resize(base);
        path += e->d_name;
        struct stat st {};
        if (stat(path.c_str(), &st) != 0) continue;
        for (const char* c = e->d_name; *c; ++c)
            mix(h, *c);
        mix(h, st.st_ino);
        mix(h, st.st_size);
        mix(h, st.st_mtim.tv_sec);
        mix(h, st.st_mtim.tv_nsec);
    }
    closedir(dir);
    return h;
}

void WebStorage::endFrame(Engine&) {
    flush();
}

void WebStorage::flush() {
    if (busy_) return; // the write under way ends with a look for more
    uint64_t now = fingerprint();
    if (now == written_ || (failed_ && now == failedAt_)) return;
    busy_ = true;
    writing_ = now;
    peel_web_storage_write();
}

void WebStorage::writeEnded(bool ok) {
    busy_ = false;
    if (!ok) {
        if (!failed_)
            logWarning(cat("Storage: ", folder_.string(), " could not be written to the browser's storage (",
                           takeError(), "); it is tried again after the next change"));
        failed_ = true;
        failedAt_ = writing_;
        return;
    }
    written_ = writing_;
    failed_ = false;
    flush(); // what changed while it was written
}

} // namespace peel
