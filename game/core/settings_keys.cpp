/*
 * Describes each accepted setting as one table row and hands the table to eng::Config.
 * UseSettingKeys has to run before a settings file is checked for these rows to apply.
 */
#include "game/core/settings_keys.hpp"

namespace ORV {

const std::vector<eng::SettingKey>& SettingKeys() {
  using eng::SettingCheck;
  using eng::SettingType;
  // Builds the rows that differ only in name and help text, so every host setting gets the same
  // HostPort check.
  auto host = [](const char* name, const char* help) {
    return eng::SettingKey{name, SettingType::String, SettingCheck::HostPort, 0, 0, {}, help};
  };
  // Built on the first call and kept for the process, so the returned reference stays valid. Rows
  // are filled by position: the integer pair holds the limits of an Int, as in 1 to 16384 for
  // screenWidth, while renderScale leaves that pair at 0 and gives its limits, 0.25 and 1.0, after
  // the help text.
  static const std::vector<eng::SettingKey> keys = {
      {"hostMode", SettingType::String, SettingCheck::Choice, 0, 0, {"embedded", "none"},
       "the Java side: \"embedded\" (the reference host in an embedded VM) or \"none\""},
      {"hostConfig", SettingType::String, SettingCheck::FileOrEmpty, 0, 0, {},
       "the reference host's configuration file; \"\" for the one built into it"},
      {"caFile", SettingType::String, SettingCheck::FileOrEmpty, 0, 0, {},
       "a PEM CA file trusted for HTTPS besides the system's; \"\" for the system's only"},
      host("remoteSwitchHost", "HTTPS host of the remote switch file"),
      host("ipLocationHost", "HTTPS host of the IP-location service (/getIp)"),
      host("paramServerHost", "plain-HTTP host of the parameter server (/api/index/params), port 15855 if none"),
      host("switchServerHost", "HTTPS host of the switch server (/tools/KXSwitch)"),
      host("reportHost", "HTTPS host of the behaviour reporter's server"),
      {"screenWidth", SettingType::Int, SettingCheck::None, 1, 16384, {}, "logical screen width in pixels"},
      {"screenHeight", SettingType::Int, SettingCheck::None, 1, 16384, {}, "logical screen height in pixels"},
      {"assetFolder", SettingType::String, SettingCheck::Folder, 0, 0, {}, "the folder of the data assets"},
      {"adTrace", SettingType::Bool, SettingCheck::None, 0, 0, {},
       "one log line per advert request and its decision, and the trace panel (F9) in the window"},
      {"renderScale", SettingType::Number, SettingCheck::None, 0, 0, {},
       "the share of the window's resolution the 3D scene is drawn at, 0.25 to 1 (the UI stays sharp)", 0.25, 1.0},
  };
  return keys;
}

void UseSettingKeys() { eng::Config::SetKnownKeys(SettingKeys()); }

}  // namespace ORV
