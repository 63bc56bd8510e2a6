#pragma once
// An editor-only marker on a configuration field: the editor shows the marked field only while the
// named field passes the comparison. Nothing reads it at run time.
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <variant>

enum class CompareType : std::int32_t {
  Equal = 0,
  NonEqual = 1,
  Less = 2,
  LessEqual = 3,
  More = 4,
  MoreEqual = 5,
};

struct PropertyActiveAttribute {
  // The value compared with: whatever type the named field has.
  using Value = std::variant<std::monostate, bool, std::int32_t, float, std::string>;

  PropertyActiveAttribute(std::string _field, CompareType _compareType, Value _compareValue)
      : field(std::move(_field)), compareType(_compareType), compareValue(std::move(_compareValue)) {}
  PropertyActiveAttribute(std::string _field, CompareType _compareType, Value _compareValue, Value _compareValue1)
      : field(std::move(_field)),
        compareType(_compareType),
        compareValue(std::move(_compareValue)),
        compareValue1(std::move(_compareValue1)) {}

  std::string field;  // name of the field compared
  CompareType compareType;
  Value compareValue;
  std::optional<Value> compareValue1;
};
