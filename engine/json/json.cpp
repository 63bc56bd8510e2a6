#include "engine/json/json.hpp"

#include <charconv>
#include <cstdlib>
#include <string_view>
#include <unordered_map>
#include <algorithm>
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

// At most `max` bytes of `text`, cut before a UTF-8 continuation byte, with "..." when cut.
std::string Shortened(std::string_view text, std::size_t max) {
  if (text.size() <= max) return std::string(text);
  std::size_t cut = max;
  while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;
  return std::string(text.substr(0, cut)) + "...";
}

std::string Describe(const JsonValue& value) {
  switch (value.type()) {
    case JsonType::Object: return "an object";
    case JsonType::Array: return "an array";
    default: break;
  }
  return Shortened(value.Dump(), 40);
}

// Line and column (bytes, as the reader's own messages count them) of the byte at `index`.
std::string Where(std::string_view text, std::size_t index) {
  std::size_t line = 1;
  std::size_t lineStart = 0;
  for (std::size_t i = 0; i < index && i < text.size(); ++i) {
    if (text[i] == '\n') {
      ++line;
      lineStart = i + 1;
    }
  }
  return "line " + std::to_string(line) + ", column " + std::to_string(index - lineStart + 1);
}

// The index of the bracket that opens level `maxDepth + 1`, or npos. The reader refuses such
// text before it ends, so its own position is not at hand; the text up to there is valid JSON,
// which is all this scan needs to follow strings.
std::size_t OpeningPastDepth(std::string_view text, int maxDepth) {
  int depth = 0;
  bool inString = false;
  bool escaped = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (inString) {
      if (escaped) {
        escaped = false;
      } else if (c == '\\') {
        escaped = true;
      } else if (c == '"') {
        inString = false;
      }
    } else if (c == '"') {
      inString = true;
    } else if (c == '[' || c == '{') {
      if (++depth > maxDepth) return i;
    } else if (c == ']' || c == '}') {
      --depth;
    }
  }
  return std::string_view::npos;
}

// Builds the parsed tree with nlohmann's event interface instead of its own builder, for two
// reasons: nesting is refused past kMaxDepth (so dump, copy and compare, which recurse, stay
// bounded), and an object's members are gathered first and then placed at once. The ordered
// map's own insertion searches every member (quadratic for large objects) and copies the earlier
// members deeply each time its storage grows.
struct Builder {
  struct Frame {
    bool object = false;
    Json array;                                        // when !object
    std::vector<std::pair<std::string, Json>> members;  // when object, in document order
    std::string key;                                   // the member being read
  };

  Json root;
  std::string error;
  std::size_t errorByte = 0;
  bool depthExceeded = false;
  bool refuseDuplicates = false;
  std::vector<Frame> stack;

  bool Add(Json value) {
    if (stack.empty()) {
      root = std::move(value);
      return true;
    }
    Frame& top = stack.back();
    if (top.object) {
      top.members.emplace_back(std::move(top.key), std::move(value));
    } else {
      top.array.get_ref<Json::array_t&>().push_back(std::move(value));
    }
    return true;
  }

  bool Open(bool object) {
    if (stack.size() >= static_cast<std::size_t>(JsonValue::kMaxDepth)) {
      error = "nesting deeper than " + std::to_string(JsonValue::kMaxDepth) + " levels";
      depthExceeded = true;
      return false;
    }
    Frame& frame = stack.emplace_back();
    frame.object = object;
    if (!object) frame.array = Json::array();
    return true;
  }

  // The finished array or object of `frame` into `out`; false (with the error) for a repeated key
  // when those are refused.
  bool Close(Frame& frame, Json& out) {
    if (!frame.object) {
      out = std::move(frame.array);
      return true;
    }
    out = Json::object();
    auto& map = out.get_ref<Json::object_t&>();
    // A repeated key keeps its first place and its last value, as nlohmann's own parser does.
    std::vector<std::pair<std::string, Json>>& members = frame.members;
    std::size_t kept = members.size();
    if (members.size() > 1) {
      std::unordered_map<std::string_view, std::size_t> first;
      first.reserve(members.size());
      std::vector<bool> dropped(members.size(), false);
      for (std::size_t i = 0; i < members.size(); ++i) {
        auto [at, fresh] = first.emplace(members[i].first, i);
        if (fresh) continue;
        if (refuseDuplicates) {
          error = "duplicate key " + Shortened(DumpJson(Json(members[i].first), -1), 40);
          return false;
        }
        members[at->second].second = std::move(members[i].second);
        dropped[i] = true;
        --kept;
      }
      using Base = std::vector<std::pair<const std::string, Json>>;
      static_cast<Base&>(map).reserve(kept);
      for (std::size_t i = 0; i < members.size(); ++i)
        if (!dropped[i]) static_cast<Base&>(map).emplace_back(std::move(members[i].first), std::move(members[i].second));
      return true;
    }
    for (auto& member : members) map.emplace(std::move(member.first), std::move(member.second));
    return true;
  }

  bool End() {
    Json value;
    if (!Close(stack.back(), value)) return false;
    stack.pop_back();
    return Add(std::move(value));
  }

  // nlohmann's event interface.
  bool null() { return Add(Json()); }
  bool boolean(bool v) { return Add(Json(v)); }
  bool number_integer(Json::number_integer_t v) { return Add(Json(v)); }
  bool number_unsigned(Json::number_unsigned_t v) { return Add(Json(v)); }
  bool number_float(Json::number_float_t v, const std::string&) { return Add(Json(v)); }
  bool string(std::string& v) { return Add(Json(std::move(v))); }
  bool binary(Json::binary_t&) { return false; }  // not produced by JSON text
  bool start_object(std::size_t) { return Open(true); }
  bool key(std::string& v) {
    stack.back().key = std::move(v);
    return true;
  }
  bool end_object() { return End(); }
  bool start_array(std::size_t) { return Open(false); }
  bool end_array() { return End(); }
  bool parse_error(std::size_t position, const std::string& lastToken, const nlohmann::detail::exception& e) {
    error = StripExceptionId(e.what());
    errorByte = position;
    // The reader quotes what it read last, which can be a whole long string.
    constexpr std::size_t kMaxQuoted = 40;
    if (lastToken.size() > kMaxQuoted) {
      const std::string quoted = "'" + lastToken + "'";
      if (const std::size_t at = error.find(quoted); at != std::string::npos)
        error.replace(at, quoted.size(), "'" + Shortened(lastToken, kMaxQuoted) + "'");
    }
    return false;
  }
};

// Levels of arrays and objects in `j` (a scalar is 0), without recursion.
int Depth(const Json& j) {
  if (!j.is_structured()) return 0;
  int deepest = 0;
  std::vector<std::pair<const Json*, int>> todo{{&j, 1}};
  while (!todo.empty()) {
    auto [node, depth] = todo.back();
    todo.pop_back();
    deepest = std::max(deepest, depth);
    for (const Json& child : *node)
      if (child.is_structured()) todo.emplace_back(&child, depth + 1);
  }
  return deepest;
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

namespace {
// JSON has no infinities or NaN; they are written as these strings, which float and double record
// fields read back.
const char* NonFiniteText(double v) {
  if (std::isnan(v)) return json_detail::kNaNText;
  return v > 0 ? json_detail::kInfinityText : json_detail::kMinusInfinityText;
}
}  // namespace

JsonValue::JsonValue(double v) {
  if (std::isfinite(v)) {
    Access::Write(*this) = v;
  } else {
    Access::Write(*this) = NonFiniteText(v);
  }
}

JsonValue::JsonValue(float v) {
  if (!std::isfinite(v)) {
    Access::Write(*this) = NonFiniteText(v);
    return;
  }
  // The double nearest to the float's shortest decimal text, so that 0.1f is written 0.1 and
  // reads back as the same float. Readers take the text as a double and round that to float; for a
  // few floats (0x1.5c87fap-84) the shortest text lies so close to the midpoint between two floats
  // that the double lands on the other side, and a text with more digits is written instead (nine
  // significant digits always come back).
  char buffer[48];
  std::to_chars_result written = std::to_chars(buffer, buffer + sizeof buffer - 1, v);
  for (int precision = 1; written.ec == std::errc(); ++precision) {
    *written.ptr = '\0';
    const double d = std::strtod(buffer, nullptr);
    if (static_cast<float>(d) == v) {
      Access::Write(*this) = d;
      return;
    }
    if (precision > 9) break;
    written = std::to_chars(buffer, buffer + sizeof buffer - 1, v, std::chars_format::scientific, precision - 1);
  }
  // The float's own value, which any double reader gives back exactly.
  Access::Write(*this) = static_cast<double>(v);
}

std::optional<double> json_detail::NonFiniteNumber(const JsonValue& value) {
  const Json& j = Access::Read(value);
  if (!j.is_string()) return std::nullopt;
  const auto& text = j.get_ref<const std::string&>();
  if (text == kInfinityText) return std::numeric_limits<double>::infinity();
  if (text == kMinusInfinityText) return -std::numeric_limits<double>::infinity();
  if (text == kNaNText) return std::numeric_limits<double>::quiet_NaN();
  return std::nullopt;
}

JsonValue::JsonValue(std::string v) { Access::Write(*this) = std::move(v); }

JsonValue JsonValue::FromSigned(std::int64_t v) { return Access::Make(Json(v)); }

JsonValue JsonValue::FromUnsigned(std::uint64_t v) { return Access::Make(Json(v)); }

JsonValue JsonValue::Object() { return Access::Make(Json::object()); }

JsonValue JsonValue::Array() { return Access::Make(Json::array()); }

JsonParse JsonValue::Parse(std::string_view text, JsonDuplicates duplicates) {
  JsonParse result;
  try {
    json_detail::Builder builder;
    builder.refuseDuplicates = duplicates == JsonDuplicates::Refuse;
    if (Json::sax_parse(text.begin(), text.end(), &builder)) {
      // The reader takes a NUL byte for the end of the text, so a value followed by one passes
      // with whatever comes after it unread. (A NUL inside the value is an error of its own.)
      if (const std::size_t nul = text.find('\0'); nul != std::string_view::npos) {
        result.error_ = "parse error at " + json_detail::Where(text, nul) +
                        ": syntax error while parsing value - unexpected NUL byte; expected end of input";
        result.errorByte_ = nul + 1;
      } else {
        result.value_ = Access::Make(std::move(builder.root));
      }
    } else {
      result.error_ = builder.error.empty() ? "parse error" : std::move(builder.error);
      result.errorByte_ = builder.errorByte;
      // A NUL before the value is complete reads as the end of the text; say what it was.
      constexpr std::string_view kEnd = "unexpected end of input";
      if (builder.errorByte > 0 && builder.errorByte <= text.size() && text[builder.errorByte - 1] == '\0') {
        if (const std::size_t at = result.error_.find(kEnd); at != std::string::npos)
          result.error_.replace(at, kEnd.size(), "unexpected NUL byte");
      }
      if (builder.depthExceeded) {
        const std::size_t at = json_detail::OpeningPastDepth(text, kMaxDepth);
        result.errorByte_ = at == std::string_view::npos ? 0 : at + 1;
      }
    }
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
  if (!IsNull() && !IsObject()) return false;
  if (json_detail::Depth(Access::Read(value)) >= kMaxDepth) return false;
  Json& j = Access::Write(*this);
  if (j.is_null()) j = Json::object();
  j[std::string(key)] = std::move(Access::Write(value));
  return true;
}

bool JsonValue::Push(JsonValue value) {
  if (!IsNull() && !IsArray()) return false;
  if (json_detail::Depth(Access::Read(value)) >= kMaxDepth) return false;
  Json& j = Access::Write(*this);
  if (j.is_null()) j = Json::array();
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

bool Same(const Json& a, const Json& b);

// Keys are unique within an object and sizes are equal, so every member of `a` found in `b` with
// the same value makes the objects equal. Members usually come in the same order: they are paired
// in place until the first that differs, and from there looked up in a hash index of the rest of
// `b` (the ordered map's own find searches every member).
bool SameObject(const Json& a, const Json& b) {
  auto ia = a.begin();
  auto ib = b.begin();
  for (; ia != a.end(); ++ia, ++ib) {
    if (ia.key() != ib.key()) break;
    if (!Same(ia.value(), ib.value())) return false;
  }
  if (ia == a.end()) return true;
  std::unordered_map<std::string_view, const Json*> rest;
  rest.reserve(b.size());
  for (; ib != b.end(); ++ib) rest.emplace(ib.key(), &ib.value());
  for (; ia != a.end(); ++ia) {
    auto other = rest.find(ia.key());
    if (other == rest.end() || !Same(ia.value(), *other->second)) return false;
  }
  return true;
}

// nlohmann compares 1 and 1.0 as equal; this keeps the integer/float distinction at every depth.
bool Same(const Json& a, const Json& b) {
  if (a.is_number() && b.is_number()) return a.is_number_float() == b.is_number_float() && a == b;
  if (a.type() != b.type() || a.size() != b.size()) return false;
  if (a.is_array()) {
    for (std::size_t i = 0; i < a.size(); ++i)
      if (!Same(a[i], b[i])) return false;
    return true;
  }
  if (a.is_object()) return SameObject(a, b);
  return a == b;
}

}  // namespace

bool JsonValue::operator==(const JsonValue& other) const { return Same(Access::Read(*this), Access::Read(other)); }

}  // namespace eng
