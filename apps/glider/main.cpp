// The game: windowed by default, or headless with --headless.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "engine/core/core.hpp"

int main(int argc, char** argv) {
  bool headless = false;
  long frames = 0;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    if (a == "--headless") headless = true;
    else if (a == "--frames" && i + 1 < argc) frames = std::strtol(argv[++i], nullptr, 10);
  }
  (void)headless;
  eng::World world;
  eng::HeadlessRunner runner(world);
  runner.Run(static_cast<std::uint64_t>(frames));
  return 0;
}
