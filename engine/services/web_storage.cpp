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
bool g_openFailed = false; // no storage at all this session: nothing to write to
bool g_migrated = false;   // the folder came from the older storage layout: store it anew

constexpr double RetryMs = 2000;

// Records live in one object store, keyed by the file's full path; a record
// is the file's bytes. Builds before this one kept the folder in the
// file-system layer's own database (named after the folder, store
// "FILE_DATA"): a first start with nothing stored takes the files from there.
// clang-format off
EM_JS(void, peel_web_storage_mount, (const char* folder), {
    var path = UTF8ToString(folder);
    var store = Module.peelStore = { db: null, folder: path, error: "", channel: null };
    var describe = function(e) {
        if (!e) return "unknown error";
        return (e.name ? e.name + ": " : "") + (e.message || String(e));
    };
    var range = function() { return IDBKeyRange.bound(path + "/", path + "/" + String.fromCharCode(0xffff)); };
    var put = function(file, data) {
        var slash = file.lastIndexOf("/");
        try { FS.mkdirTree(file.substring(0, slash)); } catch (e) {}
        FS.writeFile(file, data);
    };
    var done = function(ok, migrated, why) {
        if (!ok) store.error = why;
        _peel_web_storage_opened(ok ? 1 : 0, migrated ? 1 : 0);
    };
    store.describe = describe;
    store.cstring = function(text) {
        var size = lengthBytesUTF8(text) + 1;
        var out = _malloc(size);
        stringToUTF8(text, out, size);
        return out;
    };
    store.range = range;
    try { FS.mkdirTree(path); } catch (e) {}
    var idb = null;
    try { idb = window.indexedDB || null; } catch (e) { idb = null; }
    if (!idb) { done(false, false, "this browser offers no IndexedDB"); return; }
    // The older layout, read once when nothing is stored the new way.
    var migrate = function() {
        var request;
        try { request = idb.open(path); } catch (e) { done(true, false); return; }
        var fresh = false;
        request.onupgradeneeded = function() { fresh = true; };
        request.onerror = function() { done(true, false); };
        request.onsuccess = function() {
            var old = request.result;
            if (fresh || !old.objectStoreNames.contains("FILE_DATA")) {
                old.close();
                if (fresh) idb.deleteDatabase(path);
                done(true, false);
                return;
            }
            try {
                var tx = old.transaction("FILE_DATA", "readonly");
                var keys = tx.objectStore("FILE_DATA").getAllKeys(range());
                var all = tx.objectStore("FILE_DATA").getAll(range());
                tx.oncomplete = function() {
                    var found = false;
                    all.result.forEach(function(entry, i) {
                        if (entry && entry.contents) { put(keys.result[i], entry.contents); found = true; }
                    });
                    old.close();
                    done(true, found);
                };
                tx.onabort = function() { old.close(); done(true, false); };
            } catch (e) { old.close(); done(true, false); }
        };
    };
    var request;
    try { request = idb.open("peelrun", 1); } catch (e) { done(false, false, describe(e)); return; }
    request.onupgradeneeded = function() { request.result.createObjectStore("files"); };
    request.onerror = function() { done(false, false, describe(request.error)); };
    request.onblocked = function() { done(false, false, "another tab holds an older version of the storage open"); };
    request.onsuccess = function() {
        var db = request.result;
        store.db = db;
        db.onversionchange = function() { db.close(); store.db = null; };
        try {
            var tx = db.transaction("files", "readonly");
            var files = tx.objectStore("files");
            var keys = files.getAllKeys(range());
            var values = files.getAll(range());
            tx.oncomplete = function() {
                for (var i = 0; i < keys.result.length; i++) put(keys.result[i], values.result[i]);
                if (keys.result.length) done(true, false); else migrate();
            };
            tx.onabort = function() { done(false, false, describe(tx.error)); };
        } catch (e) { done(false, false, describe(e)); return; }
        // Another tab stored something: join it in now.
        if (typeof BroadcastChannel === "function") {
            store.channel = new BroadcastChannel("peelrun-storage");
            store.channel.onmessage = function() { _peel_web_storage_shown(); };
        }
    };
});

// One readwrite transaction: the stored copies of the merged files are read
// and joined first, then every file of the folder whose bytes differ from its
// record is put, and records of files no longer there are deleted.
EM_JS(void, peel_web_storage_write, (), {
    var store = Module.peelStore;
    var finish = function(ok, changed, why) {
        if (!ok) store.error = why;
        _peel_web_storage_written(ok ? 1 : 0, changed ? 1 : 0);
    };
    if (!store || !store.db) { finish(false, false, "the browser's storage is closed"); return; }
    store.error = "";
    var tx;
    try { tx = store.db.transaction("files", "readwrite"); } catch (e) { finish(false, false, store.describe(e)); return; }
    var files = tx.objectStore("files");
    var changed = false;
    var ended = false;
    tx.oncomplete = function() {
        if (ended) return;
        ended = true;
        finish(true, changed);
        if (changed && store.channel) store.channel.postMessage("written");
    };
    tx.onabort = function() {
        if (ended) return;
        ended = true;
        // Taken back here (a put refused): the reason is the refusal's.
        finish(false, false, tx.error ? store.describe(tx.error) : store.error || "the write was taken back");
    };
    // A browser that neither commits nor refuses in a while (seen when its
    // quota has just changed) has the write taken back and tried again.
    setTimeout(function() {
        if (ended) return;
        ended = true;
        try { tx.abort(); } catch (e) {}
        finish(false, false, "the browser did not finish the write within 5 s");
    }, 5000);
    var same = function(a, b) {
        if (!a || !b || a.length !== b.length) return false;
        for (var i = 0; i < a.length; i++) if (a[i] !== b[i]) return false;
        return true;
    };
    var keys = files.getAllKeys(store.range());
    var values = files.getAll(store.range());
    values.onsuccess = function() {
        try {
            var stored = {};
            for (var i = 0; i < keys.result.length; i++) {
                var key = keys.result[i], data = values.result[i];
                stored[key] = data;
                var at = _malloc(data.length + 1);
                HEAPU8.set(data, at);
                HEAPU8[at + data.length] = 0;
                var name = store.cstring(key);
                _peel_web_storage_merge(name, at, data.length);
                _free(name);
                _free(at);
            }
            _peel_web_storage_merged();
            var present = {};
            FS.readdir(store.folder).forEach(function(name) {
                if (name === "." || name === "..") return;
                var full = store.folder + "/" + name;
                if (!FS.isFile(FS.stat(full).mode)) return;
                present[full] = true;
                var data = FS.readFile(full);
                if (same(stored[full], data)) return;
                files.put(data, full);
                changed = true;
            });
            Object.keys(stored).forEach(function(key) {
                if (present[key]) return;
                files.delete(key);
                changed = true;
            });
        } catch (e) {
            store.error = store.describe(e);
            try { tx.abort(); } catch (ignored) {}
        }
    };
});

EM_JS(char*, peel_web_storage_error, (), {
    var text = (Module.peelStore && Module.peelStore.error) || "unknown error";
    var size = lengthBytesUTF8(text) + 1;
    var out = _malloc(size);
    stringToUTF8(text, out, size);
    return out;
});

EM_JS(void, peel_web_storage_tell_page, (int keeping, const char* text), {
    if (Module.onStorageNotice) Module.onStorageNotice(!!keeping, UTF8ToString(text));
});

// A page can close at any moment: what changed is written when it is hidden.
// One that comes back joins in what other tabs stored meanwhile.
EM_JS(void, peel_web_storage_on_visibility, (), {
    var hide = function(event) {
        if (document.visibilityState === "hidden" || event.type === "pagehide") _peel_web_storage_hidden();
        else _peel_web_storage_shown();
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

EMSCRIPTEN_KEEPALIVE void peel_web_storage_opened(int ok, int migrated) {
    g_openFailed = !ok;
    g_migrated = migrated != 0;
    if (!ok) {
        std::string why = takeError();
        logWarning(cat("Storage: the browser's storage cannot be used for ", g_folder->string(), " (", why,
                       "); progress is kept only while the page is open"));
        peel_web_storage_tell_page(0,
                                   cat("Progress is not being saved: this browser's storage cannot be used (",
                                       why, "). The game plays on; progress lasts while the page is open.")
                                       .c_str());
    }
    auto ready = std::move(*g_ready);
    delete g_ready;
    g_ready = nullptr;
    delete g_folder;
    g_folder = nullptr;
    if (ready) ready(ok != 0);
}

EMSCRIPTEN_KEEPALIVE void peel_web_storage_merge(const char* file, const char* data, int size) {
    if (g_storage) g_storage->merge(file, std::string(data, size_t(size)));
}

EMSCRIPTEN_KEEPALIVE void peel_web_storage_merged() {
    if (g_storage) g_storage->merged();
}

EMSCRIPTEN_KEEPALIVE void peel_web_storage_written(int ok, int changed) {
    if (g_storage) g_storage->writeEnded(ok != 0, changed != 0);
}

EMSCRIPTEN_KEEPALIVE void peel_web_storage_hidden() {
    if (g_storage) g_storage->flush();
}

EMSCRIPTEN_KEEPALIVE void peel_web_storage_shown() {
    if (g_storage) g_storage->flush(true);
}

} // extern "C"

void WebStorage::open(const std::filesystem::path& folder, std::function<void(bool)> ready) {
    g_ready = new std::function<void(bool)>(std::move(ready));
    g_folder = new std::filesystem::path(folder);
    peel_web_storage_mount(folder.c_str());
}

WebStorage::WebStorage(std::filesystem::path folder) : folder_(std::move(folder)) {
    // As it was just read from IndexedDB; files taken from the older layout
    // are still to be stored.
    written_ = g_migrated ? 0 : fingerprint();
    failed_ = g_openFailed;
    told_ = g_openFailed;
    g_storage = this;
    static bool listening = false;
    if (!listening) peel_web_storage_on_visibility();
    listening = true;
}

WebStorage::~WebStorage() {
    if (g_storage == this) g_storage = nullptr;
}

void WebStorage::mergeBeforeWriting(const std::filesystem::path& file,
                                    std::function<void(const std::string&)> merge,
                                    std::function<void(bool)> written) {
    merges_[file.string()] = Merge{std::move(merge), std::move(written)};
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
    if (g_openFailed) return; // nowhere to write: the notice said so
    if (failed_ && emscripten_get_now() >= retryAt_)
        flush(true);
    else if (!failed_)
        flush();
}

void WebStorage::flush(bool always) {
    if (g_openFailed) return;
    if (busy_) {
        again_ = true; // the write under way ends with another
        return;
    }
    if (!always && fingerprint() == written_) return;
    busy_ = true;
    again_ = false;
    for (auto& [file, m] : merges_)
        m.given = false;
    writing_ = fingerprint();
    peel_web_storage_write();
}

void WebStorage::merge(const std::string& file, const std::string& stored) {
    auto it = merges_.find(file);
    if (it == merges_.end()) return;
    it->second.given = true;
    it->second.merge(stored);
}

void WebStorage::merged() {
    for (auto& [file, m] : merges_)
        if (!m.given) m.merge(std::string());
    // The joined files are what this write stores.
    writing_ = fingerprint();
}

void WebStorage::failed(const std::string& why) {
    failed_ = true;
    retryAt_ = emscripten_get_now() + RetryMs;
    if (told_) return;
    told_ = true;
    logWarning(cat("Storage: ", folder_.string(), " could not be written to the browser's storage (", why,
                   "); the game plays on with its progress in memory and tries again every ", RetryMs / 1000,
                   " s"));
    peel_web_storage_tell_page(0, cat("Progress is not being saved: the browser refused to store it (", why,
                                      "). The game plays on and saves as soon as the browser lets it.")
                                      .c_str());
}

void WebStorage::writeEnded(bool ok, bool) {
    busy_ = false;
    for (auto& [file, m] : merges_)
        if (m.written) m.written(ok);
    if (!ok) {
        failed(takeError());
        return;
    }
    written_ = writing_;
    if (failed_) {
        logInfo(cat("Storage: ", folder_.string(), " reached the browser's storage again; progress is kept"));
        peel_web_storage_tell_page(1, "Progress is being saved again.");
    }
    failed_ = false;
    told_ = false;
    if (again_ || fingerprint() != written_) flush(again_); // what changed while it was written
}

} // namespace peel
