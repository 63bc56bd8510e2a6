/*
 * Demangles a type's runtime name through the C++ ABI and falls back to the raw name when that
 * fails.
 */
#include "game/ui/type_name.hpp"

#include <cstdlib>
#include <memory>

#include <cxxabi.h>

std::string ClassName(const std::type_info& type) {
  int status = 0;
  // The ABI allocates the result with malloc, hence std::free as the deleter.
  std::unique_ptr<char, void (*)(void*)> demangled(abi::__cxa_demangle(type.name(), nullptr, nullptr, &status),
                                                     std::free);
  std::string name = status == 0 && demangled ? demangled.get() : type.name();
  // Drop the namespaces, but not the "::" inside template arguments.
  int depth = 0;
  std::size_t start = 0;
  // For "a::Box<b::C>" start becomes 3 after "a::", and depth 1 skips the inner "::", giving
  // "Box<b::C>".
  for (std::size_t i = 0; i + 1 < name.size(); ++i) {
    const char c = name[i];
    if (c == '<' || c == '(') ++depth;
    else if (c == '>' || c == ')') --depth;
    else if (depth == 0 && c == ':' && name[i + 1] == ':') start = i + 2;
  }
  return name.substr(start);
}
