/*
 * Opens the desktop window with its GL context and builds a GlRenderDevice on them. openWindow()
 * fills a VideoWindow step by step; if a step fails, what was opened is undone on the spot or by
 * the VideoWindow's destructor. On success the engine takes over the window, and the device
 * reaches it through two callbacks that hold a plain pointer.
 */
#include "engine/render/display.h"

#include <SDL2/SDL.h>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/render/gl_render_device.h"

// The desktop screen: an SDL window with an OpenGL 3.3 core or OpenGL ES 3.0
// context (with SDL_VIDEODRIVER=offscreen, an off-screen EGL surface).
namespace peel {
namespace {

// The window and its GL context; lives as long as the engine, after the
// render stage (which frees its GL objects first).
struct VideoWindow {
    SDL_Window* window = nullptr;
    SDL_GLContext context = nullptr;
    ~VideoWindow() {
        // The context goes before the window it was made for. With both pointers null there is
        // nothing to release, the subsystem included.
        if (context) SDL_GL_DeleteContext(context);
        if (window) SDL_DestroyWindow(window);
        if (window || context) SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }
};

bool openWindow(VideoWindow& w, const VideoOptions& o) {
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        logError(cat("Video: cannot start SDL video (", SDL_GetError(), ")"));
        return false;
    }
    // SDL reads these attributes when it creates the window and the context, so they are all set
    // before SDL_CreateWindow.
    SDL_GL_ResetAttributes();
    if (o.gles) {
        SDL_SetHint(SDL_HINT_OPENGL_ES_DRIVER, "1");
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
    } else {
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    }
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    w.window =
        SDL_CreateWindow(o.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, o.width, o.height,
                         SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    if (!w.window) {
        logError(cat("Video: cannot open a ", o.width, " x ", o.height, " window (", SDL_GetError(), ")"));
        // Both pointers are still null here, so the destructor would not release the subsystem. A
        // failed context needs no such call: the window is set, and the destructor does the rest.
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return false;
    }
    w.context = SDL_GL_CreateContext(w.window);
    if (!w.context) {
        logError(cat("Video: cannot create an ", o.gles ? "OpenGL ES 3.0" : "OpenGL 3.3 core", " context (",
                     SDL_GetError(), ")"));
        return false;
    }
    SDL_GL_MakeCurrent(w.window, w.context);
    SDL_GL_SetSwapInterval(o.vsync ? 1 : 0);
    return true;
}

} // namespace

std::unique_ptr<RenderDevice> openDisplay(Engine& engine, const VideoOptions& options) {
    auto window = std::make_unique<VideoWindow>();
    if (!openWindow(*window, options)) return nullptr;
    SDL_Window* win = window->window;
    // The size is asked for in pixels, not window units: on a high-DPI screen at scale 2, a 960 x
    // 540 window can give 1920 x 1080.
    auto device = std::make_unique<GlRenderDevice>(
        options.gles, [win](int& w, int& h) { SDL_GL_GetDrawableSize(win, &w, &h); },
        [win] { SDL_GL_SwapWindow(win); });
    engine.own(std::move(window));
    return device;
}

} // namespace peel
