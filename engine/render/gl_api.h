#pragma once
// The GL entry points the GL device calls: through epoxy on the desktop
// (GL 3.3 core or GLES 3, chosen at run time), straight from WebGL 2's
// OpenGL ES 3.0 headers in the browser build.
#if defined(__EMSCRIPTEN__)
#include <GLES3/gl3.h>
#else
#include <epoxy/gl.h>
#endif
