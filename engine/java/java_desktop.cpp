// Desktop only: creating the embedded VM and finding the reference host's jar. An Android build
// leaves this file out and calls Java::Adopt from JNI_OnLoad.
#include <dlfcn.h>

#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <system_error>
#include <thread>

#include "engine/core/log.hpp"
#include "engine/java/java.hpp"
#include "engine/java/jni_runtime.hpp"

namespace eng {
namespace {

namespace fs = std::filesystem;

constexpr const char* kJarName = "glider-host.jar";

bool IsFile(const fs::path& p) {
  std::error_code ec;
  return !p.empty() && fs::is_regular_file(p, ec);
}

std::string Absolute(const fs::path& p) {
  std::error_code ec;
  fs::path a = fs::absolute(p, ec);
  return (ec ? p : a).lexically_normal().string();
}

std::string FromEnv(const char* name) {
  const char* v = std::getenv(name);
  return v ? std::string(v) : std::string();
}

struct StartState {
  std::mutex mutex;
  bool vmAttempted = false;  // JNI_CreateJavaVM was called: it is never called again
  bool result = false;
  std::thread background;  // StartInBackground's thread, joined at exit
  ~StartState() {
    // A process that ends while the VM is still coming up waits for it rather than pulling the
    // code out from under it.
    if (background.joinable()) background.join();
  }
};

StartState& TheStartState() {
  static StartState s;
  return s;
}

// glider-host.jsa beside glider-host.jar, when it was made after the jar; else empty.
std::string FindArchive(const std::string& jar) {
  fs::path archive = fs::path(jar).replace_extension(".jsa");
  std::error_code ec1, ec2;
  if (!IsFile(archive)) return {};
  const auto archived = fs::last_write_time(archive, ec1);
  const auto built = fs::last_write_time(jar, ec2);
  return !ec1 && !ec2 && archived >= built ? archive.string() : std::string();
}

using CreateVm = jint (*)(JavaVM**, void**, void*);

// libjvm is opened only when a VM is started: a game run without a Java side never maps it.
CreateVm LoadCreateVm() {
  for (const char* path : {GLIDER_LIBJVM, "libjvm.so"}) {
    if (!*path) continue;
    if (void* lib = dlopen(path, RTLD_NOW | RTLD_GLOBAL))
      if (void* sym = dlsym(lib, "JNI_CreateJavaVM")) return reinterpret_cast<CreateVm>(sym);
  }
  const char* why = dlerror();
  Log::Error(std::string("Java VM library could not be opened: ") + (why ? why : GLIDER_LIBJVM));
  return nullptr;
}

}  // namespace

std::string Java::FindHostJar(const std::string& explicitPath) {
  if (!explicitPath.empty()) return IsFile(explicitPath) ? Absolute(explicitPath) : std::string();
  if (std::string env = FromEnv("GLIDER_HOST_JAR"); !env.empty())
    return IsFile(env) ? Absolute(env) : std::string();
  std::error_code ec;
  fs::path exe = fs::read_symlink("/proc/self/exe", ec);
  if (ec) return {};
  const fs::path dir = exe.parent_path();
  for (const fs::path& candidate : {dir / ".." / "host" / kJarName, dir / "host" / kJarName, dir / kJarName})
    if (IsFile(candidate)) return Absolute(candidate);
  return {};
}

void Java::StartInBackground(const JavaVmOptions& options) {
  StartState& st = TheStartState();
  std::lock_guard lock(st.mutex);
  if (st.vmAttempted || st.background.joinable() || detail::Runtime()) return;
  detail::BeginPendingStart();
  st.background = std::thread([options] {
    detail::MarkStartThread();
    Java::Start(options);
    // The VM was created on this thread, which now ends: it must leave the VM first.
    if (const detail::JavaRuntime* rt = detail::Runtime()) rt->vm->DetachCurrentThread();
    detail::EndPendingStart();
  });
}

bool Java::Start(const JavaVmOptions& options) {
  // A start under way elsewhere decides; this call then answers what it gave.
  if (!detail::IsStartThread()) detail::AwaitPendingStart();
  StartState& st = TheStartState();
  std::lock_guard lock(st.mutex);
  if (st.vmAttempted) return st.result;
  if (Available()) return true;  // adopted from elsewhere

  const std::string jar = FindHostJar(options.hostJar);
  if (jar.empty()) {
    std::string tried = !options.hostJar.empty()           ? options.hostJar
                        : !FromEnv("GLIDER_HOST_JAR").empty() ? FromEnv("GLIDER_HOST_JAR")
                                                             : std::string("../host/") + kJarName + " beside the executable";
    Log::Error("Java host jar not found: " + tried);
    return false;
  }
  std::string config = options.hostConfig.empty() ? FromEnv("GLIDER_HOST_CONFIG") : options.hostConfig;

  // -Xrs leaves SIGINT/SIGTERM/SIGQUIT to the game. The rest sizes a small, short-lived VM for a
  // host that answers a few requests: the G1 collector with one worker of each kind (only with G1
  // can the VM map the archived heap objects of the class-data archive, the module graph among
  // them, which saves building it at every start: a third of the VM's creation), a small first
  // heap that grows only when used (the bound leaves room for large hostile messages), the
  // interpreter only (the host's code runs a handful of times: compiling it costs more
  // than it saves, in time and in the compilers' memory), small thread stacks, no performance
  // counters file, no attach listener (with -Xrs the VM would start its thread at once, and nothing
  // outside the game has business attaching to its VM), no notification thread (the service thread
  // does its little work), and the host's class-data archive when the build made one.
  std::vector<std::string> strings = {"-Djava.class.path=" + jar, "-Xrs", "-Djava.awt.headless=true",
                                      "-XX:+UseG1GC", "-XX:ParallelGCThreads=1", "-XX:ConcGCThreads=1",
                                      "-Xms2m", "-Xmx256m", "-Xint", "-Xss512k",
                                      "-XX:ReservedCodeCacheSize=8m", "-XX:-UsePerfData",
                                      "-XX:+DisableAttachMechanism", "-XX:-UseNotificationThread"};
  if (std::string archive = FindArchive(jar); !archive.empty()) {
    strings.push_back("-XX:SharedArchiveFile=" + archive);
    // A stale archive only costs time; the VM's note about it would go to standard output.
    strings.push_back("-Xlog:cds=off");
    strings.push_back("-Xlog:class+path=off");
  }
  if (!config.empty()) strings.push_back(std::string("-D") + kConfigProperty + "=" + Absolute(config));
  for (const std::string& o : options.extraOptions) strings.push_back(o);
  std::vector<JavaVMOption> vmOptions(strings.size());
  for (std::size_t i = 0; i < strings.size(); ++i) {
    vmOptions[i].optionString = strings[i].data();
    vmOptions[i].extraInfo = nullptr;
  }
  JavaVMInitArgs args{};
  args.version = JNI_VERSION_1_8;
  args.nOptions = static_cast<jint>(vmOptions.size());
  args.options = vmOptions.data();
  args.ignoreUnrecognized = JNI_FALSE;

  st.vmAttempted = true;
  const CreateVm create = LoadCreateVm();
  if (!create) return false;
  JavaVM* vm = nullptr;
  JNIEnv* env = nullptr;
  jint rc = create(&vm, reinterpret_cast<void**>(&env), &args);
  if (rc != JNI_OK) {
    Log::Error("Java VM could not be started (JNI_CreateJavaVM returned " + std::to_string(rc) + ")");
    return false;
  }
  if (!detail::Install(vm, env)) {
    Log::Error("Java bridge could not be installed from " + jar);
    return false;
  }
  if (!options.startClass.empty()) {
    JavaClass start = JavaClass::Open(options.startClass);
    if (!start || !start.CallStaticVoid("start")) {
      Log::Error("Java host did not start: " + options.startClass);
      return false;
    }
  }
  Log::Info("Java VM started with " + jar);
  st.result = true;
  return true;
}

}  // namespace eng
