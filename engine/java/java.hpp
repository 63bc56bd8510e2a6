#pragma once
// The bridge to the Java side: open a Java class, read a static object field, call instance and
// static methods with int and String arguments, and let Java post messages to named scene objects.
//
// One Java VM serves the whole process and is kept until it ends (a VM can be created only once per
// process). On the desktop Java::Start creates it with the reference host on its class path; an
// Android build hands its VM to Java::Adopt instead. Everything else is the same JNI code on both.
//
// Threads: every call may be made from any thread; a thread that is not yet known to the VM is
// attached on its first call and detached when it ends. Strings cross the bridge as UTF-8.
//
// Every answer of the Java side passes the outside tap (engine/core/outside.hpp) when one is set:
// a recording keeps it, a replay gives it back without a VM.
//
// Failures never throw and never crash: a Java exception (including a missing class, field or
// method) is logged at error level and the call answers empty (null object, false, nullopt).
// Without a VM ("no Java side") every lookup answers empty and nothing is logged: deciding what
// that means is the caller's business.
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace eng {

namespace detail {
struct JavaRef;
}

// One argument of a Java call: a Java int, or a Java String that may be null.
class JavaArg {
 public:
  JavaArg(std::int32_t value) : kind_(Kind::Int), int_(value) {}
  JavaArg(std::string value) : kind_(Kind::String), string_(std::move(value)) {}
  JavaArg(std::string_view value) : kind_(Kind::String), string_(value) {}
  // A null pointer is a null String.
  JavaArg(const char* value) : kind_(value ? Kind::String : Kind::NullString), string_(value ? value : "") {}
  JavaArg(std::nullptr_t) : kind_(Kind::NullString) {}
  // nullopt is a null String.
  JavaArg(const std::optional<std::string>& value)
      : kind_(value ? Kind::String : Kind::NullString), string_(value.value_or("")) {}

  bool isInt() const { return kind_ == Kind::Int; }
  bool isNull() const { return kind_ == Kind::NullString; }
  std::int32_t intValue() const { return int_; }
  const std::string& stringValue() const { return string_; }

 private:
  enum class Kind { Int, String, NullString };
  Kind kind_;
  std::int32_t int_ = 0;
  std::string string_;
};

// A Java object held by a global reference; copies share it. Empty (null) when default-made, when a
// field held null, or when a lookup failed.
class JavaObject {
 public:
  JavaObject() = default;

  bool IsNull() const { return ref_ == nullptr; }
  explicit operator bool() const { return !IsNull(); }
  // Binary name of the object's class ("com.glider.host.HostActivity"); empty for null.
  std::string className() const;

  // Calls a public instance method returning void. The signature comes from the arguments (int for
  // JavaArg ints, java.lang.String for strings). False when null, or when the method is missing or
  // threw (logged).
  bool CallVoid(std::string_view method, std::initializer_list<JavaArg> args = {}) const;
  // Calls an instance method returning java.lang.String. nullopt when null, or when the method is
  // missing or threw (logged). A null String result reads as "".
  std::optional<std::string> CallString(std::string_view method, std::initializer_list<JavaArg> args = {}) const;

 private:
  friend class JavaClass;
  friend struct detail::JavaRef;
  explicit JavaObject(std::shared_ptr<detail::JavaRef> ref) : ref_(std::move(ref)) {}
  std::shared_ptr<detail::JavaRef> ref_;
};

// A Java class held by a global reference; copies share it.
class JavaClass {
 public:
  JavaClass() = default;

  // Opens (and initialises) a class by its name with slashes, "com/glider/engine/Player". Null
  // without a VM (nothing logged) or when the class does not exist (logged).
  static JavaClass Open(std::string_view name);

  bool IsNull() const { return ref_ == nullptr; }
  explicit operator bool() const { return !IsNull(); }
  const std::string& name() const;

  // Reads a public static field of any object type. Null when the field holds null (nothing
  // logged), or when it is missing or of a primitive type (logged).
  JavaObject GetStaticObject(std::string_view field) const;

  // Static methods, with the same signature rules and failure answers as JavaObject's calls.
  bool CallStaticVoid(std::string_view method, std::initializer_list<JavaArg> args = {}) const;
  std::optional<std::string> CallStaticString(std::string_view method,
                                              std::initializer_list<JavaArg> args = {}) const;

 private:
  explicit JavaClass(std::shared_ptr<detail::JavaRef> ref) : ref_(std::move(ref)) {}
  // The VM's answers; Open and GetStaticObject put the outside tap (engine/core/outside.hpp) first.
  static JavaClass OpenVm(std::string_view name);
  JavaObject GetStaticObjectVm(std::string_view field) const;
  std::shared_ptr<detail::JavaRef> ref_;
};

// How the desktop VM is started. Empty fields take their defaults.
struct JavaVmOptions {
  // The reference host's jar. Empty: the environment variable GLIDER_HOST_JAR, then
  // <executable dir>/../host/glider-host.jar, <executable dir>/host/glider-host.jar and
  // <executable dir>/glider-host.jar, the first that exists.
  std::string hostJar;
  // The host's configuration file, passed as the system property glider.host.config. Empty: the
  // environment variable GLIDER_HOST_CONFIG, else the host uses the configuration built into its jar.
  std::string hostConfig;
  // A class whose public static void start() runs once the VM is up (it installs the host's
  // activity). Empty: none.
  std::string startClass = "com/glider/host/ReferenceHost";
  // Further VM options, e.g. "-Xcheck:jni" or "-Dname=value".
  std::vector<std::string> extraOptions;
};

class Java {
 public:
  // The engine's player class: its static field "currentActivity" holds the host's activity.
  static constexpr const char* kPlayerClass = "com/glider/engine/Player";
  static constexpr const char* kActivityField = "currentActivity";
  // The class whose native static method
  //   sendMessage(String objectName, String method, String text)
  // posts to eng::Messages (delivered on the main thread at the start of the next frame).
  static constexpr const char* kBridgeClass = "com/glider/engine/Bridge";
  static constexpr const char* kConfigProperty = "glider.host.config";

  // Desktop only. Creates the process's VM once, registers the bridge's native method and runs the
  // start class. True when all of that succeeded. Later calls start nothing and answer the first
  // result; a missing jar is logged and may be retried, a VM that failed to start may not.
  static bool Start(const JavaVmOptions& options = {});
  // Desktop only. The same start on a thread of its own, so the game builds its first scene while
  // the VM comes up; returns at once. Until it finished, JavaClass::Open, Java::Available and
  // Java::Start wait for it (from any thread but the starting one) and then answer as after Start.
  // A second call, or one after Start, starts nothing.
  static void StartInBackground(const JavaVmOptions& options = {});
  // Android: the VM that loaded the engine (from JNI_OnLoad, `javaVm` is a JavaVM*). Call it on a
  // thread whose class loader sees the bridge class. True when the bridge is installed.
  static bool Adopt(void* javaVm);
  // Whether a VM is installed and usable. Waits for a start under way (StartInBackground).
  static bool Available();
  // Whether a start begun by StartInBackground is still under way, so that Available, Start and
  // JavaClass::Open would wait for it. Never waits: a caller that must not block (a frame) asks this
  // first and leaves its Java calls for a later moment.
  static bool Starting();
  // The jar Start would use (see JavaVmOptions::hostJar); empty when none is found.
  static std::string FindHostJar(const std::string& explicitPath = {});
};

}  // namespace eng
