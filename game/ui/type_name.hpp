#pragma once
// The simple name of a class, without namespaces ("PauseWnd"), as log lines print it.
#include <string>
#include <typeinfo>

std::string ClassName(const std::type_info& type);

template <class T>
std::string ClassNameOf() {
  return ClassName(typeid(T));
}
