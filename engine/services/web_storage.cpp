#include "engine/services/web_storage.h"

#include <emscripten/emscripten.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include "engine/core/log.h"

namespace peel {
namespace {

WebStorage* g_storage = nullptr;
std::function<void(bool)>* g_ready = nullptr;
std::filesystem::path* g_folder = nullptr;
bool g_openFailed = false; // no storage at all this session: nothing to write to
bool g_migrated = false;   // the folder came from the older storage layout: store it anew
uint64_t g_changes = 0;    // changes to the folder's files so far (the page counts them as they happen)

constexpr double RetryMs = 2000;
// Longer than the page's own limit on a write (5 s): only a write the browser
// never ends at all reaches it.
constexpr double StuckMs = 8000;

// Records live in one object store, keyed by the file's full path; a record
// is the file's bytes. Builds before this one kept the folder in the
// file-system layer's own database (named after the folder, store
// "FILE_DATA"): a first start with nothing stored takes the files from there.
// clang-format off
EM_JS(void, peel_web_storage_mount, (const char* folder), {
    var path = UTF8ToString(folder);
    var store = Module.peelStore = { db: null, folder: path, error: "", channel: null,
        tab: Math.random().toString(36).slice(2) + Date.now().toString(36) };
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
        // The files just read are as stored; taken over from the older
        // layout, they are all still to be stored.
        if (!migrated) store.dirty = {};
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
    // Every change to a file of the folder is noted as it happens, so that
    // a frame in which none changed does no file-system work to find out.
    var inFolder = function(p) {
        if (p && typeof p === "object") { try { p = FS.getPath(p); } catch (e) { return false; } }
        return typeof p === "string" && (p === path || p.lastIndexOf(path + "/", 0) === 0);
    };
    // The files changed since the last write: only they are stored, so that
    // a tab never puts back another tab's copy of a file it did not change.
    store.dirty = {};
    var touched = function(p) {
        if (!inFolder(p)) return;
        if (typeof p === "object") p = FS.getPath(p);
        store.dirty[p] = true;
        _peel_web_storage_touched();
    };
    var writes = function(flags) {
        // O_WRONLY, O_RDWR, O_CREAT, O_TRUNC, O_APPEND, or a mode string that writes
        return typeof flags === "string" ? /[wa+]/.test(flags) : ((flags | 0) & 0x643) !== 0;
    };
    var wrap = function(name, note) {
        var real = FS[name];
        if (typeof real !== "function") return;
        FS[name] = function() {
            var result = real.apply(this, arguments);
            note.apply(null, arguments);
            return result;
        };
    };
    wrap("open", function(p, flags) { if (writes(flags)) touched(p); });
    wrap("write", function(stream) { if (stream) touched(stream.path); });
    wrap("rename", function(from, to) { touched(from); touched(to); });
    wrap("unlink", touched);
    wrap("rmdir", touched);
    wrap("truncate", touched);
    wrap("ftruncate", function(fd) { var s = FS.getStream(fd); if (s) touched(s.path); });
    wrap("symlink", function(target, link) { touched(link); });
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
            store.channel.onmessage = function(event) {
                var m = event.data;
                if (m && m.from === store.tab) return; // never this tab's own write
                _peel_web_storage_joined();
            };
        }
    };
});

// One readwrite transaction: the stored copies of the merged files are read
// and joined first, then every file of the folder whose bytes differ from its
// record is put, and records of files no longer there are deleted. `id`
// names the write in every call back, so that the end of a write given up on
// is never taken for the end of a later one.
EM_JS(void, peel_web_storage_write, (int id), {
    var store = Module.peelStore;
    var ended = false;
    var tx = null;
    var dirty = null; // the changed files this write stores
    var handBack = function() {
        if (!dirty) return;
        for (var k in dirty) store.dirty[k] = true;
        dirty = null;
    };
    var finish = function(ok, changed, why) {
        if (ended) return;
        ended = true;
        if (!ok) { store.error = why; handBack(); }
        _peel_web_storage_written(id, ok ? 1 : 0, changed ? 1 : 0);
    };
    if (!store || !store.db) { finish(false, false, "the browser's storage is closed"); return; }
    store.error = "";
    var changed = false;
    var made = false; // the joins ran and the changed files were put
    var late = false;
    // The game gave up on this write: it ends here, whatever the browser
    // says of it later.
    store.current = { id: id, giveUp: function() {
        if (ended) return;
        ended = true;
        handBack();
        try { if (tx) tx.abort(); } catch (e) {}
    } };
    try {
        tx = store.db.transaction("files", "readwrite");
        tx.oncomplete = function() {
            // A transaction that ended before its reads came back stored nothing.
            if (!made) { finish(false, false, "the browser ended the write before it was made"); return; }
            finish(true, changed);
            // The other tabs join it in; this tab's own channel never hears
            // its message, and a tab whose join changes nothing stores nothing
            // and so tells no one.
            if (changed && store.channel) store.channel.postMessage({ from: store.tab, write: id });
        };
        tx.onabort = function() {
            // Taken back here (a put refused, or too slow): the reason is the refusal's.
            finish(false, false, late ? "the browser did not finish the write within 5 s"
                : tx.error ? store.describe(tx.error) : store.error || "the write was taken back");
        };
    } catch (e) { finish(false, false, store.describe(e)); return; }
    // A browser that neither commits nor refuses in a while (seen when its
    // quota has just changed) has the write taken back; the abort's event
    // ends it. One that is already committing ends with its completion.
    setTimeout(function() {
        if (ended) return;
        late = true;
        try { tx.abort(); } catch (e) {}
    }, 5000);
    var same = function(a, b) {
        if (!a || !b || a.length !== b.length) return false;
        for (var i = 0; i < a.length; i++) if (a[i] !== b[i]) return false;
        return true;
    };
    try {
        var files = tx.objectStore("files");
        var keys = files.getAllKeys(store.range());
        var values = files.getAll(store.range());
    } catch (e) {
        store.error = store.describe(e);
        try { tx.abort(); } catch (ignored) { finish(false, false, store.error); }
        return;
    }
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
                _peel_web_storage_merge(id, name, at, data.length);
                _free(name);
                _free(at);
            }
            _peel_web_storage_merged(id);
            // What changed up to here (the joins included) is this write's;
            // a failed write hands it on to the next.
            dirty = store.dirty;
            store.dirty = {};
            Object.keys(dirty).forEach(function(full) {
                if (full.lastIndexOf(store.folder + "/", 0) !== 0 || full.indexOf("/", store.folder.length + 1) >= 0) return;
                var node = null;
                try { node = FS.stat(full); } catch (e) {}
                if (node && FS.isFile(node.mode)) {
                    var data = FS.readFile(full);
                    if (same(stored[full], data)) return;
                    files.put(data, full);
                    changed = true;
                } else if (!node && stored[full]) {
                    files.delete(full);
                    changed = true;
                }
            });
            made = true;
        } catch (e) {
            store.error = store.describe(e);
            try { tx.abort(); } catch (ignored) { finish(false, false, store.error); }
        }
    };
});

EM_JS(void, peel_web_storage_give_up, (int id), {
    var current = Module.peelStore && Module.peelStore.current;
    if (current && current.id === id) current.giveUp();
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
        else _peel_web_storage_joined();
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

} // namespace

extern "C" {

EMSCRIPTEN_KEEPALIVE void peel_web_storage_touched() {
    ++g_changes;
}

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

EMSCRIPTEN_KEEPALIVE void peel_web_storage_merge(int id, const char* file, const char* data, int size) {
    if (g_storage) g_storage->merge(id, file, std::string(data, size_t(size)));
}

EMSCRIPTEN_KEEPALIVE void peel_web_storage_merged(int id) {
    if (g_storage) g_storage->merged(id);
}

EMSCRIPTEN_KEEPALIVE void peel_web_storage_written(int id, int ok, int changed) {
    if (g_storage) g_storage->writeEnded(id, ok != 0, changed != 0);
}

EMSCRIPTEN_KEEPALIVE void peel_web_storage_hidden() {
    if (g_storage) g_storage->flush();
}

// The page came back to the front, or another tab stored something: what is
// stored now is joined in.
EMSCRIPTEN_KEEPALIVE void peel_web_storage_joined() {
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
    written_ = g_migrated ? g_changes - 1 : g_changes;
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

namespace {

std::string readWhole(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

} // namespace

void WebStorage::appendOnly(const std::filesystem::path& file) {
    struct Log {
        std::filesystem::path file;
        std::string stored;  // the file as this tab last knew it stored
        std::string joining; // what the write under way stores
    };
    auto log = std::make_shared<Log>();
    log->file = file;
    // As read from the browser's storage; taken over from the older layout,
    // none of it is stored yet.
    if (!g_migrated) log->stored = readWhole(file);
    mergeBeforeWriting(
        file,
        [log](const std::string& stored) {
            std::string mine = readWhole(log->file);
            // The lines this tab added since it last stored, after what is stored now.
            std::string added = mine.compare(0, log->stored.size(), log->stored) == 0
                                    ? mine.substr(std::min(log->stored.size(), mine.size()))
                                    : mine;
            std::string joined = stored;
            if (!joined.empty() && joined.back() != '\n' && !added.empty()) joined += '\n';
            joined += added;
            log->joining = joined;
            if (joined == mine) return;
            std::ofstream out(log->file, std::ios::binary | std::ios::trunc);
            out << joined;
        },
        [log](bool ok) {
            if (ok) log->stored = log->joining;
        });
}

uint64_t WebStorage::changes() {
    return g_changes;
}

bool WebStorage::settled() const {
    return !busy_ && g_changes == written_;
}

void WebStorage::endFrame(Engine&) {
    if (g_openFailed) return; // nowhere to write: the notice said so
    const double now = emscripten_get_now();
    if (busy_) {
        // A write the browser never ended, not even by its own time limit:
        // given up on, and tried again like one that failed.
        if (now - startedAt_ < StuckMs) return;
        abandon();
        return;
    }
    if (failed_) {
        if (now >= retryAt_) flush(true);
    } else if (g_changes != written_) {
        flush();
    }
}

void WebStorage::flush(bool always) {
    if (g_openFailed) return;
    if (busy_) {
        again_ = true; // the write under way ends with another
        return;
    }
    if (!always && g_changes == written_) return;
    busy_ = true;
    again_ = false;
    merged_ = false;
    for (auto& [file, m] : merges_)
        m.given = false;
    writing_ = g_changes;
    startedAt_ = emscripten_get_now();
    peel_web_storage_write(++writeId_);
}

void WebStorage::merge(int id, const std::string& file, const std::string& stored) {
    if (!busy_ || id != writeId_) return;
    auto it = merges_.find(file);
    if (it == merges_.end()) return;
    it->second.given = true;
    it->second.merge(stored);
}

void WebStorage::merged(int id) {
    if (!busy_ || id != writeId_) return;
    for (auto& [file, m] : merges_)
        if (!m.given) m.merge(std::string());
    merged_ = true;
    // The joined files are what this write stores.
    writing_ = g_changes;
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

void WebStorage::ended(bool ok) {
    busy_ = false;
    // Only a write whose join ran tells the merged files how it went: one
    // that ended before it leaves their view of the stored copy as it was.
    if (merged_)
        for (auto& [file, m] : merges_)
            if (m.written) m.written(ok);
    merged_ = false;
}

void WebStorage::abandon() {
    peel_web_storage_give_up(writeId_);
    ++writeId_; // whatever the browser says of it later is not heard
    ended(false);
    ++abandoned_;
    logWarning(cat("Storage: the browser did not end a write of ", folder_.string(), " in ", StuckMs / 1000,
                   " s; it is tried again"));
    failed("the browser did not answer");
}

void WebStorage::writeEnded(int id, bool ok, bool) {
    if (!busy_ || id != writeId_) return;
    ended(ok);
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
    if (again_ || g_changes != written_) flush(again_); // what changed while it was written
}

} // namespace peel
