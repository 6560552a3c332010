#include "engine/render/display.h"

#include <emscripten/emscripten.h>
#include <emscripten/html5.h>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/render/gl_render_device.h"

// The browser's screen: WebGL 2 (OpenGL ES 3.0) on the page's canvas. The
// page sizes the canvas's drawing buffer (CSS size times the device's pixel
// ratio, capped); the device draws at whatever size that is, and the browser
// shows the frame when the animation-frame callback returns.
namespace peel {
namespace {

constexpr const char* Canvas = "#canvas";

// clang-format off
// A restored context has lost its extensions as well.
EM_JS(void, peel_web_gl_restore_extensions, (int handle), {
    var context = GL.getContext(handle);
    if (!context) return;
    context.initExtensionsDone = false;
    GL.initExtensions(context);
});

EM_JS(void, peel_web_gl_tell_page, (int lost), {
    if (Module.onGraphicsLost) Module.onGraphicsLost(!!lost);
});
// clang-format on

// The browser may take the context away at any time (a phone short of
// memory, a page long in the background) and give it back later. While it is
// gone the device draws nothing and the frames wait (the loop asks the
// device); once it is back every GPU resource is made again.
struct WebGlContext {
    EMSCRIPTEN_WEBGL_CONTEXT_HANDLE handle = 0;
    GlRenderDevice* device = nullptr;
    WebGlContext(EMSCRIPTEN_WEBGL_CONTEXT_HANDLE h, GlRenderDevice* d) : handle(h), device(d) {
        emscripten_set_webglcontextlost_callback(Canvas, this, EM_TRUE, onLost);
        emscripten_set_webglcontextrestored_callback(Canvas, this, EM_TRUE, onRestored);
    }
    ~WebGlContext() {
        emscripten_set_webglcontextlost_callback(Canvas, nullptr, EM_TRUE, nullptr);
        emscripten_set_webglcontextrestored_callback(Canvas, nullptr, EM_TRUE, nullptr);
        emscripten_webgl_destroy_context(handle);
    }

    static EM_BOOL onLost(int, const void*, void* user) {
        auto* self = static_cast<WebGlContext*>(user);
        logWarning("Video: the browser took the WebGL context away; the game waits until it is back");
        self->device->contextLost();
        peel_web_gl_tell_page(1);
        return EM_TRUE; // without this the browser never gives it back
    }

    static EM_BOOL onRestored(int, const void*, void* user) {
        auto* self = static_cast<WebGlContext*>(user);
        emscripten_webgl_make_context_current(self->handle);
        peel_web_gl_restore_extensions(self->handle);
        self->device->contextRestored();
        peel_web_gl_tell_page(0);
        return EM_TRUE;
    }
};

} // namespace

std::unique_ptr<RenderDevice> openDisplay(Engine& engine, const VideoOptions&) {
    EmscriptenWebGLContextAttributes a;
    emscripten_webgl_init_context_attributes(&a);
    a.majorVersion = 2;
    a.minorVersion = 0;
    a.alpha = EM_FALSE; // nothing of the page shows through
    // The scene is drawn straight into the canvas, with its depth buffer (a
    // frame kept to be read back is drawn off-screen and copied in, which a
    // multisampled canvas could not take).
    a.depth = EM_TRUE;
    a.stencil = EM_FALSE;
    a.antialias = EM_FALSE;
    a.preserveDrawingBuffer = EM_FALSE;
    a.powerPreference = EM_WEBGL_POWER_PREFERENCE_HIGH_PERFORMANCE;
    a.enableExtensionsByDefault = EM_TRUE;
    EMSCRIPTEN_WEBGL_CONTEXT_HANDLE context = emscripten_webgl_create_context(Canvas, &a);
    if (context <= 0) {
        logError(cat("Video: cannot create a WebGL 2 context on the page's canvas (error ", int(context),
                     "); this browser may not offer WebGL 2"));
        return nullptr;
    }
    emscripten_webgl_make_context_current(context);
    auto device = std::make_unique<GlRenderDevice>(
        true, [](int& w, int& h) { emscripten_get_canvas_element_size(Canvas, &w, &h); }, nullptr);
    engine.own(std::make_unique<WebGlContext>(context, device.get()));
    return device;
}

} // namespace peel
