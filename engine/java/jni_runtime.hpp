#pragma once
// Inside the Java bridge only: the process's VM, the JNI ids cached when it was installed, and the
// helpers every call path shares. Nothing here is desktop-specific.
#include <jni.h>

#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace eng::detail {

// Fixed once Install succeeded; read by every thread afterwards.
struct JavaRuntime {
  JavaVM* vm = nullptr;
  jobject loader = nullptr;  // global: the class loader that opens classes on every thread
  jclass classClass = nullptr;  // global: java.lang.Class
  jmethodID classForName = nullptr;
  jmethodID classGetName = nullptr;
  jmethodID classGetField = nullptr;
  jmethodID classIsPrimitive = nullptr;
  jmethodID fieldGet = nullptr;
  jmethodID fieldGetType = nullptr;
  jmethodID objectToString = nullptr;
  jclass stringClass = nullptr;  // global: java.lang.String
  jmethodID stringFromBytes = nullptr;
  jmethodID stringGetBytes = nullptr;
  jobject utf8 = nullptr;  // global: StandardCharsets.UTF_8
};

// The runtime once installed, else nullptr.
const JavaRuntime* Runtime();

// A VM being started on another thread (Java::StartInBackground). While one is pending, the
// bridge's entry points (opening a class, asking whether a VM is there) wait for it to finish, so
// every caller sees what a finished start gives; the starting thread itself never waits.
void BeginPendingStart();
void EndPendingStart();
// True while a start is pending; never waits.
bool StartPending();
void MarkStartThread();
bool IsStartThread();
void AwaitPendingStart();

// Installs the VM for the process: caches ids and registers the bridge's native method. `env`
// belongs to the calling thread, whose class loader must see the bridge class.
bool Install(JavaVM* vm, JNIEnv* env);

// The calling thread's env, attaching the thread when the VM does not know it yet. nullptr without
// a VM or when attaching failed (logged).
JNIEnv* CurrentEnv();

// Logs and clears a pending Java exception. True when there was one.
bool TakeException(JNIEnv* env, std::string_view where);

// Local references made inside are freed when it goes out of scope.
class LocalFrame {
 public:
  explicit LocalFrame(JNIEnv* env, jint capacity = 16) : env_(env), pushed_(env->PushLocalFrame(capacity) == 0) {}
  ~LocalFrame() {
    if (pushed_) env_->PopLocalFrame(nullptr);
  }
  bool ok() const { return pushed_; }
  LocalFrame(const LocalFrame&) = delete;
  LocalFrame& operator=(const LocalFrame&) = delete;

 private:
  JNIEnv* env_;
  bool pushed_;
};

// UTF-8 to a new local String; nullptr with a pending exception on failure. Invalid UTF-8 decodes
// with replacement characters rather than failing.
jstring NewString(JNIEnv* env, std::string_view utf8);
// A String to UTF-8; a null String is "". nullopt with a pending exception on failure.
std::optional<std::string> ToUtf8(JNIEnv* env, jstring s);

// A global reference to a class or an object, and the methods already looked up on it.
struct JavaRef {
  JavaRef(jobject globalRef, std::string typeName, bool isClass)
      : ref(globalRef), name(std::move(typeName)), isClass(isClass) {}
  ~JavaRef();
  JavaRef(const JavaRef&) = delete;
  JavaRef& operator=(const JavaRef&) = delete;

  jobject ref;       // global
  std::string name;  // binary name of the class (of the object's class for objects)
  bool isClass;

  struct Method {
    std::string key;  // name + signature
    jmethodID id;
  };
  std::mutex mutex;
  std::vector<Method> methods;
};

}  // namespace eng::detail
