#pragma once
// The type name a singleton is known by: its full class name, with its namespaces joined by '.'
// (for `UIMgr`: "UIMgr"). It names the template under "Singleton/", the object made when no
// instance exists, and the data-asset type of an asset singleton. Every singleton class declares it:
//   static constexpr const char* kTypeName = "UIMgr";
#include <concepts>

template <class T>
concept SingletonNamed = requires {
  { T::kTypeName } -> std::convertible_to<const char*>;
};
