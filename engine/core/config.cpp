#include "engine/core/config.hpp"

#include <algorithm>
#include <climits>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

#include "engine/core/log.hpp"

namespace eng {
namespace {

nlohmann::json& Values() {
  static nlohmann::json values = nlohmann::json::object();
  return values;
}

std::vector<SettingKey>& Known() {
  static std::vector<SettingKey> keys;
  return keys;
}

// Keys and values from a file are outside input: short and without control characters in errors.
std::string Shown(std::string_view text, std::size_t max = 80) {
  std::string out;
  for (char c : text.substr(0, max)) out += (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) ? '?' : c;
  if (text.size() > max) out += "...";
  return out;
}

bool FitsInt(const nlohmann::json& v) {
  if (!v.is_number_integer()) return false;
  if (v.is_number_unsigned()) return v.get<unsigned long long>() <= static_cast<unsigned long long>(INT_MAX);
  const long long x = v.get<long long>();
  return x >= INT_MIN && x <= INT_MAX;
}

// Line and column (in characters) of the byte at 1-based position `byte`.
std::pair<std::size_t, std::size_t> LineColumn(std::string_view text, std::size_t byte) {
  std::size_t line = 1;
  std::size_t column = 0;
  const std::size_t end = std::min(byte, text.size() + 1);
  for (std::size_t i = 0; i + 1 < end; ++i) {
    if (text[i] == '\n') {
      ++line;
      column = 0;
    } else if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) {
      ++column;
    }
  }
  return {line, column + 1};
}

bool ValidPort(std::string_view port) {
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
    if (static_cast<unsigned char>(c) <= 0x20 || c == '/' || c == '?' || c == '#' || c == '@' || c == '\\')
      return false;
  }
  std::string_view host = s;
  std::string_view port;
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
std::string Check(const SettingKey& key, nlohmann::json& value, const std::string& baseDir) {
  namespace fs = std::filesystem;
  const std::string name = "setting " + key.name;
  const bool typeOk = key.type == SettingType::String ? value.is_string()
                      : key.type == SettingType::Int  ? value.is_number_integer()
                      : key.type == SettingType::Number ? value.is_number()
                                                      : value.is_boolean();
  if (!typeOk) return name + " must be " + TypeName(key.type) + ", not " + Shown(value.dump());
  if (key.type == SettingType::Number) {
    const double v = value.get<double>();
    if (!(v >= key.minNumber && v <= key.maxNumber))
      return name + " must be from " + Shown(nlohmann::json(key.minNumber).dump()) + " to " +
             Shown(nlohmann::json(key.maxNumber).dump()) + ", not " + Shown(value.dump());
    return {};
  }
  if (key.type == SettingType::Int) {
    // Beyond 64 bits nlohmann gives a float, refused above; here the value fits a long long.
    const long long v = value.is_number_unsigned() ? static_cast<long long>(std::min<unsigned long long>(
                                                         value.get<unsigned long long>(), 1ull << 62))
                                                   : value.get<long long>();
    if (v < key.minValue || v > key.maxValue)
      return name + " must be from " + std::to_string(key.minValue) + " to " + std::to_string(key.maxValue) +
             ", not " + std::to_string(v);
    return {};
  }
  if (key.type != SettingType::String) return {};
  const std::string s = value.get<std::string>();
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
        if (key.check == SettingCheck::FileOrEmpty) return {};
        return name + " must name a folder";
      }
      fs::path p(s);
      if (p.is_relative() && !baseDir.empty()) p = fs::path(baseDir) / p;
      std::error_code ec;
      const bool folder = key.check == SettingCheck::Folder;
      if (folder ? !fs::is_directory(p, ec) : !fs::is_regular_file(p, ec))
        return name + ": " + (folder ? "folder " : "file ") + Shown(p.string()) + " does not exist";
      value = fs::absolute(p, ec).lexically_normal().string();
      return {};
    }
  }
  return {};
}

}  // namespace

bool Config::LoadFile(const std::string& path, std::vector<std::string>* errors) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    const std::string e = "settings file " + path + " cannot be read";
    Log::Error(e);
    if (errors) errors->push_back(e);
    return false;
  }
  std::stringstream ss;
  ss << in.rdbuf();
  std::error_code ec;
  const std::string dir = std::filesystem::absolute(path, ec).parent_path().string();
  return LoadText(ss.str(), path, errors, dir);
}

bool Config::LoadText(std::string_view text, std::string_view origin, std::vector<std::string>* errors,
                      const std::string& baseDir) {
  std::vector<std::string> found;
  auto fail = [&](std::string e) { found.push_back("settings file " + std::string(origin) + ": " + std::move(e)); };
  nlohmann::json doc;
  try {
    doc = nlohmann::json::parse(text);
  } catch (const nlohmann::json::parse_error& e) {
    const auto [line, column] = LineColumn(text, e.byte);
    std::string why = e.what();
    // nlohmann's own text after its position: "...column 5: syntax error while parsing ...".
    if (const std::size_t at = why.find(": ", why.find("column")); at != std::string::npos) why = why.substr(at + 2);
    fail("JSON syntax error at line " + std::to_string(line) + ", column " + std::to_string(column) + ": " +
         Shown(why, 200));
  }
  if (found.empty() && !doc.is_object()) fail("must be a JSON object of settings");
  if (found.empty() && !Known().empty()) {
    for (auto& [k, v] : doc.items()) {
      const std::string& name = k;  // a lambda may not capture a structured binding in clang 14
      auto key = std::find_if(Known().begin(), Known().end(), [&](const SettingKey& s) { return s.name == name; });
      if (key == Known().end()) {
        std::string names;
        for (const SettingKey& s : Known()) names += (names.empty() ? "" : ", ") + s.name;
        fail("unknown setting \"" + Shown(k) + "\" (known: " + names + ")");
        continue;
      }
      const std::string why = Check(*key, v, baseDir);
      if (!why.empty()) fail(why);
    }
  }
  if (!found.empty()) {
    for (const std::string& e : found) Log::Error(e);
    if (errors) errors->insert(errors->end(), found.begin(), found.end());
    return false;
  }
  for (auto& [k, v] : doc.items()) Values()[k] = v;
  return true;
}

std::string Config::String(std::string_view key, std::string_view fallback) {
  const auto& v = Values();
  auto it = v.find(key);
  if (it == v.end()) return std::string(fallback);
  if (!it->is_string()) {
    Log::Error("setting " + std::string(key) + " must be a string");
    return std::string(fallback);
  }
  return it->get<std::string>();
}

int Config::Int(std::string_view key, int fallback) {
  const auto& v = Values();
  auto it = v.find(key);
  if (it == v.end()) return fallback;
  if (!FitsInt(*it)) {
    Log::Error("setting " + std::string(key) + " must be an integer");
    return fallback;
  }
  return it->get<int>();
}

bool Config::Bool(std::string_view key, bool fallback) {
  const auto& v = Values();
  auto it = v.find(key);
  if (it == v.end()) return fallback;
  if (!it->is_boolean()) {
    Log::Error("setting " + std::string(key) + " must be true or false");
    return fallback;
  }
  return it->get<bool>();
}

double Config::Number(std::string_view key, double fallback) {
  const auto& v = Values();
  auto it = v.find(key);
  if (it == v.end()) return fallback;
  if (!it->is_number()) {
    Log::Error("setting " + std::string(key) + " must be a number");
    return fallback;
  }
  return it->get<double>();
}

void Config::Set(std::string_view key, std::string_view value) { Values()[std::string(key)] = std::string(value); }

void Config::Clear() { Values() = nlohmann::json::object(); }

void Config::SetKnownKeys(std::vector<SettingKey> keys) { Known() = std::move(keys); }

const std::vector<SettingKey>& Config::KnownKeys() { return Known(); }

}  // namespace eng
