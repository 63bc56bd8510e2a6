#include "engine/json/json.hpp"

#include <charconv>
#include <cstdlib>
#include <nlohmann/json.hpp>

namespace eng {
namespace json_detail {

// Ordered so that records and parsed objects keep their member order.
using Json = nlohmann::ordered_json;

struct Node {
  Json j;
};

namespace {

std::string DumpJson(const Json& j, int indent) {
  return j.dump(indent, ' ', false, Json::error_handler_t::replace);
}

// nlohmann prefixes its messages with "[json.exception.parse_error.101] "; the rest says where.
std::string StripExceptionId(const char* what) {
  std::string_view text(what);
  if (!text.empty() && text.front() == '[') {
    std::size_t close = text.find("] ");
    if (close != std::string_view::npos) text.remove_prefix(close + 2);
  }
  return std::string(text);
}

}  // namespace

std::string Describe(const JsonValue& value) {
  switch (value.type()) {
    case JsonType::Object: return "an object";
    case JsonType::Array: return "an array";
    default: break;
  }
  std::string text = value.Dump();
  constexpr std::size_t kMax = 40;
  if (text.size() > kMax) text = text.substr(0, kMax) + "...";
  return text;
}

}  // namespace json_detail

using json_detail::Access;
using json_detail::Json;
using json_detail::Node;

namespace {

const Json* FindMember(const Json& j, std::string_view key) {
  if (!j.is_object()) return nullptr;
  auto it = j.find(key);
  return it == j.end() ? nullptr : &*it;
}

std::optional<std::int32_t> ExactInt(const Json& j) {
  if (j.is_number_unsigned()) {
    auto v = j.get<std::uint64_t>();
    if (v > static_cast<std::uint64_t>(std::numeric_limits<std::int32_t>::max())) return std::nullopt;
    return static_cast<std::int32_t>(v);
  }
  if (j.is_number_integer()) {
    auto v = j.get<std::int64_t>();
    if (v < std::numeric_limits<std::int32_t>::min() || v > std::numeric_limits<std::int32_t>::max())
      return std::nullopt;
    return static_cast<std::int32_t>(v);
  }
  return std::nullopt;
}

std::optional<double> AnyNumber(const Json& j) {
  if (!j.is_number()) return std::nullopt;
  return j.get<double>();
}

}  // namespace

namespace json_detail {
// A JsonValue is either empty (null, nothing allocated: default-made or moved from), owning
// (value_ points into owned_) or a view (value_ points into another value's tree, owned_ empty).
struct Access {
  static const Json& Read(const JsonValue& v) {
    static const Json kNull;
    return v.value_ ? *static_cast<const Json*>(v.value_) : kNull;
  }
  static Json& Write(JsonValue& v) {
    if (!v.value_) {
      v.owned_ = std::make_unique<Node>();
      v.value_ = &v.owned_->j;
    }
    return *static_cast<Json*>(v.value_);
  }
  static JsonValue Make(Json j) {
    JsonValue value;
    Write(value) = std::move(j);
    return value;
  }
  // Valid while `j` is; handed out only as const JsonValue&, so nothing writes through it.
  static JsonValue View(const Json& j) { return JsonValue(JsonValue::ViewTag{}, const_cast<Json*>(&j)); }
};
}  // namespace json_detail

JsonValue::JsonValue() = default;

JsonValue::JsonValue(ViewTag, void* value) : value_(value) {}

JsonValue::JsonValue(bool v) { Access::Write(*this) = v; }

JsonValue::JsonValue(double v) { Access::Write(*this) = v; }

JsonValue::JsonValue(float v) {
  // The double nearest to the float's shortest decimal text, so that 0.1f is written 0.1 and
  // reads back as the same float.
  char buffer[32];
  auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer - 1, v);
  if (ec == std::errc() && std::isfinite(v)) {
    *end = '\0';
    Access::Write(*this) = std::strtod(buffer, nullptr);
  } else {
    Access::Write(*this) = static_cast<double>(v);
  }
}

JsonValue::JsonValue(std::string v) { Access::Write(*this) = std::move(v); }

JsonValue JsonValue::FromSigned(std::int64_t v) { return Access::Make(Json(v)); }

JsonValue JsonValue::FromUnsigned(std::uint64_t v) { return Access::Make(Json(v)); }

JsonValue JsonValue::Object() { return Access::Make(Json::object()); }

JsonValue JsonValue::Array() { return Access::Make(Json::array()); }

JsonParse JsonValue::Parse(std::string_view text) {
  JsonParse result;
  try {
    result.value_ = Access::Make(Json::parse(text.begin(), text.end()));
  } catch (const Json::exception& e) {
    result.error_ = json_detail::StripExceptionId(e.what());
  } catch (const std::exception& e) {
    result.error_ = e.what();
  }
  return result;
}

JsonValue::JsonValue(const JsonValue& other) {
  if (other.value_) Access::Write(*this) = Access::Read(other);
}

JsonValue& JsonValue::operator=(const JsonValue& other) {
  if (this != &other) {
    Json copy = Access::Read(other);  // `other` may live inside this tree
    Access::Write(*this) = std::move(copy);
  }
  return *this;
}

JsonValue::JsonValue(JsonValue&& other) noexcept { *this = std::move(other); }

JsonValue& JsonValue::operator=(JsonValue&& other) noexcept {
  if (this == &other) return *this;
  if (other.owned_) {
    owned_ = std::move(other.owned_);
    value_ = other.value_;
    other.value_ = nullptr;
  } else if (other.value_) {
    // A view gives nothing away: copy.
    Json copy = Access::Read(other);
    Access::Write(*this) = std::move(copy);
  } else {
    owned_.reset();
    value_ = nullptr;
  }
  return *this;
}

JsonValue::~JsonValue() = default;

JsonType JsonValue::type() const {
  const Json& j = Access::Read(*this);
  switch (j.type()) {
    case Json::value_t::boolean: return JsonType::Boolean;
    case Json::value_t::number_integer:
    case Json::value_t::number_unsigned: return JsonType::Integer;
    case Json::value_t::number_float: return JsonType::Float;
    case Json::value_t::string: return JsonType::String;
    case Json::value_t::array: return JsonType::Array;
    case Json::value_t::object: return JsonType::Object;
    default: return JsonType::Null;
  }
}

std::optional<std::int32_t> JsonValue::AsInt() const { return ExactInt(Access::Read(*this)); }

std::optional<double> JsonValue::AsDouble() const { return AnyNumber(Access::Read(*this)); }

std::optional<bool> JsonValue::AsBool() const {
  if (!Access::Read(*this).is_boolean()) return std::nullopt;
  return Access::Read(*this).get<bool>();
}

std::optional<std::string> JsonValue::AsString() const {
  if (!Access::Read(*this).is_string()) return std::nullopt;
  return Access::Read(*this).get<std::string>();
}

bool JsonValue::Has(std::string_view key) const { return FindMember(Access::Read(*this), key) != nullptr; }

std::optional<std::int32_t> JsonValue::GetInt(std::string_view key) const {
  const Json* m = FindMember(Access::Read(*this), key);
  return m ? ExactInt(*m) : std::nullopt;
}

std::optional<double> JsonValue::GetDouble(std::string_view key) const {
  const Json* m = FindMember(Access::Read(*this), key);
  return m ? AnyNumber(*m) : std::nullopt;
}

std::optional<bool> JsonValue::GetBool(std::string_view key) const {
  const Json* m = FindMember(Access::Read(*this), key);
  if (!m || !m->is_boolean()) return std::nullopt;
  return m->get<bool>();
}

std::optional<std::string> JsonValue::GetString(std::string_view key) const {
  const Json* m = FindMember(Access::Read(*this), key);
  if (!m || !m->is_string()) return std::nullopt;
  return m->get<std::string>();
}

std::optional<JsonValue> JsonValue::Get(std::string_view key) const {
  const Json* m = FindMember(Access::Read(*this), key);
  if (!m) return std::nullopt;
  return Access::Make(*m);
}

std::optional<JsonValue> JsonValue::GetObject(std::string_view key) const {
  const Json* m = FindMember(Access::Read(*this), key);
  if (!m || !m->is_object()) return std::nullopt;
  return Get(key);
}

std::optional<JsonValue> JsonValue::GetArray(std::string_view key) const {
  const Json* m = FindMember(Access::Read(*this), key);
  if (!m || !m->is_array()) return std::nullopt;
  return Get(key);
}

std::size_t JsonValue::size() const {
  const Json& j = Access::Read(*this);
  return (j.is_array() || j.is_object()) ? j.size() : 0;
}

std::optional<JsonValue> JsonValue::At(std::size_t index) const {
  const Json& j = Access::Read(*this);
  if (!j.is_array() || index >= j.size()) return std::nullopt;
  return Access::Make(j[index]);
}

void JsonValue::ForEachMember(
    const std::function<void(std::string_view key, const JsonValue& value)>& fn) const {
  const Json& j = Access::Read(*this);
  if (!j.is_object()) return;
  for (auto it = j.begin(); it != j.end(); ++it) {
    const JsonValue view = Access::View(it.value());
    fn(it.key(), view);
  }
}

void JsonValue::ForEachElement(
    const std::function<void(std::size_t index, const JsonValue& value)>& fn) const {
  const Json& j = Access::Read(*this);
  if (!j.is_array()) return;
  for (std::size_t i = 0; i < j.size(); ++i) {
    const JsonValue view = Access::View(j[i]);
    fn(i, view);
  }
}

std::vector<std::string> JsonValue::Keys() const {
  std::vector<std::string> keys;
  const Json& j = Access::Read(*this);
  if (!j.is_object()) return keys;
  keys.reserve(j.size());
  for (auto it = j.begin(); it != j.end(); ++it) keys.push_back(it.key());
  return keys;
}

bool JsonValue::Set(std::string_view key, JsonValue value) {
  Json& j = Access::Write(*this);
  if (j.is_null()) j = Json::object();
  if (!j.is_object()) return false;
  j[std::string(key)] = std::move(Access::Write(value));
  return true;
}

bool JsonValue::Push(JsonValue value) {
  Json& j = Access::Write(*this);
  if (j.is_null()) j = Json::array();
  if (!j.is_array()) return false;
  j.push_back(std::move(Access::Write(value)));
  return true;
}

bool JsonValue::Remove(std::string_view key) {
  if (!IsObject()) return false;
  Json& j = Access::Write(*this);
  auto it = j.find(key);
  if (it == j.end()) return false;
  j.erase(it);
  return true;
}

std::string JsonValue::Dump(int indent) const { return json_detail::DumpJson(Access::Read(*this), indent); }

namespace {

// nlohmann compares 1 and 1.0 as equal; this keeps the integer/float distinction at every depth.
bool Same(const Json& a, const Json& b) {
  if (a.is_number() && b.is_number()) return a.is_number_float() == b.is_number_float() && a == b;
  if (a.type() != b.type() || a.size() != b.size()) return false;
  if (a.is_array()) {
    for (std::size_t i = 0; i < a.size(); ++i)
      if (!Same(a[i], b[i])) return false;
    return true;
  }
  if (a.is_object()) {
    for (auto it = a.begin(); it != a.end(); ++it) {
      auto other = b.find(it.key());
      if (other == b.end() || !Same(it.value(), *other)) return false;
    }
    return true;
  }
  return a == b;
}

}  // namespace

bool JsonValue::operator==(const JsonValue& other) const { return Same(Access::Read(*this), Access::Read(other)); }

}  // namespace eng
