#pragma once
// JSON values, strict member reads and record serialisation.
//
// Contents
//   JsonStatus   success, or the reason for a failure
//   JsonValue    one JSON value (parse, exact-type reads, nested access, iteration, building, dump)
//   JsonParse    result of parsing text: a value or an error message
//   Records      ToJson / FromJson for types that list their fields once
//
// Nothing here throws: bad text, wrong types and missing members come back as empty optionals or
// as an error text. Objects keep their members in insertion order (a record is written in the
// order its fields are listed, and a parsed object iterates in document order).
//
// Depth: parsed text and built values never nest deeper than JsonValue::kMaxDepth arrays and
// objects (Parse refuses deeper text with an error; Set and Push refuse a value that would make it
// deeper), so copying, comparing, dumping and destroying never recurse without bound.
//
// Non-finite numbers: JSON has none, so JsonValue(double/float) of an infinity or NaN holds the
// string "Infinity", "-Infinity" or "NaN", which float and double record fields read back.
//
// Text: a NUL byte ends nothing; text after the value (a NUL included) is an error. A repeated key
// keeps its first place and its last value unless the caller asks for it to be refused.
//
// Integer means exactly a JSON number written without fraction or exponent that fits a 32-bit
// signed integer: "12" (a string), 1.0, 1e2 and 3000000000 are not integers. Floating-point
// reads accept any JSON number.
#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

namespace eng {

namespace json_detail {
struct Node;
struct Access;
}  // namespace json_detail

class JsonStatus {
 public:
  static JsonStatus Ok() { return JsonStatus(); }
  static JsonStatus Fail(std::string error) { return JsonStatus(std::move(error)); }

  bool ok() const { return ok_; }
  explicit operator bool() const { return ok_; }
  // Empty on success.
  const std::string& error() const { return error_; }

 private:
  JsonStatus() = default;
  explicit JsonStatus(std::string error) : ok_(false), error_(std::move(error)) {}
  bool ok_ = true;
  std::string error_;
};

enum class JsonType { Null, Boolean, Integer, Float, String, Array, Object };

// What Parse does with a key given twice in one object.
enum class JsonDuplicates {
  KeepLast,  // the first place, the last value
  Refuse,    // an error naming the key
};

class JsonParse;

class JsonValue {
 public:
  // Arrays and objects inside one another: "[[1]]" is 2 levels deep.
  static constexpr int kMaxDepth = 64;

  // null
  JsonValue();
  JsonValue(std::nullptr_t) : JsonValue() {}
  JsonValue(bool v);
  template <class I>
    requires(std::is_integral_v<I> && !std::is_same_v<I, bool>)
  JsonValue(I v) : JsonValue(std::is_signed_v<I> ? FromSigned(static_cast<std::int64_t>(v))
                                                 : FromUnsigned(static_cast<std::uint64_t>(v))) {}
  JsonValue(double v);
  // Written with the shortest text that reads back as the same float (0.1f is written 0.1), also
  // when read as a double and rounded to float, as float record fields are.
  JsonValue(float v);
  JsonValue(std::string v);
  JsonValue(std::string_view v) : JsonValue(std::string(v)) {}
  JsonValue(const char* v) : JsonValue(std::string(v ? v : "")) {}

  static JsonValue Object();
  static JsonValue Array();
  static JsonParse Parse(std::string_view text, JsonDuplicates duplicates = JsonDuplicates::KeepLast);

  // Copies are deep; moves are cheap.
  JsonValue(const JsonValue& other);
  JsonValue& operator=(const JsonValue& other);
  JsonValue(JsonValue&& other) noexcept;
  JsonValue& operator=(JsonValue&& other) noexcept;
  ~JsonValue();

  // Integer is a number without fraction or exponent (any size); see IsInt for the 32-bit check.
  JsonType type() const;
  bool IsNull() const { return type() == JsonType::Null; }
  bool IsObject() const { return type() == JsonType::Object; }
  bool IsArray() const { return type() == JsonType::Array; }
  bool IsString() const { return type() == JsonType::String; }
  bool IsBool() const { return type() == JsonType::Boolean; }
  bool IsNumber() const { return type() == JsonType::Integer || type() == JsonType::Float; }
  bool IsInt() const { return AsInt().has_value(); }

  // This value itself, with exact type checks.
  std::optional<std::int32_t> AsInt() const;
  std::optional<double> AsDouble() const;
  std::optional<bool> AsBool() const;
  std::optional<std::string> AsString() const;

  // Members of an object: nullopt when this is not an object, the member is missing or it has
  // another type.
  bool Has(std::string_view key) const;
  std::optional<std::int32_t> GetInt(std::string_view key) const;
  std::optional<double> GetDouble(std::string_view key) const;
  std::optional<bool> GetBool(std::string_view key) const;
  std::optional<std::string> GetString(std::string_view key) const;
  // A copy of the member of any type / only when it is an object / only when it is an array.
  std::optional<JsonValue> Get(std::string_view key) const;
  std::optional<JsonValue> GetObject(std::string_view key) const;
  std::optional<JsonValue> GetArray(std::string_view key) const;

  // Elements of an array, or members of an object; 0 for anything else.
  std::size_t size() const;
  // A copy of element `index` of an array; nullopt when out of range or not an array.
  std::optional<JsonValue> At(std::size_t index) const;

  // Visit without copying, in document order. `value` is valid only during the call (copy it to
  // keep it). Nothing is visited when this is not an object / not an array.
  void ForEachMember(const std::function<void(std::string_view key, const JsonValue& value)>& fn) const;
  void ForEachElement(const std::function<void(std::size_t index, const JsonValue& value)>& fn) const;
  std::vector<std::string> Keys() const;

  // Building. Set makes a null value an object; Push makes a null value an array. On a value of
  // another type, or when the result would nest deeper than kMaxDepth, they do nothing and return
  // false.
  bool Set(std::string_view key, JsonValue value);
  bool Push(JsonValue value);
  bool Remove(std::string_view key);

  // Compact text (indent < 0) or pretty-printed with `indent` spaces. Invalid UTF-8 in strings is
  // replaced, never an error.
  std::string Dump(int indent = -1) const;

  // Structural equality (1 and 1.0 are different values).
  bool operator==(const JsonValue& other) const;

 private:
  friend struct json_detail::Access;
  struct ViewTag {};
  JsonValue(ViewTag, void* value);
  static JsonValue FromSigned(std::int64_t v);
  static JsonValue FromUnsigned(std::uint64_t v);

  std::unique_ptr<json_detail::Node> owned_;
  // The value itself: inside owned_, or, for the views handed to ForEach callbacks, inside
  // another value's tree (such a view owns nothing).
  void* value_ = nullptr;
};

// A parsed value or the reason the text is not JSON.
class JsonParse {
 public:
  bool ok() const { return value_.has_value(); }
  explicit operator bool() const { return ok(); }
  // Only when ok().
  const JsonValue& value() const& { return *value_; }
  JsonValue&& value() && { return std::move(*value_); }
  // Empty when ok(); otherwise where and why parsing stopped. Bits of the text it quotes are
  // shortened.
  const std::string& error() const { return error_; }
  // The 1-based position of the byte where reading stopped (line and column for a message of the
  // caller's own); 0 when ok() or when the error has no single place (a repeated key).
  std::size_t errorByte() const { return errorByte_; }

 private:
  friend class JsonValue;
  std::optional<JsonValue> value_;
  std::string error_;
  std::size_t errorByte_ = 0;
};

// ---------------------------------------------------------------------------------------------
// Records
//
// A record lists its fields once, in the order they are written:
//
//   struct BehaviorData {
//     int level_num = 0;
//     std::vector<std::string> tags;
//     template <class V> void Fields(V& v) { v("level_num", level_num); v("tags", tags); }
//   };
//
//   std::string text = eng::ToJson(data);
//   eng::JsonStatus status = eng::FromJson(text, data);          // every field required
//   eng::FromJson(text, data, eng::JsonMissing::Keep);           // absent fields keep their value
//
// Field types: int, float, double, bool, std::string, records, std::vector of any of these.
// FromJson changes the record only when the whole text reads; its error names the field by path
// ("items[2].count").

enum class JsonMissing {
  Error,  // a missing field fails the read
  Keep,   // a missing field keeps the value the record had
};

namespace json_detail {

template <class T>
struct IsVector : std::false_type {};
template <class T, class A>
struct IsVector<std::vector<T, A>> : std::true_type {};

class RecordWriter;
class RecordReader;

template <class T>
concept HasFields = requires(T& t, RecordWriter& w, RecordReader& r) {
  t.Fields(w);
  t.Fields(r);
};

template <class T>
JsonValue Write(const T& field);

class RecordWriter {
 public:
  JsonValue object = JsonValue::Object();
  template <class T>
  void operator()(std::string_view name, const T& field) {
    object.Set(name, Write(field));
  }
};

template <class T>
JsonValue Write(const T& field) {
  if constexpr (std::is_same_v<T, bool> || std::is_same_v<T, int> || std::is_same_v<T, float> ||
                std::is_same_v<T, double> || std::is_same_v<T, std::string>) {
    return JsonValue(field);
  } else if constexpr (IsVector<T>::value) {
    JsonValue array = JsonValue::Array();
    for (const auto& element : field) array.Push(Write(element));
    return array;
  } else {
    static_assert(HasFields<T>, "JSON records: field type must be int, float, double, bool, "
                                "std::string, a record with Fields, or a std::vector of those");
    RecordWriter writer;
    // Fields is one template for reading and writing; the writer never modifies the record.
    const_cast<T&>(field).Fields(writer);
    return std::move(writer.object);
  }
}

// A value for an error message: "an object", "an array", or its JSON text cut to 40 bytes (at a
// character boundary, "..." appended).
std::string Describe(const JsonValue& value);

inline constexpr const char* kInfinityText = "Infinity";
inline constexpr const char* kMinusInfinityText = "-Infinity";
inline constexpr const char* kNaNText = "NaN";
// The number a "Infinity", "-Infinity" or "NaN" string stands for; nullopt for anything else.
std::optional<double> NonFiniteNumber(const JsonValue& value);

// Doubles that round to a finite float: below FLT_MAX plus half its last step (the float nearest to
// 3.4028235e+38, FLT_MAX's shortest text, is FLT_MAX, though the double is above it).
inline constexpr double kFloatRoundLimit = 0x1.ffffffp127;

class RecordReader {
 public:
  RecordReader(const JsonValue& object, std::string path, JsonMissing missing)
      : object_(object), path_(std::move(path)), missing_(missing) {}

  template <class T>
  void operator()(std::string_view name, T& field) {
    if (!error_.empty()) return;
    std::string path = path_.empty() ? std::string(name) : path_ + "." + std::string(name);
    bool found = false;
    object_.ForEachMember([&](std::string_view key, const JsonValue& value) {
      if (found || key != name) return;
      found = true;
      error_ = Read(value, field, path, missing_);
    });
    if (!found && missing_ == JsonMissing::Error) error_ = "missing field \"" + path + "\"";
  }

  const std::string& error() const { return error_; }

  template <class T>
  static std::string Read(const JsonValue& value, T& field, const std::string& path,
                          JsonMissing missing) {
    auto wrong = [&](const char* expected) {
      return "field \"" + path + "\" must be " + expected + ", not " + Describe(value);
    };
    if constexpr (std::is_same_v<T, bool>) {
      auto v = value.AsBool();
      if (!v) return wrong("a boolean");
      field = *v;
    } else if constexpr (std::is_same_v<T, int>) {
      auto v = value.AsInt();
      if (!v) return wrong("a 32-bit integer");
      field = *v;
    } else if constexpr (std::is_same_v<T, float>) {
      if (auto special = NonFiniteNumber(value)) {
        field = static_cast<float>(*special);
        return {};
      }
      auto v = value.AsDouble();
      if (!v) return wrong("a number");
      if (!(std::fabs(*v) < kFloatRoundLimit)) return wrong("a number in float range");
      field = static_cast<float>(*v);
    } else if constexpr (std::is_same_v<T, double>) {
      auto v = value.AsDouble();
      if (!v) v = NonFiniteNumber(value);
      if (!v) return wrong("a number");
      field = *v;
    } else if constexpr (std::is_same_v<T, std::string>) {
      auto v = value.AsString();
      if (!v) return wrong("a string");
      field = std::move(*v);
    } else if constexpr (IsVector<T>::value) {
      if (!value.IsArray()) return wrong("an array");
      T items;
      items.resize(value.size());
      std::string error;
      value.ForEachElement([&](std::size_t i, const JsonValue& element) {
        if (error.empty())
          error = Read(element, items[i], path + "[" + std::to_string(i) + "]", missing);
      });
      if (!error.empty()) return error;
      field = std::move(items);
    } else {
      static_assert(HasFields<T>, "JSON records: field type must be int, float, double, bool, "
                                  "std::string, a record with Fields, or a std::vector of those");
      if (!value.IsObject()) return wrong("an object");
      RecordReader reader(value, path, missing);
      field.Fields(reader);
      return reader.error();
    }
    return {};
  }

 private:
  const JsonValue& object_;
  std::string path_;
  JsonMissing missing_;
  std::string error_;
};

}  // namespace json_detail

// A type that lists its fields with `template <class V> void Fields(V& v)`.
template <class T>
concept JsonRecord = json_detail::HasFields<T>;

template <JsonRecord T>
JsonValue ToJsonValue(const T& record) {
  return json_detail::Write(record);
}

template <JsonRecord T>
std::string ToJson(const T& record, int indent = -1) {
  return json_detail::Write(record).Dump(indent);
}

// Reads `value` into `record`; the record is left unchanged unless everything reads.
template <JsonRecord T>
  requires std::is_copy_assignable_v<T>
JsonStatus FromJsonValue(const JsonValue& value, T& record, JsonMissing missing = JsonMissing::Error) {
  if (!value.IsObject()) return JsonStatus::Fail("not a JSON object: " + json_detail::Describe(value));
  T copy = record;
  json_detail::RecordReader reader(value, "", missing);
  copy.Fields(reader);
  if (!reader.error().empty()) return JsonStatus::Fail(reader.error());
  record = std::move(copy);
  return JsonStatus::Ok();
}

template <JsonRecord T>
  requires std::is_copy_assignable_v<T>
JsonStatus FromJson(std::string_view text, T& record, JsonMissing missing = JsonMissing::Error) {
  JsonParse parsed = JsonValue::Parse(text);
  if (!parsed) return JsonStatus::Fail(parsed.error());
  return FromJsonValue(parsed.value(), record, missing);
}

}  // namespace eng
