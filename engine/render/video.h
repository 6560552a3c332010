#pragma once
#include <cstdint>
#include <string>

namespace peel {

class Engine;

struct VideoOptions {
    bool headless = true; // no window: the null device, rendering skipped
    int width = 960;
    int height = 540;
    bool gles = false; // an OpenGL ES 3.0 context (the phone's path) instead of GL 3.3 core
    std::string title = "Peelrun";
    bool vsync = true;
};

// Sets up the video backend and the render stage. A window that cannot be
// made (no display) logs an error naming the reason and falls back to the
// null device; false then. With SDL_VIDEODRIVER=offscreen the window is an
// off-screen EGL surface and everything renders as usual.
bool installVideo(Engine& engine, const VideoOptions& options);

// Writes a PNG of frame `frame` (1 = the first frame stepped) to `path`.
// Headless there is nothing to capture: an error says so.
void requestScreenshot(Engine& engine, const std::string& path, uint64_t frame);

} // namespace peel
