#pragma once
// Start-up of the road to the host and the remote endpoints, from the game's settings file
// (eng::Config):
//
//   "hostMode"    "embedded" (default): start the embedded Java VM with the reference host;
//                 "none": no Java side (the game then runs as a development build).
//   "hostConfig"  the reference host's configuration file; default "" (the one built into its jar).
//   "caFile"      a PEM CA file trusted for HTTPS in addition to the system's store; default the
//                 build's development CA, found beside the executable (../certs/ca.pem or
//                 certs/ca.pem); "" trusts the system's store only.
//   "remoteSwitchHost"  see PlatformMessage::url.
#include <string>

namespace ORV {

inline constexpr const char* kHostModeSetting = "hostMode";
inline constexpr const char* kHostConfigSetting = "hostConfig";
inline constexpr const char* kCaFileSetting = "caFile";

// Starts the Java side as "hostMode" says. True when a Java side is available afterwards; a
// failure is logged and the game goes on without one. With `inBackground` the VM comes up on its
// own thread while the game builds its first scene (the first call into the Java side waits for
// it); the answer is then only whether a start began.
bool StartHostFromSettings(bool inBackground = false);

// The build's development CA beside the executable; empty when there is none.
std::string FindDevelopmentCa();

// Gives eng::Http::Current() the CA of "caFile" (or the development CA).
void ConfigureHttpsFromSettings();

}  // namespace ORV
