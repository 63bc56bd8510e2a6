#include "engine/desktop/gl_api.hpp"

#include <SDL.h>

namespace eng {

bool GlApi::Load(std::string& outMissing) {
  // SDL_GL_GetProcAddress returns void*; the conversion to a function pointer is conditionally
  // supported by the standard and what every GL loader does on POSIX systems.
#define ENG_GL_LOAD(type, member, name)                                  \
  member = reinterpret_cast<type>(SDL_GL_GetProcAddress(#name));         \
  if (!member) {                                                         \
    outMissing = #name;                                                  \
    return false;                                                        \
  }
  ENG_GL_FUNCTIONS(ENG_GL_LOAD)
#undef ENG_GL_LOAD
  return true;
}

}  // namespace eng
