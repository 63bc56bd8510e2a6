#pragma once
// The debug log entry point. ShowORV_Debug is a switch for callers; Log writes whatever it holds.
#include <sstream>
#include <string_view>

#include "engine/core/component.hpp"

class ORV_Debug : public eng::Behaviour {
 public:
  inline static bool ShowORV_Debug = true;

  // Writes the message to the engine's plain log.
  static void Log(std::string_view msg);
  // Any value the standard streams can print.
  template <class T>
  static void Log(const T& msg) {
    std::ostringstream out;
    out << msg;
    Log(std::string_view(out.str()));
  }
};
