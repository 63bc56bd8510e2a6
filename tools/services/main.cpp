// glider_services: the remote HTTP endpoints played on this machine.
//
//   glider_services [--config FILE] [--profile NAME]... [--http-port N] [--https-port N]
//                   [--cert FILE] [--key FILE] [--bind ADDRESS] [--list-profiles]
//
// A profile (a file "profiles/NAME.json" beside the configuration) overrides some routes' answers;
// several stack, the first named winning.
// Port 0 picks a free port, -1 turns that listener off. Once listening it prints one line
// "glider_services http=PORT https=PORT", then one line per request, and runs until SIGINT or
// SIGTERM.
#include <pthread.h>
#include <signal.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "tools/services/services.hpp"

#ifndef GLIDER_SERVICES_CONFIG
#define GLIDER_SERVICES_CONFIG "services.json"
#endif
#ifndef GLIDER_SERVICES_CERT_DIR
#define GLIDER_SERVICES_CERT_DIR "certs"
#endif

namespace {

constexpr int kDefaultHttpPort = 15855;
constexpr int kDefaultHttpsPort = 15856;

void Usage() {
  std::cerr << "usage: glider_services [--config FILE] [--profile NAME]... [--http-port N] [--https-port N]\n"
               "                       [--cert FILE] [--key FILE] [--bind ADDRESS] [--list-profiles]\n"
               "  defaults: --config " GLIDER_SERVICES_CONFIG "\n"
               "            --http-port "
            << kDefaultHttpPort << " --https-port " << kDefaultHttpsPort
            << " --bind 127.0.0.1\n"
               "            --cert " GLIDER_SERVICES_CERT_DIR "/server.pem --key " GLIDER_SERVICES_CERT_DIR
               "/server.key\n"
               "  port 0 picks a free port; -1 turns the listener off\n";
}

bool ParsePort(std::string_view text, int* port) {
  try {
    std::size_t used = 0;
    int value = std::stoi(std::string(text), &used);
    if (used != text.size() || value < -1 || value > 65535) return false;
    *port = value;
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

}  // namespace

int main(int argc, char** argv) {
  std::string configPath = GLIDER_SERVICES_CONFIG;
  services::ServerOptions options;
  options.httpPort = kDefaultHttpPort;
  options.httpsPort = kDefaultHttpsPort;
  options.certFile = GLIDER_SERVICES_CERT_DIR "/server.pem";
  options.keyFile = GLIDER_SERVICES_CERT_DIR "/server.key";

  std::vector<std::string> profiles;
  bool listProfiles = false;
  for (int i = 1; i < argc; ++i) {
    std::string_view arg = argv[i];
    if (arg == "--help" || arg == "-h") {
      Usage();
      return 0;
    }
    if (arg == "--list-profiles") {
      listProfiles = true;
      continue;
    }
    if (i + 1 >= argc) {
      std::cerr << "glider_services: " << arg << " needs a value\n";
      Usage();
      return 2;
    }
    std::string_view value = argv[++i];
    if (arg == "--config") {
      configPath = value;
    } else if (arg == "--profile") {
      profiles.emplace_back(value);
    } else if (arg == "--http-port" || arg == "--https-port") {
      int* port = arg == "--http-port" ? &options.httpPort : &options.httpsPort;
      if (!ParsePort(value, port)) {
        std::cerr << "glider_services: " << arg << " must be a port number, 0 or -1, not " << value << "\n";
        return 2;
      }
    } else if (arg == "--cert") {
      options.certFile = value;
    } else if (arg == "--key") {
      options.keyFile = value;
    } else if (arg == "--bind") {
      options.bind = value;
    } else {
      std::cerr << "glider_services: unknown option " << arg << "\n";
      Usage();
      return 2;
    }
  }

  if (listProfiles) {
    for (const std::string& name : services::ProfileNames(services::ProfileDir(configPath))) std::cout << name << "\n";
    return 0;
  }
  services::ConfigLoad load = services::LoadConfig(configPath);
  if (!load.ok) {
    std::cerr << "glider_services: " << load.error << "\n";
    return 1;
  }
  // The last named is layered first, so the first named is tried first.
  for (auto it = profiles.rbegin(); it != profiles.rend(); ++it) {
    services::ConfigLoad profile = services::LoadProfile(services::ProfileDir(configPath), *it);
    if (!profile.ok) {
      std::cerr << "glider_services: " << profile.error << "\n";
      return 1;
    }
    load.config = services::WithProfile(std::move(load.config), std::move(profile.config));
  }

  // The game's connections are reused as a real server's would be; they close when the game ends.
  options.keepAlive = true;
  static std::mutex outMutex;
  options.log = [](const std::string& line) {
    std::lock_guard lock(outMutex);
    std::cout << "glider_services: " << line << std::endl;
  };

  // Blocked before the server threads start, so they inherit the mask and only sigwait sees them.
  sigset_t signals;
  sigemptyset(&signals);
  sigaddset(&signals, SIGINT);
  sigaddset(&signals, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &signals, nullptr);

  services::Server server;
  std::string error;
  if (!server.Start(std::move(load.config), options, &error)) {
    std::cerr << "glider_services: " << error << "\n";
    return 1;
  }
  {
    std::lock_guard lock(outMutex);
    std::cout << "glider_services http=" << server.httpPort() << " https=" << server.httpsPort() << std::endl;
    for (const std::string& name : profiles) std::cout << "glider_services: profile " << name << std::endl;
  }

  int received = 0;
  sigwait(&signals, &received);
  server.Stop();
  return 0;
}
