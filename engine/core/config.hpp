#pragma once
// The game's settings file (JSON): endpoint hosts, host mode, screen size, asset folder. Values the
// file does not give fall back to the defaults the caller passes, so an empty file is valid.
#include <string>
#include <string_view>

namespace eng {

class Config {
 public:
  // Reads a JSON object from the file. A missing, unreadable or malformed file logs an error, keeps
  // the values loaded so far and returns false.
  static bool LoadFile(const std::string& path);
  // Reads a JSON object from text (tests, embedded defaults).
  static bool LoadText(std::string_view text, std::string_view origin = "settings");
  static std::string String(std::string_view key, std::string_view fallback);
  static int Int(std::string_view key, int fallback);
  static bool Bool(std::string_view key, bool fallback);
  static void Set(std::string_view key, std::string_view value);
  static void Clear();
};

}  // namespace eng
