#include "engine/core/config.hpp"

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
}  // namespace

bool Config::LoadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    Log::Error("settings file " + path + " cannot be read");
    return false;
  }
  std::stringstream ss;
  ss << in.rdbuf();
  return LoadText(ss.str(), path);
}

bool Config::LoadText(std::string_view text, std::string_view origin) {
  nlohmann::json doc = nlohmann::json::parse(text, nullptr, false);
  if (doc.is_discarded() || !doc.is_object()) {
    Log::Error("settings file " + std::string(origin) + " is not a JSON object; using defaults");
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
  if (!it->is_number_integer()) {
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

void Config::Set(std::string_view key, std::string_view value) { Values()[std::string(key)] = std::string(value); }

void Config::Clear() { Values() = nlohmann::json::object(); }

}  // namespace eng
