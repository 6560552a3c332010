/*
 * Wraps the GL functions in macros of the same names, so device code written as ordinary GL calls
 * raises the process-wide counters without any change at the call site. A call passes through
 * three layers: the macro with the function's name picks a kind, PEEL_GL_COUNTED adds to the
 * counters, and PEEL_GL_REAL names the platform's real function. The wrappers work only in sources
 * that include this header, and they must come after the platform's GL header, whose declarations
 * they would otherwise rewrite.
 */
#pragma once
// The GL entry points the GL device calls: through epoxy on the desktop
// (GL 3.3 core or GLES 3, chosen at run time), straight from WebGL 2's
// OpenGL ES 3.0 headers in the browser build. Each name below is counted
// (gl_counts.h) on its way to the driver, so a benchmark or a test can see
// what a frame asked for; a GL function the device starts using goes in
// this list.
#if defined(__EMSCRIPTEN__)
#include <GLES3/gl3.h>
// The plain name does not start the expansion again: the preprocessor never re-expands a macro's
// name inside its own expansion, so glClear here ends at the real function.
#define PEEL_GL_REAL(name) name
#else
#include <epoxy/gl.h>
// Pastes the name onto epoxy's prefix, so glClear becomes epoxy_glClear, the function pointer
// through which epoxy finds the driver's function.
#define PEEL_GL_REAL(name) epoxy_##name
#endif

#include "engine/render/gl_counts.h"

// The comma operator counts first and then yields the GL call's own result, so wrapped calls still
// work inside expressions and conditions. The outer parentheses keep the pair together as one
// operand. The kind must be the name of a GlCallKind enumerator, and the leading :: lets the macro
// work in any namespace.
#define PEEL_GL_COUNTED(name, kind, ...)                                                                     \
    (::peel::glCounted(::peel::GlCallKind::kind), PEEL_GL_REAL(name)(__VA_ARGS__))

// clang-format off
#undef glActiveTexture
// Epoxy defines the gl names as macros itself, so each is undefined before it is defined again;
// where no such macro exists the #undef does nothing. These wrappers expand only when a
// parenthesis follows the name, so taking a function's address would bypass the count.
#define glActiveTexture(...) PEEL_GL_COUNTED(glActiveTexture, Other, __VA_ARGS__)
#undef glAttachShader
#define glAttachShader(...) PEEL_GL_COUNTED(glAttachShader, Other, __VA_ARGS__)
#undef glBindAttribLocation
#define glBindAttribLocation(...) PEEL_GL_COUNTED(glBindAttribLocation, Other, __VA_ARGS__)
#undef glBindBuffer
#define glBindBuffer(...) PEEL_GL_COUNTED(glBindBuffer, Other, __VA_ARGS__)
#undef glBindFramebuffer
#define glBindFramebuffer(...) PEEL_GL_COUNTED(glBindFramebuffer, Other, __VA_ARGS__)
#undef glBindRenderbuffer
#define glBindRenderbuffer(...) PEEL_GL_COUNTED(glBindRenderbuffer, Other, __VA_ARGS__)
#undef glBindTexture
#define glBindTexture(...) PEEL_GL_COUNTED(glBindTexture, Other, __VA_ARGS__)
#undef glBindVertexArray
#define glBindVertexArray(...) PEEL_GL_COUNTED(glBindVertexArray, Other, __VA_ARGS__)
#undef glBlendEquation
#define glBlendEquation(...) PEEL_GL_COUNTED(glBlendEquation, Other, __VA_ARGS__)
#undef glBlendFunc
#define glBlendFunc(...) PEEL_GL_COUNTED(glBlendFunc, Other, __VA_ARGS__)
#undef glBlendFuncSeparate
#define glBlendFuncSeparate(...) PEEL_GL_COUNTED(glBlendFuncSeparate, Other, __VA_ARGS__)
#undef glBlitFramebuffer
// Counts only towards the total. None of these macros raises fullscreenPasses, because the call
// alone does not tell whether it covers the whole target; that figure has to be raised separately.
#define glBlitFramebuffer(...) PEEL_GL_COUNTED(glBlitFramebuffer, Other, __VA_ARGS__)
#undef glBufferData
// Counts as an upload even when the data pointer is null and the call only allocates or orphans
// the storage. The counter records calls, not bytes.
#define glBufferData(...) PEEL_GL_COUNTED(glBufferData, Buffer, __VA_ARGS__)
#undef glBufferSubData
#define glBufferSubData(...) PEEL_GL_COUNTED(glBufferSubData, Buffer, __VA_ARGS__)
#undef glCheckFramebufferStatus
#define glCheckFramebufferStatus(...) PEEL_GL_COUNTED(glCheckFramebufferStatus, Other, __VA_ARGS__)
#undef glClear
#define glClear(...) PEEL_GL_COUNTED(glClear, Other, __VA_ARGS__)
#undef glClearColor
#define glClearColor(...) PEEL_GL_COUNTED(glClearColor, Other, __VA_ARGS__)
#undef glClearDepthf
// The float form is the one OpenGL ES has; desktop GL gained it after 3.3 core, through ES2
// compatibility.
#define glClearDepthf(...) PEEL_GL_COUNTED(glClearDepthf, Other, __VA_ARGS__)
#undef glColorMask
#define glColorMask(...) PEEL_GL_COUNTED(glColorMask, Other, __VA_ARGS__)
#undef glCompileShader
#define glCompileShader(...) PEEL_GL_COUNTED(glCompileShader, Other, __VA_ARGS__)
#undef glCopyTexSubImage2D
// Copies from the framebuffer on the GPU side, so it is not counted among the texture uploads.
#define glCopyTexSubImage2D(...) PEEL_GL_COUNTED(glCopyTexSubImage2D, Other, __VA_ARGS__)
#undef glCreateProgram
#define glCreateProgram(...) PEEL_GL_COUNTED(glCreateProgram, Other, __VA_ARGS__)
#undef glCreateShader
#define glCreateShader(...) PEEL_GL_COUNTED(glCreateShader, Other, __VA_ARGS__)
#undef glCullFace
#define glCullFace(...) PEEL_GL_COUNTED(glCullFace, Other, __VA_ARGS__)
#undef glDeleteBuffers
#define glDeleteBuffers(...) PEEL_GL_COUNTED(glDeleteBuffers, Other, __VA_ARGS__)
#undef glDeleteFramebuffers
#define glDeleteFramebuffers(...) PEEL_GL_COUNTED(glDeleteFramebuffers, Other, __VA_ARGS__)
#undef glDeleteProgram
#define glDeleteProgram(...) PEEL_GL_COUNTED(glDeleteProgram, Other, __VA_ARGS__)
#undef glDeleteRenderbuffers
#define glDeleteRenderbuffers(...) PEEL_GL_COUNTED(glDeleteRenderbuffers, Other, __VA_ARGS__)
#undef glDeleteShader
#define glDeleteShader(...) PEEL_GL_COUNTED(glDeleteShader, Other, __VA_ARGS__)
#undef glDeleteTextures
#define glDeleteTextures(...) PEEL_GL_COUNTED(glDeleteTextures, Other, __VA_ARGS__)
#undef glDeleteVertexArrays
#define glDeleteVertexArrays(...) PEEL_GL_COUNTED(glDeleteVertexArrays, Other, __VA_ARGS__)
#undef glDepthFunc
#define glDepthFunc(...) PEEL_GL_COUNTED(glDepthFunc, Other, __VA_ARGS__)
#undef glDepthMask
#define glDepthMask(...) PEEL_GL_COUNTED(glDepthMask, Other, __VA_ARGS__)
#undef glDisable
#define glDisable(...) PEEL_GL_COUNTED(glDisable, Other, __VA_ARGS__)
#undef glDisableVertexAttribArray
#define glDisableVertexAttribArray(...) PEEL_GL_COUNTED(glDisableVertexAttribArray, Other, __VA_ARGS__)
#undef glDrawArrays
// One call is one draw, however many vertices it covers.
#define glDrawArrays(...) PEEL_GL_COUNTED(glDrawArrays, Draw, __VA_ARGS__)
#undef glDrawArraysInstanced
// Adds one draw whatever the instance count: 500 instances in one call raise draws by 1, which is
// how instancing shows up in the figures.
#define glDrawArraysInstanced(...) PEEL_GL_COUNTED(glDrawArraysInstanced, Draw, __VA_ARGS__)
#undef glDrawBuffers
// Not a draw despite its name: it selects the colour attachments that fragment outputs write to.
#define glDrawBuffers(...) PEEL_GL_COUNTED(glDrawBuffers, Other, __VA_ARGS__)
#undef glDrawElements
#define glDrawElements(...) PEEL_GL_COUNTED(glDrawElements, Draw, __VA_ARGS__)
#undef glDrawElementsInstanced
#define glDrawElementsInstanced(...) PEEL_GL_COUNTED(glDrawElementsInstanced, Draw, __VA_ARGS__)
#undef glDrawRangeElements
#define glDrawRangeElements(...) PEEL_GL_COUNTED(glDrawRangeElements, Draw, __VA_ARGS__)
#undef glEnable
#define glEnable(...) PEEL_GL_COUNTED(glEnable, Other, __VA_ARGS__)
#undef glEnableVertexAttribArray
#define glEnableVertexAttribArray(...) PEEL_GL_COUNTED(glEnableVertexAttribArray, Other, __VA_ARGS__)
#undef glFinish
// Takes no arguments, which leaves __VA_ARGS__ empty and expands to a plain call with empty
// parentheses.
#define glFinish(...) PEEL_GL_COUNTED(glFinish, Other, __VA_ARGS__)
#undef glFlush
#define glFlush(...) PEEL_GL_COUNTED(glFlush, Other, __VA_ARGS__)
#undef glFramebufferRenderbuffer
#define glFramebufferRenderbuffer(...) PEEL_GL_COUNTED(glFramebufferRenderbuffer, Other, __VA_ARGS__)
#undef glFramebufferTexture2D
#define glFramebufferTexture2D(...) PEEL_GL_COUNTED(glFramebufferTexture2D, Other, __VA_ARGS__)
#undef glFrontFace
#define glFrontFace(...) PEEL_GL_COUNTED(glFrontFace, Other, __VA_ARGS__)
#undef glGenBuffers
#define glGenBuffers(...) PEEL_GL_COUNTED(glGenBuffers, Other, __VA_ARGS__)
#undef glGenFramebuffers
#define glGenFramebuffers(...) PEEL_GL_COUNTED(glGenFramebuffers, Other, __VA_ARGS__)
#undef glGenRenderbuffers
#define glGenRenderbuffers(...) PEEL_GL_COUNTED(glGenRenderbuffers, Other, __VA_ARGS__)
#undef glGenTextures
#define glGenTextures(...) PEEL_GL_COUNTED(glGenTextures, Other, __VA_ARGS__)
#undef glGenVertexArrays
#define glGenVertexArrays(...) PEEL_GL_COUNTED(glGenVertexArrays, Other, __VA_ARGS__)
#undef glGenerateMipmap
#define glGenerateMipmap(...) PEEL_GL_COUNTED(glGenerateMipmap, Other, __VA_ARGS__)
#undef glGetActiveUniform
#define glGetActiveUniform(...) PEEL_GL_COUNTED(glGetActiveUniform, Other, __VA_ARGS__)
#undef glGetAttribLocation
#define glGetAttribLocation(...) PEEL_GL_COUNTED(glGetAttribLocation, Other, __VA_ARGS__)
#undef glGetError
// The error code passes through the comma expression, so it can be tested directly. Error polling
// adds to the total number of calls as well.
#define glGetError(...) PEEL_GL_COUNTED(glGetError, Other, __VA_ARGS__)
#undef glGetIntegerv
#define glGetIntegerv(...) PEEL_GL_COUNTED(glGetIntegerv, Other, __VA_ARGS__)
#undef glGetProgramInfoLog
#define glGetProgramInfoLog(...) PEEL_GL_COUNTED(glGetProgramInfoLog, Other, __VA_ARGS__)
#undef glGetProgramiv
#define glGetProgramiv(...) PEEL_GL_COUNTED(glGetProgramiv, Other, __VA_ARGS__)
#undef glGetShaderInfoLog
#define glGetShaderInfoLog(...) PEEL_GL_COUNTED(glGetShaderInfoLog, Other, __VA_ARGS__)
#undef glGetShaderiv
#define glGetShaderiv(...) PEEL_GL_COUNTED(glGetShaderiv, Other, __VA_ARGS__)
#undef glGetString
#define glGetString(...) PEEL_GL_COUNTED(glGetString, Other, __VA_ARGS__)
#undef glGetUniformLocation
// A lookup by name, not a value being set, so it stays out of the uniform count.
#define glGetUniformLocation(...) PEEL_GL_COUNTED(glGetUniformLocation, Other, __VA_ARGS__)
#undef glInvalidateFramebuffer
#define glInvalidateFramebuffer(...) PEEL_GL_COUNTED(glInvalidateFramebuffer, Other, __VA_ARGS__)
#undef glLinkProgram
#define glLinkProgram(...) PEEL_GL_COUNTED(glLinkProgram, Other, __VA_ARGS__)
#undef glMapBufferRange
// Data written through a mapped pointer does not show in bufferUploads, which follows only
// glBufferData and glBufferSubData.
#define glMapBufferRange(...) PEEL_GL_COUNTED(glMapBufferRange, Other, __VA_ARGS__)
#undef glPixelStorei
#define glPixelStorei(...) PEEL_GL_COUNTED(glPixelStorei, Other, __VA_ARGS__)
#undef glReadBuffer
#define glReadBuffer(...) PEEL_GL_COUNTED(glReadBuffer, Other, __VA_ARGS__)
#undef glReadPixels
#define glReadPixels(...) PEEL_GL_COUNTED(glReadPixels, Other, __VA_ARGS__)
#undef glRenderbufferStorage
#define glRenderbufferStorage(...) PEEL_GL_COUNTED(glRenderbufferStorage, Other, __VA_ARGS__)
#undef glScissor
#define glScissor(...) PEEL_GL_COUNTED(glScissor, Other, __VA_ARGS__)
#undef glShaderSource
#define glShaderSource(...) PEEL_GL_COUNTED(glShaderSource, Other, __VA_ARGS__)
#undef glTexImage2D
// Also counts when it only allocates a level with null data, as for a texture that will be
// rendered into.
#define glTexImage2D(...) PEEL_GL_COUNTED(glTexImage2D, Texture, __VA_ARGS__)
#undef glTexParameteri
#define glTexParameteri(...) PEEL_GL_COUNTED(glTexParameteri, Other, __VA_ARGS__)
#undef glTexStorage2D
// Allocates immutable storage without sending any pixels, so it is not an upload; the
// glTexSubImage2D calls that fill it are.
#define glTexStorage2D(...) PEEL_GL_COUNTED(glTexStorage2D, Other, __VA_ARGS__)
#undef glTexSubImage2D
#define glTexSubImage2D(...) PEEL_GL_COUNTED(glTexSubImage2D, Texture, __VA_ARGS__)
#undef glUniform1f
#define glUniform1f(...) PEEL_GL_COUNTED(glUniform1f, Uniform, __VA_ARGS__)
#undef glUniform1fv
#define glUniform1fv(...) PEEL_GL_COUNTED(glUniform1fv, Uniform, __VA_ARGS__)
#undef glUniform1i
// Sampler uniforms are set through this call too, so assigning texture units adds to the uniform
// count.
#define glUniform1i(...) PEEL_GL_COUNTED(glUniform1i, Uniform, __VA_ARGS__)
#undef glUniform1iv
#define glUniform1iv(...) PEEL_GL_COUNTED(glUniform1iv, Uniform, __VA_ARGS__)
#undef glUniform2f
#define glUniform2f(...) PEEL_GL_COUNTED(glUniform2f, Uniform, __VA_ARGS__)
#undef glUniform2fv
#define glUniform2fv(...) PEEL_GL_COUNTED(glUniform2fv, Uniform, __VA_ARGS__)
#undef glUniform3f
#define glUniform3f(...) PEEL_GL_COUNTED(glUniform3f, Uniform, __VA_ARGS__)
#undef glUniform3fv
#define glUniform3fv(...) PEEL_GL_COUNTED(glUniform3fv, Uniform, __VA_ARGS__)
#undef glUniform4f
#define glUniform4f(...) PEEL_GL_COUNTED(glUniform4f, Uniform, __VA_ARGS__)
#undef glUniform4fv
// An array set in one call counts once: 16 vectors raise uniforms by 1, where 16 calls of
// glUniform4f raise it by 16.
#define glUniform4fv(...) PEEL_GL_COUNTED(glUniform4fv, Uniform, __VA_ARGS__)
#undef glUniformMatrix3fv
#define glUniformMatrix3fv(...) PEEL_GL_COUNTED(glUniformMatrix3fv, Uniform, __VA_ARGS__)
#undef glUniformMatrix4fv
#define glUniformMatrix4fv(...) PEEL_GL_COUNTED(glUniformMatrix4fv, Uniform, __VA_ARGS__)
#undef glUnmapBuffer
// Returns whether the buffer's contents survived the mapping, and the wrapper passes that result
// on.
#define glUnmapBuffer(...) PEEL_GL_COUNTED(glUnmapBuffer, Other, __VA_ARGS__)
#undef glUseProgram
#define glUseProgram(...) PEEL_GL_COUNTED(glUseProgram, Other, __VA_ARGS__)
#undef glVertexAttrib4f
// Sets a constant value for a vertex attribute whose array is disabled; it is not a uniform and is
// not counted as one.
#define glVertexAttrib4f(...) PEEL_GL_COUNTED(glVertexAttrib4f, Other, __VA_ARGS__)
#undef glVertexAttribDivisor
#define glVertexAttribDivisor(...) PEEL_GL_COUNTED(glVertexAttribDivisor, Other, __VA_ARGS__)
#undef glVertexAttribI4i
#define glVertexAttribI4i(...) PEEL_GL_COUNTED(glVertexAttribI4i, Other, __VA_ARGS__)
#undef glVertexAttribIPointer
#define glVertexAttribIPointer(...) PEEL_GL_COUNTED(glVertexAttribIPointer, Other, __VA_ARGS__)
#undef glVertexAttribPointer
#define glVertexAttribPointer(...) PEEL_GL_COUNTED(glVertexAttribPointer, Other, __VA_ARGS__)
#undef glViewport
#define glViewport(...) PEEL_GL_COUNTED(glViewport, Other, __VA_ARGS__)
// clang-format on
