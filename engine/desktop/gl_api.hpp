/*
 * Keeps one list of GL functions as a macro and expands it twice: here into the pointer members of
 * a struct, and in gl_api.cpp into the lookups that fill them, so a row added to the list is both
 * declared and loaded. GlRenderer::Init runs Load before it compiles its first shader, and the
 * renderer's later GL calls go through the filled table, which is also passed to its GlyphAtlas.
 * Each row is a hard requirement: one lookup that yields null makes Load, then Init, fail, and
 * GlRenderer::Create returns null. The table holds bare pointers and owns no GL objects, so
 * destroying it frees nothing in the context.
 */
#pragma once
// The OpenGL 3.3 core entry points the desktop renderer calls, loaded from the current context
// through SDL (no loader library, no link-time dependence on what libGL happens to export).
//
// Types and constants come from the Khronos core header shipped with libgl-dev. A GlApi is valid
// only while the context it was loaded from is current; the renderer keeps exactly one.
#include <string>

#include <GL/glcorearb.h>

namespace eng {

// X(pointer type, member name, GL function name)
#define ENG_GL_FUNCTIONS(X)                                                  \
  X(PFNGLGETSTRINGPROC, GetString, glGetString)                              \
  X(PFNGLGETERRORPROC, GetError, glGetError)                                 \
  X(PFNGLVIEWPORTPROC, Viewport, glViewport)                                 \
  X(PFNGLSCISSORPROC, Scissor, glScissor)                                    \
  X(PFNGLENABLEPROC, Enable, glEnable)                                       \
  X(PFNGLDISABLEPROC, Disable, glDisable)                                    \
  X(PFNGLCLEARCOLORPROC, ClearColor, glClearColor)                           \
  X(PFNGLCLEARPROC, Clear, glClear)                                          \
  X(PFNGLDEPTHMASKPROC, DepthMask, glDepthMask)                              \
  X(PFNGLDEPTHFUNCPROC, DepthFunc, glDepthFunc)                              \
  X(PFNGLBLENDFUNCPROC, BlendFunc, glBlendFunc)                              \
  X(PFNGLCULLFACEPROC, CullFace, glCullFace)                                 \
  X(PFNGLFRONTFACEPROC, FrontFace, glFrontFace)                              \
  X(PFNGLPIXELSTOREIPROC, PixelStorei, glPixelStorei)                        \
  X(PFNGLREADBUFFERPROC, ReadBuffer, glReadBuffer)                           \
  X(PFNGLREADPIXELSPROC, ReadPixels, glReadPixels)                           \
  X(PFNGLGENVERTEXARRAYSPROC, GenVertexArrays, glGenVertexArrays)            \
  X(PFNGLBINDVERTEXARRAYPROC, BindVertexArray, glBindVertexArray)            \
  X(PFNGLDELETEVERTEXARRAYSPROC, DeleteVertexArrays, glDeleteVertexArrays)   \
  X(PFNGLGENBUFFERSPROC, GenBuffers, glGenBuffers)                           \
  X(PFNGLBINDBUFFERPROC, BindBuffer, glBindBuffer)                           \
  X(PFNGLBUFFERDATAPROC, BufferData, glBufferData)                           \
  X(PFNGLBUFFERSUBDATAPROC, BufferSubData, glBufferSubData)                  \
  X(PFNGLDELETEBUFFERSPROC, DeleteBuffers, glDeleteBuffers)                  \
  X(PFNGLVERTEXATTRIBPOINTERPROC, VertexAttribPointer, glVertexAttribPointer) \
  X(PFNGLENABLEVERTEXATTRIBARRAYPROC, EnableVertexAttribArray, glEnableVertexAttribArray) \
  X(PFNGLDISABLEVERTEXATTRIBARRAYPROC, DisableVertexAttribArray, glDisableVertexAttribArray) \
  X(PFNGLVERTEXATTRIB3FPROC, VertexAttrib3f, glVertexAttrib3f)               \
  X(PFNGLVERTEXATTRIB4FPROC, VertexAttrib4f, glVertexAttrib4f)               \
  X(PFNGLCREATESHADERPROC, CreateShader, glCreateShader)                     \
  X(PFNGLSHADERSOURCEPROC, ShaderSource, glShaderSource)                     \
  X(PFNGLCOMPILESHADERPROC, CompileShader, glCompileShader)                  \
  X(PFNGLGETSHADERIVPROC, GetShaderiv, glGetShaderiv)                        \
  X(PFNGLGETSHADERINFOLOGPROC, GetShaderInfoLog, glGetShaderInfoLog)         \
  X(PFNGLDELETESHADERPROC, DeleteShader, glDeleteShader)                     \
  X(PFNGLCREATEPROGRAMPROC, CreateProgram, glCreateProgram)                  \
  X(PFNGLATTACHSHADERPROC, AttachShader, glAttachShader)                     \
  X(PFNGLBINDATTRIBLOCATIONPROC, BindAttribLocation, glBindAttribLocation)   \
  X(PFNGLLINKPROGRAMPROC, LinkProgram, glLinkProgram)                        \
  X(PFNGLGETPROGRAMIVPROC, GetProgramiv, glGetProgramiv)                     \
  X(PFNGLGETPROGRAMINFOLOGPROC, GetProgramInfoLog, glGetProgramInfoLog)      \
  X(PFNGLDELETEPROGRAMPROC, DeleteProgram, glDeleteProgram)                  \
  X(PFNGLUSEPROGRAMPROC, UseProgram, glUseProgram)                           \
  X(PFNGLGETUNIFORMLOCATIONPROC, GetUniformLocation, glGetUniformLocation)   \
  X(PFNGLUNIFORM1IPROC, Uniform1i, glUniform1i)                              \
  X(PFNGLUNIFORM1FPROC, Uniform1f, glUniform1f)                              \
  X(PFNGLUNIFORM2FPROC, Uniform2f, glUniform2f)                              \
  X(PFNGLUNIFORM3FPROC, Uniform3f, glUniform3f)                              \
  X(PFNGLUNIFORM4FPROC, Uniform4f, glUniform4f)                              \
  X(PFNGLUNIFORMMATRIX3FVPROC, UniformMatrix3fv, glUniformMatrix3fv)         \
  X(PFNGLUNIFORMMATRIX4FVPROC, UniformMatrix4fv, glUniformMatrix4fv)         \
  X(PFNGLGENTEXTURESPROC, GenTextures, glGenTextures)                        \
  X(PFNGLBINDTEXTUREPROC, BindTexture, glBindTexture)                        \
  X(PFNGLACTIVETEXTUREPROC, ActiveTexture, glActiveTexture)                  \
  X(PFNGLTEXIMAGE2DPROC, TexImage2D, glTexImage2D)                           \
  X(PFNGLTEXSUBIMAGE2DPROC, TexSubImage2D, glTexSubImage2D)                  \
  X(PFNGLTEXPARAMETERIPROC, TexParameteri, glTexParameteri)                  \
  X(PFNGLDELETETEXTURESPROC, DeleteTextures, glDeleteTextures)               \
  X(PFNGLDRAWARRAYSPROC, DrawArrays, glDrawArrays)                           \
  X(PFNGLDRAWELEMENTSPROC, DrawElements, glDrawElements)                     \
  X(PFNGLGENFRAMEBUFFERSPROC, GenFramebuffers, glGenFramebuffers)            \
  X(PFNGLBINDFRAMEBUFFERPROC, BindFramebuffer, glBindFramebuffer)            \
  X(PFNGLDELETEFRAMEBUFFERSPROC, DeleteFramebuffers, glDeleteFramebuffers)   \
  X(PFNGLCHECKFRAMEBUFFERSTATUSPROC, CheckFramebufferStatus, glCheckFramebufferStatus) \
  X(PFNGLGENRENDERBUFFERSPROC, GenRenderbuffers, glGenRenderbuffers)         \
  X(PFNGLBINDRENDERBUFFERPROC, BindRenderbuffer, glBindRenderbuffer)         \
  X(PFNGLRENDERBUFFERSTORAGEPROC, RenderbufferStorage, glRenderbufferStorage) \
  X(PFNGLFRAMEBUFFERRENDERBUFFERPROC, FramebufferRenderbuffer, glFramebufferRenderbuffer) \
  X(PFNGLDELETERENDERBUFFERSPROC, DeleteRenderbuffers, glDeleteRenderbuffers) \
  X(PFNGLBLITFRAMEBUFFERPROC, BlitFramebuffer, glBlitFramebuffer)

// The members start out null, so a call through one before Load has succeeded is a call through a
// null pointer. Load fills them in list order and stops at the first failure: on a fresh table
// with glScissor missing, GetString, GetError and Viewport are set, Scissor and all members after
// it are null, and outMissing is "glScissor". A renderer whose Load failed still runs Release from
// its destructor, so Release must make no GL call for objects that were never created; it tests
// handles for zero first, and the mesh map is still empty then.
struct GlApi {
// Turns one row into one member: X(PFNGLCLEARPROC, Clear, glClear) becomes PFNGLCLEARPROC Clear =
// nullptr; and the semicolon has to come from here because the rows have no separators. The name
// argument goes unused in this expansion but must be accepted, since Load's macro needs it for the
// lookup and the error text.
#define ENG_GL_DECLARE(type, member, name) type member = nullptr;
  // The type in a row must match the signature of the function it names. Load converts the
  // looked-up address with reinterpret_cast, so the compiler accepts a wrong pairing, and the call
  // then has undefined behaviour. A misspelt function name compiles too, because Load only makes a
  // string of it. Listing a function that nothing calls still has a cost: a context without it is
  // refused.
  ENG_GL_FUNCTIONS(ENG_GL_DECLARE)
#undef ENG_GL_DECLARE

  // Loads every entry point from the current context. On failure names the first missing
  // function in `outMissing` and returns false (the struct is then unusable).
  bool Load(std::string& outMissing);
};

}  // namespace eng
