// A replay file as a tester sends it: read and checked whole. "@BUILD@" in the input stands for
// this build's version, so the fuzzer gets past the header into the events.
#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/core/log.hpp"
#include "engine/replay/replay.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const bool quiet = [] {
    eng::Log::SetStderrEnabled(false);
    return true;
  }();
  (void)quiet;
  std::string text(reinterpret_cast<const char*>(data), size);
  const std::string mark = "@BUILD@";
  for (std::size_t at = text.find(mark); at != std::string::npos; at = text.find(mark, at))
    text.replace(at, mark.size(), eng::Replay::BuildVersion());
  eng::Player player;
  std::string error;
  player.LoadText(text, "fuzz", &error);
  return 0;
}
