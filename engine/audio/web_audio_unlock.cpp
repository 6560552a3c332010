#include "engine/audio/web_audio_unlock.h"

#include <emscripten/emscripten.h>

namespace peel {
namespace {

// emscripten's OpenAL keeps a Web Audio context per OpenAL context in AL.contexts.
// 1 once there are contexts and all of them play.
// clang-format off
EM_JS(int, peel_web_resume_audio, (), {
    if (typeof AL === "undefined" || !AL.contexts) return 0;
    var contexts = 0;
    var waiting = 0;
    for (var id in AL.contexts) {
        var ctx = AL.contexts[id] && AL.contexts[id].audioCtx;
        if (!ctx) continue;
        contexts++;
        if (ctx.state !== "running") {
            waiting++;
            ctx.resume().catch(function() {});
        }
    }
    return contexts > 0 && waiting == 0 ? 1 : 0;
});

// 1 when a context was playing (or on its way to) and is now suspended.
EM_JS(int, peel_web_suspend_audio, (), {
    if (typeof AL === "undefined" || !AL.contexts) return 0;
    var any = 0;
    for (var id in AL.contexts) {
        var ctx = AL.contexts[id] && AL.contexts[id].audioCtx;
        if (ctx && ctx.state !== "closed") {
            if (ctx.state === "running") any = 1;
            ctx.suspend().catch(function() {});
        }
    }
    return any;
});
// clang-format on

bool g_running = false;
bool g_suspended = false; // hidden while it played

} // namespace

void resumeBrowserAudio() {
    if (g_running) return;
    g_running = peel_web_resume_audio() == 1;
}

void pageAudioHidden(bool hidden) {
    if (hidden) {
        // A resume asked for by a gesture may still be on its way: the
        // contexts are suspended whatever they are doing.
        if (peel_web_suspend_audio() || g_running) g_suspended = true;
        g_running = false;
    } else if (g_suspended) {
        g_suspended = false;
        resumeBrowserAudio();
    }
}

} // namespace peel
