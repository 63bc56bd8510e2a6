/*
 * Keeps one process-wide map of setting values and one table of known keys, and moves JSON text
 * into the map and out again. Loading from a file reads it whole and passes the text, with the
 * file's folder, to the text loader. That parses it, checks each member against the table when
 * there is one, and commits the values only when no problem was found. The typed getters read the
 * same map and return the caller's fallback for a missing key or a value of the wrong type. The
 * table must be set before a load for that load to be checked.
 */
#include "engine/core/config.hpp"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <utility>

#include "engine/core/log.hpp"
#include "engine/json/json.hpp"

namespace eng {
namespace {

// A settings file is a few lines; anything near this is not one.
constexpr std::size_t kMaxFileBytes = 1 << 20;

// Built on first use, so a call made during static initialization elsewhere still finds a
// constructed map. The transparent std::less<> lets the getters look up a string_view without
// making a std::string.
std::map<std::string, JsonValue, std::less<>>& Values() {
  static std::map<std::string, JsonValue, std::less<>> values;
  return values;
}

// Kept in the order given to SetKnownKeys, which is also the order the "known:" list of an error
// shows.
std::vector<SettingKey>& Known() {
  static std::vector<SettingKey> keys;
  return keys;
}

// Keys and values from a file are outside input: escaped and shortened in errors.
std::string Shown(std::string_view text, std::size_t max = 80) { return Log::Outside(text, max); }

// A value of any type for an error: an object or array by its kind, anything else as JSON text.
std::string ShownValue(const JsonValue& value) { return Shown(json_detail::Describe(value)); }

// Line and column (in characters) of the byte at 1-based position `byte`.
std::pair<std::size_t, std::size_t> LineColumn(std::string_view text, std::size_t byte) {
  std::size_t line = 1;
  std::size_t column = 0;
  // An error at the end of the text may point one past the last byte, hence size + 1; anything
  // larger is cut to that, so the loop stays inside the text.
  const std::size_t end = std::min(byte, text.size() + 1);
  for (std::size_t i = 0; i + 1 < end; ++i) {
    if (text[i] == '\n') {
      ++line;
      // UTF-8 continuation bytes (10xxxxxx) are skipped, so a character of several bytes counts as
      // one column.
      column = 0;
    } else if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) {
      ++column;
    }
  }
  return {line, column + 1};
}

bool ValidPort(std::string_view port) {
  // Five digits at most keep `value` at or below 99999, so the sum below cannot overflow an int.
  // Leading zeros pass ("00080" is 80), while "0" fails the range.
  if (port.empty() || port.size() > 5) return false;
  int value = 0;
  for (char c : port) {
    if (c < '0' || c > '9') return false;
    value = value * 10 + (c - '0');
  }
  return value >= 1 && value <= 65535;
}

bool ValidHostPort(std::string_view s) {
  if (s.empty()) return false;
  for (char c : s) {
    // The cast keeps bytes from 0x80 up from turning negative where char is signed, which would
    // refuse them as control characters.
    if (static_cast<unsigned char>(c) <= 0x20 || c == '/' || c == '?' || c == '#' || c == '@' || c == '\\')
      return false;
  }
  std::string_view host = s;
  std::string_view port;
  // Brackets keep the colons of an IPv6 address apart from the one before the port: "[::1]:8080"
  // closes at index 4 and leaves ":8080". Empty brackets are refused.
  if (s.front() == '[') {
    const std::size_t close = s.find(']');
    if (close == std::string_view::npos || close == 1) return false;
    host = s.substr(0, close + 1);
    std::string_view rest = s.substr(close + 1);
    if (!rest.empty()) {
      if (rest.front() != ':') return false;
      port = rest.substr(1);
      if (!ValidPort(port)) return false;
    }
    return true;
  }
  // Splits at the first colon, so an address with several colons and no brackets fails on its
  // port: "a:1:2" gives "1:2". "host:" fails too, as an empty port is not valid.
  if (const std::size_t colon = s.find(':'); colon != std::string_view::npos) {
    host = s.substr(0, colon);
    port = s.substr(colon + 1);
    if (!ValidPort(port)) return false;
  }
  return !host.empty();
}

std::string TypeName(SettingType type) {
  switch (type) {
    case SettingType::String: return "a string";
    case SettingType::Int: return "a whole number";
    case SettingType::Bool: return "true or false";
    case SettingType::Number: return "a number";
  }
  return "a value";
}

// "" when `value` suits `key`; else why, naming the key. A path is replaced by its resolved form.
std::string Check(const SettingKey& key, JsonValue& value, const std::string& baseDir) {
  namespace fs = std::filesystem;
  // The checks run from type to range to content. The numeric branches return before `check` is
  // looked at, so HostPort, Choice and the path checks apply to strings alone.
  const std::string name = "setting " + key.name;
  const bool typeOk = key.type == SettingType::String   ? value.IsString()
                      : key.type == SettingType::Int    ? value.type() == JsonType::Integer
                      : key.type == SettingType::Number ? value.IsNumber()
                                                        : value.IsBool();
  if (!typeOk) return name + " must be " + TypeName(key.type) + ", not " + ShownValue(value);
  if (key.type == SettingType::Number) {
    const double v = value.AsDouble().value_or(0.0);
    // Written as a negated "inside" test so that a NaN is refused as well. A key that leaves its
    // bounds at their defaults accepts nothing but 0.
    if (!(v >= key.minNumber && v <= key.maxNumber))
      return name + " must be from " + JsonValue(key.minNumber).Dump() + " to " + JsonValue(key.maxNumber).Dump() +
             ", not " + ShownValue(value);
    return {};
  }
  if (key.type == SettingType::Int) {
    // A whole number beyond 32 bits is out of every range a setting has.
    const std::optional<std::int32_t> v = value.AsInt();
    if (!v || *v < key.minValue || *v > key.maxValue)
      return name + " must be from " + std::to_string(key.minValue) + " to " + std::to_string(key.maxValue) +
             ", not " + ShownValue(value);
    return {};
  }
  if (key.type != SettingType::String) return {};
  const std::string s = value.AsString().value_or("");
  switch (key.check) {
    case SettingCheck::None: return {};
    case SettingCheck::HostPort:
      if (!ValidHostPort(s)) return name + " must be a host with an optional :port (no scheme or path), not \"" + Shown(s) + "\"";
      return {};
    case SettingCheck::Choice: {
      if (std::find(key.choices.begin(), key.choices.end(), s) != key.choices.end()) return {};
      std::string list;
      for (const std::string& c : key.choices) list += (list.empty() ? "\"" : ", \"") + c + "\"";
      return name + " must be one of " + list + ", not \"" + Shown(s) + "\"";
    }
    case SettingCheck::Folder:
    case SettingCheck::FileOrEmpty: {
      if (s.empty()) {
        // Must return before the path is joined: an empty name joined to baseDir would name the
        // folder itself and fail the file test.
        if (key.check == SettingCheck::FileOrEmpty) return {};
        return name + " must name a folder";
      }
      fs::path p(s);
      if (p.is_relative() && !baseDir.empty()) p = fs::path(baseDir) / p;
      // The error_code overloads report a failure as "not there" instead of throwing.
      std::error_code ec;
      const bool folder = key.check == SettingCheck::Folder;
      if (folder ? !fs::is_directory(p, ec) : !fs::is_regular_file(p, ec))
        return name + ": " + (folder ? "folder " : "file ") + Shown(p.string()) + " does not exist";
      // Overwrites the caller's value, so later reads do not depend on the working folder. With
      // baseDir "/game", "data/../art" is stored as "/game/art"; the ".." is folded as text,
      // without following links.
      value = JsonValue(fs::absolute(p, ec).lexically_normal().string());
      return {};
    }
  }
  return {};
}

}  // namespace

namespace {

// The whole file, or nullopt with `why` (the system's reason, or its size).
std::optional<std::string> ReadWhole(const std::string& path, std::string& why) {
  // Cleared so that a reason reported below is not left over from an earlier call.
  errno = 0;
  std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(path.c_str(), "rb"), &std::fclose);
  if (!file) {
    why = std::strerror(errno);
    return std::nullopt;
  }
  std::string text;
  char buffer[16384];
  while (true) {
    const std::size_t n = std::fread(buffer, 1, sizeof buffer, file.get());
    text.append(buffer, n);
    // Tested after each block, so memory stays within the limit plus one buffer however large the
    // file is. A file of exactly the limit is accepted.
    if (text.size() > kMaxFileBytes) {
      why = "larger than " + std::to_string(kMaxFileBytes) + " bytes";
      return std::nullopt;
    }
    // A short read means the end or an error; ferror below tells which.
    if (n < sizeof buffer) break;
  }
  if (std::ferror(file.get())) {
    why = std::strerror(errno);  // a folder: "Is a directory"
    return std::nullopt;
  }
  return text;
}

}  // namespace

bool Config::LoadFile(const std::string& path, std::vector<std::string>* errors) {
  std::string why;
  const std::optional<std::string> text = ReadWhole(path, why);
  if (!text) {
    const std::string e = "settings file " + path + " cannot be read: " + why;
    Log::Error(e);
    if (errors) errors->push_back(e);
    return false;
  }
  std::error_code ec;
  // Made absolute first, because a bare "settings.json" has an empty parent path.
  const std::string dir = std::filesystem::absolute(path, ec).parent_path().string();
  return LoadText(*text, path, errors, dir);
}

bool Config::LoadText(std::string_view text, std::string_view origin, std::vector<std::string>* errors,
                      const std::string& baseDir) {
  // Problems gather in `found` and accepted values in `taken`; the shared map is touched after
  // both are complete, so a refused text changes nothing.
  std::vector<std::string> found;
  // A file of thousands of wrong keys says so without thousands of lines.
  constexpr std::size_t kMaxErrors = 20;
  std::size_t notShown = 0;
  // With 25 problems the first 20 are kept and 5 are counted, which ends as 21 messages.
  auto fail = [&](std::string e) {
    if (found.size() < kMaxErrors) found.push_back("settings file " + std::string(origin) + ": " + std::move(e));
    else ++notShown;
  };
  // Through the engine's reader: its nesting limit, its errors for overflowing numbers and text
  // after the value, and a key given twice is refused rather than silently overwritten.
  JsonParse parsed = JsonValue::Parse(text, JsonDuplicates::Refuse);
  if (!parsed) {
    std::string why = parsed.error();
    if (parsed.errorByte() > 0) {
      const auto [line, column] = LineColumn(text, parsed.errorByte());
      // The reader's own text after its position: "...column 5: syntax error while parsing ...".
      if (const std::size_t col = why.find("column"); col != std::string::npos) {
        if (const std::size_t at = why.find(": ", col); at != std::string::npos) why = why.substr(at + 2);
      }
      fail("JSON syntax error at line " + std::to_string(line) + ", column " + std::to_string(column) + ": " +
           Shown(why, 200));
    } else {
      fail(Shown(why, 200));
    }
  }
  const JsonValue doc = parsed ? std::move(parsed).value() : JsonValue();
  // Skipped after a syntax error, which would otherwise be reported a second time as "must be a
  // JSON object".
  if (found.empty() && !doc.IsObject()) fail("must be a JSON object of settings");
  std::vector<std::pair<std::string, JsonValue>> taken;
  if (found.empty()) {
    doc.ForEachMember([&](std::string_view name, const JsonValue& member) {
      // A copy, since Check may replace a path with its resolved form and the parsed document is
      // const.
      JsonValue value = member;
      if (!Known().empty()) {
        auto key = std::find_if(Known().begin(), Known().end(), [&](const SettingKey& s) { return s.name == name; });
        if (key == Known().end()) {
          std::string names;
          for (const SettingKey& s : Known()) names += (names.empty() ? "" : ", ") + s.name;
          fail("unknown setting \"" + Shown(name) + "\" (known: " + names + ")");
          // Leaves the lambda, not the load: the remaining members are still checked, so one load
          // reports the problems of all of them.
          return;
        }
        if (std::string why = Check(*key, value, baseDir); !why.empty()) {
          fail(std::move(why));
          return;
        }
      }
      taken.emplace_back(std::string(name), std::move(value));
    });
  }
  // Added directly, because `fail` would just count it once the limit is reached.
  if (notShown > 0)
    found.push_back("settings file " + std::string(origin) + ": " + std::to_string(notShown) + " more problems");
  if (!found.empty()) {
    for (const std::string& e : found) Log::Error(e);
    if (errors) errors->insert(errors->end(), found.begin(), found.end());
    return false;
  }
  // Merges into the map: a key given here replaces its old value, and keys absent from this text
  // keep theirs, so files can be loaded in layers.
  for (auto& [k, v] : taken) Values()[k] = std::move(v);
  return true;
}

// A missing key falls back silently, a value of another type logs an error on each call. The other
// getters follow the same pattern.
std::string Config::String(std::string_view key, std::string_view fallback) {
  const auto& v = Values();
  auto it = v.find(key);
  if (it == v.end()) return std::string(fallback);
  std::optional<std::string> s = it->second.AsString();
  if (!s) {
    Log::Error("setting " + std::string(key) + " must be a string");
    return std::string(fallback);
  }
  return std::move(*s);
}

int Config::Int(std::string_view key, int fallback) {
  const auto& v = Values();
  auto it = v.find(key);
  if (it == v.end()) return fallback;
  const std::optional<std::int32_t> i = it->second.AsInt();
  if (!i) {
    Log::Error("setting " + std::string(key) + " must be an integer");
    return fallback;
  }
  return *i;
}

bool Config::Bool(std::string_view key, bool fallback) {
  const auto& v = Values();
  auto it = v.find(key);
  if (it == v.end()) return fallback;
  const std::optional<bool> b = it->second.AsBool();
  if (!b) {
    Log::Error("setting " + std::string(key) + " must be true or false");
    return fallback;
  }
  return *b;
}

double Config::Number(std::string_view key, double fallback) {
  const auto& v = Values();
  auto it = v.find(key);
  if (it == v.end()) return fallback;
  const std::optional<double> number = it->second.AsDouble();
  if (!number) {
    Log::Error("setting " + std::string(key) + " must be a number");
    return fallback;
  }
  return *number;
}

// Stores a JSON string even when the text reads like a number, and does not consult the known
// keys.
void Config::Set(std::string_view key, std::string_view value) {
  Values().insert_or_assign(std::string(key), JsonValue(std::string(value)));
}

void Config::Clear() { Values().clear(); }

// Folder and file settings that a load checked appear here already resolved, so Restore needs no
// base folder.
std::string Config::Snapshot() {
  JsonValue object = JsonValue::Object();
  for (const auto& [key, value] : Values()) object.Set(key, value);
  return object.Dump();
}

// Replaces the whole map, unlike a load, which merges: keys missing from the object are gone
// afterwards. The new map is built aside and moved in once the text has parsed as an object.
bool Config::Restore(std::string_view jsonObject) {
  JsonParse parsed = JsonValue::Parse(jsonObject, JsonDuplicates::Refuse);
  if (!parsed || !parsed.value().IsObject()) return false;
  std::map<std::string, JsonValue, std::less<>> values;
  parsed.value().ForEachMember([&](std::string_view key, const JsonValue& value) { values.emplace(key, value); });
  Values() = std::move(values);
  return true;
}

// Applies to later loads; values already in the map are not checked again.
void Config::SetKnownKeys(std::vector<SettingKey> keys) { Known() = std::move(keys); }

// Refers to the live table, so a later SetKnownKeys changes what the caller holds.
const std::vector<SettingKey>& Config::KnownKeys() { return Known(); }

}  // namespace eng
