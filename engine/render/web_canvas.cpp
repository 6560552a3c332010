#include "engine/render/display.h"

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

struct WebGlContext {
    EMSCRIPTEN_WEBGL_CONTEXT_HANDLE handle = 0;
    explicit WebGlContext(EMSCRIPTEN_WEBGL_CONTEXT_HANDLE h) : handle(h) {}
    ~WebGlContext() { emscripten_webgl_destroy_context(handle); }
};

} // namespace

std::unique_ptr<RenderDevice> openDisplay(Engine& engine, const VideoOptions&) {
    EmscriptenWebGLContextAttributes a;
    emscripten_webgl_init_context_attributes(&a);
    a.majorVersion = 2;
    a.minorVersion = 0;
    a.alpha = EM_FALSE; // nothing of the page shows through
    // The frame is drawn off-screen with its own depth buffer and copied in;
    // a multisampled canvas could not take that copy.
    a.depth = EM_FALSE;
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
    engine.own(std::make_unique<WebGlContext>(context));
    return device;
}

} // namespace peel
