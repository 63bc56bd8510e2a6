/*
 * Finds the running executable's folder through /proc/self/exe and executes the named program
 * there in place of this process.
 */
#include "apps/glider/window_program.hpp"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

int RunWindowProgram(const char* name, char** argv) {
  std::error_code ec;
  const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
  const std::string program = (self.parent_path() / name).string();
  // execv returns only on failure, so the lines below report an error.
  if (!ec) ::execv(program.c_str(), argv);
  std::fprintf(stderr, "glider: the windowed game %s could not be started: %s\n", program.c_str(),
               ec ? ec.message().c_str() : std::strerror(errno));
  return 1;
}
