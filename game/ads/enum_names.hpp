#pragma once
// Name tables for the advertising enumerations: the names log lines print and the names the data
// asset files use. Where two names share a value, the first in the table is the one printed; both
// are read.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "engine/core/resources.hpp"

namespace ORV::ADFrame {

template <class E>
struct EnumName {
  const char* name;
  E value;
};

// The first name of `value`, or its decimal number when the table has none.
template <class E, std::size_t N>
std::string NameOf(const EnumName<E> (&table)[N], E value) {
  for (const EnumName<E>& e : table)
    if (e.value == value) return e.name;
  return std::to_string(static_cast<long long>(value));
}

template <class E, std::size_t N>
std::optional<E> ValueOf(const EnumName<E> (&table)[N], std::string_view name) {
  for (const EnumName<E>& e : table)
    if (name == e.name) return e.value;
  return std::nullopt;
}

// Reads a field written as one of the table's names; anything else fails the asset.
template <class E, std::size_t N>
void ReadEnum(eng::AssetReader& reader, std::string_view field, E& out, const EnumName<E> (&table)[N]) {
  std::string text;
  reader.String(field, text);
  if (!reader.ok()) return;
  if (std::optional<E> v = ValueOf(table, text)) {
    out = *v;
    return;
  }
  std::string names;
  for (const EnumName<E>& e : table) names += std::string(names.empty() ? "" : ", ") + e.name;
  reader.Fail(field, "must be one of " + names + ", not \"" + text + "\"");
}

}  // namespace ORV::ADFrame
