#pragma once
// The game's settings file (JSON): endpoint hosts, host mode, screen size, asset folder. Values the
// file does not give fall back to the defaults the caller passes, so an empty file is valid.
//
// With a table of known keys (SetKnownKeys) a file is checked like the data assets before anything
// of it is taken: unknown keys, wrong types and impossible values are refused with an error naming
// the key, a JSON syntax error names its line and column. Relative paths in a file (the Folder and
// File checks) are taken from the file's own folder and stored resolved.
#include <string>
#include <string_view>
#include <vector>

namespace eng {

enum class SettingType { String, Int, Bool, Number };

enum class SettingCheck {
  None,
  HostPort,  // "host" or "host:port" (port 1..65535), "[v6]" or "[v6]:port"; no scheme, no path
  Folder,    // an existing folder
  FileOrEmpty,  // "" or an existing file
  Choice,    // one of `choices`
};

struct SettingKey {
  std::string name;
  SettingType type = SettingType::String;
  SettingCheck check = SettingCheck::None;
  int minValue = 0;  // Int: the inclusive range
  int maxValue = 0;
  std::vector<std::string> choices;  // Choice
  std::string help;  // what the key does, one line (usage and errors)
  double minNumber = 0.0;  // Number: the inclusive range
  double maxNumber = 0.0;
};

class Config {
 public:
  // Reads a JSON object from the file. A missing, unreadable, malformed or (with known keys)
  // invalid file logs each problem at error level, keeps the values loaded so far and returns
  // false; `errors`, when given, receives the same texts.
  static bool LoadFile(const std::string& path, std::vector<std::string>* errors = nullptr);
  // Reads a JSON object from text (tests, embedded defaults); relative paths are taken from `baseDir`
  // (empty: the working folder).
  static bool LoadText(std::string_view text, std::string_view origin = "settings",
                       std::vector<std::string>* errors = nullptr, const std::string& baseDir = "");
  static std::string String(std::string_view key, std::string_view fallback);
  static int Int(std::string_view key, int fallback);
  static bool Bool(std::string_view key, bool fallback);
  // Any JSON number (a whole one too).
  static double Number(std::string_view key, double fallback);
  static void Set(std::string_view key, std::string_view value);
  // Forgets the values (not the known keys).
  static void Clear();
  // The values in force as one JSON object, and back (a replay puts a recording's values in force
  // unchecked: they were checked when they were recorded). Restore refuses text that is not a JSON
  // object, keeping the values.
  static std::string Snapshot();
  static bool Restore(std::string_view jsonObject);

  // The keys a file may hold; an empty table accepts any key unchecked.
  static void SetKnownKeys(std::vector<SettingKey> keys);
  static const std::vector<SettingKey>& KnownKeys();
};

}  // namespace eng
