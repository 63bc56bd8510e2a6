// The JNI side of the Java bridge, shared by the desktop and Android builds: only JavaVM/JNIEnv
// calls, no VM creation (that is java_desktop.cpp).
#include "engine/java/java.hpp"

#include <atomic>
#include <condition_variable>
#include <exception>
#include <utility>

#include "engine/core/log.hpp"
#include "engine/core/messages.hpp"
#include "engine/core/outside.hpp"
#include "engine/java/jni_runtime.hpp"

namespace eng {
namespace detail {
namespace {

// Filled in by Install under g_installMutex and reached by other code through g_published, which
// stays null until all the fields are set.
JavaRuntime g_runtime;
std::atomic<const JavaRuntime*> g_published{nullptr};
std::mutex g_installMutex;

// Detaches, when the thread ends, a thread that this bridge attached.
struct ThreadAttachment {
  // Null on threads the VM already knew; CurrentEnv sets it after attaching a thread itself, so
  // threads attached by others are left attached.
  JavaVM* vm = nullptr;
  ~ThreadAttachment() {
    if (vm) vm->DetachCurrentThread();
  }
};
thread_local ThreadAttachment t_attachment;

// Class.forName wants dots where JNI's FindClass wants slashes: "java/lang/String" becomes
// "java.lang.String".
std::string Dotted(std::string_view name) {
  std::string out(name);
  for (char& c : out)
    if (c == '/') c = '.';
  return out;
}

// Java calls Bridge.sendMessage(objectName, method, text) from any of its threads.
void JNICALL NativeSendMessage(JNIEnv* env, jclass, jstring objectName, jstring method, jstring text) {
  // On a failed conversion the Java exception stays pending and is thrown in the Java caller.
  std::optional<std::string> o = ToUtf8(env, objectName);
  // A null Java string arrives as an empty one, so this return means a failed conversion, not a
  // null argument.
  if (!o) return;
  std::optional<std::string> m = ToUtf8(env, method);
  if (!m) return;
  std::optional<std::string> t = ToUtf8(env, text);
  if (!t) return;
  try {
    Messages::Post(std::move(*o), std::move(*m), std::move(*t));
  } catch (const std::exception& e) {
    // Nothing may unwind into the VM.
    Log::Error(std::string("Java message could not be posted: ") + e.what());
  }
}

// Returns a global reference, which outlives the local frame and works on other threads. On null
// the exception from the failed lookup is still pending for the caller to report.
jclass FindGlobalClass(JNIEnv* env, const char* name) {
  jclass local = env->FindClass(name);
  if (!local) return nullptr;
  auto global = static_cast<jclass>(env->NewGlobalRef(local));
  env->DeleteLocalRef(local);
  return global;
}

}  // namespace

// The acquire pairs with the release store at the end of Install: whoever gets a non-null pointer
// also sees the fields written before it.
const JavaRuntime* Runtime() { return g_published.load(std::memory_order_acquire); }

namespace {
std::mutex g_pendingMutex;
std::condition_variable g_pendingDone;
// Counts starts under way. Changes are made under the mutex for the sake of the waiters; the quick
// checks read it without.
std::atomic<int> g_pending{0};
thread_local bool t_startThread = false;
}  // namespace

// Each call needs a matching EndPendingStart, on failure too, or AwaitPendingStart blocks for
// good.
void BeginPendingStart() {
  std::lock_guard lock(g_pendingMutex);
  g_pending.fetch_add(1, std::memory_order_acq_rel);
}

void EndPendingStart() {
  {
    // The count drops under the lock so that a waiter cannot test it, find it above zero and then
    // miss the notification before it sleeps.
    std::lock_guard lock(g_pendingMutex);
    g_pending.fetch_sub(1, std::memory_order_acq_rel);
  }
  g_pendingDone.notify_all();
}

// A snapshot that does not block; the answer may be out of date by the time it is used.
bool StartPending() { return g_pending.load(std::memory_order_acquire) > 0; }

// Exempts the calling thread from AwaitPendingStart. The thread doing the start would otherwise
// wait for a count that it has to lower itself.
void MarkStartThread() { t_startThread = true; }
bool IsStartThread() { return t_startThread; }

// Returns once no start is pending, whether or not it succeeded; callers check Runtime()
// afterwards.
void AwaitPendingStart() {
  if (g_pending.load(std::memory_order_acquire) == 0 || t_startThread) return;
  std::unique_lock lock(g_pendingMutex);
  g_pendingDone.wait(lock, [] { return g_pending.load(std::memory_order_acquire) == 0; });
}

// Reports and clears a pending exception, returning true if there was one. JNI allows very few
// calls while an exception is pending, so it has to run after a failing call and before the next
// ordinary one.
bool TakeException(JNIEnv* env, std::string_view where) {
  if (!env->ExceptionCheck()) return false;
  jthrowable thrown = env->ExceptionOccurred();
  // Cleared before toString is called below, since calling a Java method with an exception pending
  // is not allowed.
  env->ExceptionClear();
  std::string text = "(no description)";
  if (thrown) {
    jclass cls = env->GetObjectClass(thrown);
    jmethodID toString = cls ? env->GetMethodID(cls, "toString", "()Ljava/lang/String;") : nullptr;
    auto described = toString ? static_cast<jstring>(env->CallObjectMethod(thrown, toString)) : nullptr;
    // toString may itself throw; that second exception is dropped and the placeholder text stays.
    if (env->ExceptionCheck()) {
      env->ExceptionClear();
    } else if (described) {
      if (std::optional<std::string> s = ToUtf8(env, described)) text = std::move(*s);
      // ToUtf8 leaves its own exception pending when it fails, so it is cleared here.
      env->ExceptionClear();
    }
    // Freed by hand because the caller may have no local frame, as when creating one is what
    // failed.
    if (described) env->DeleteLocalRef(described);
    if (cls) env->DeleteLocalRef(cls);
    env->DeleteLocalRef(thrown);
  }
  Log::Error("Java exception in " + std::string(where) + ": " + Log::Outside(text, 1024));
  return true;
}

// Builds the string from bytes with an explicit charset, because NewStringUTF expects modified
// UTF-8, which encodes zero bytes and characters beyond U+FFFF differently. Returns a local
// reference, or null when there is no runtime or an exception is pending.
jstring NewString(JNIEnv* env, std::string_view utf8) {
  const JavaRuntime* rt = Runtime();
  if (!rt) return nullptr;
  jbyteArray bytes = env->NewByteArray(static_cast<jsize>(utf8.size()));
  if (!bytes) return nullptr;
  env->SetByteArrayRegion(bytes, 0, static_cast<jsize>(utf8.size()), reinterpret_cast<const jbyte*>(utf8.data()));
  auto s = static_cast<jstring>(env->NewObject(rt->stringClass, rt->stringFromBytes, bytes, rt->utf8));
  // Deleting a local reference is one of the calls permitted while an exception is pending, so
  // this can come before the check.
  env->DeleteLocalRef(bytes);
  return env->ExceptionCheck() ? nullptr : s;
}

std::optional<std::string> ToUtf8(JNIEnv* env, jstring s) {
  // Null becomes an empty string; nullopt is kept for failures.
  if (!s) return std::string();
  const JavaRuntime* rt = Runtime();
  if (!rt) {
    // Before the runtime is installed (its own exceptions): the VM's modified UTF-8 is close enough.
    const char* chars = env->GetStringUTFChars(s, nullptr);
    if (!chars) return std::nullopt;
    std::string out(chars);
    env->ReleaseStringUTFChars(s, chars);
    return out;
  }
  // String.getBytes with the UTF-8 charset gives standard UTF-8, unlike GetStringUTFChars.
  auto bytes = static_cast<jbyteArray>(env->CallObjectMethod(s, rt->stringGetBytes, rt->utf8));
  // The exception is left pending, so each caller decides whether to log it or let it reach Java.
  if (env->ExceptionCheck() || !bytes) return std::nullopt;
  // The length is in bytes, not characters: "é" takes two.
  std::string out(static_cast<std::size_t>(env->GetArrayLength(bytes)), '\0');
  env->GetByteArrayRegion(bytes, 0, static_cast<jsize>(out.size()), reinterpret_cast<jbyte*>(out.data()));
  env->DeleteLocalRef(bytes);
  return out;
}

// Gives the calling thread's JNIEnv, attaching the thread on first use. The pointer belongs to
// this thread and must not be handed to another. Null before the runtime is installed or when the
// VM refuses.
JNIEnv* CurrentEnv() {
  const JavaRuntime* rt = Runtime();
  if (!rt) return nullptr;
  JNIEnv* env = nullptr;
  jint state = rt->vm->GetEnv(reinterpret_cast<void**>(&env), JNI_VERSION_1_6);
  if (state == JNI_OK) return env;
  if (state != JNI_EDETACHED) {
    Log::Error("Java VM refused this thread (GetEnv " + std::to_string(state) + ")");
    return nullptr;
  }
  JavaVMAttachArgs args{JNI_VERSION_1_6, const_cast<char*>("glider-native"), nullptr};
#ifdef __ANDROID__
  // The Android header declares this parameter as JNIEnv**, the desktop one as void**, hence the
  // two forms.
  jint attached = rt->vm->AttachCurrentThread(&env, &args);
#else
  jint attached = rt->vm->AttachCurrentThread(reinterpret_cast<void**>(&env), &args);
#endif
  if (attached != JNI_OK) {
    Log::Error("Java VM could not attach this thread (" + std::to_string(attached) + ")");
    return nullptr;
  }
  // Set after the attach has succeeded; from here the thread-local destructor detaches the thread
  // when it ends. Later calls take the JNI_OK path above.
  t_attachment.vm = rt->vm;
  return env;
}

// Looks up what the bridge needs once and then publishes it. The env must be that of the calling
// thread. A second caller waits on the mutex, finds the runtime published and returns true without
// changing it.
bool Install(JavaVM* vm, JNIEnv* env) {
  std::lock_guard lock(g_installMutex);
  if (Runtime()) return true;
  // Local references made below go when this frame ends, on each return path, so whatever must
  // last is turned into a global reference.
  LocalFrame frame(env, 32);
  if (!frame.ok()) {
    TakeException(env, "installing the Java bridge");
    return false;
  }
  JavaRuntime& rt = g_runtime;
  rt.vm = vm;

  // Prefers the Java exception's own text and falls back to a plain line when a step failed
  // without one. Returns false so that callers can write return fail(...).
  auto fail = [&](const char* what) {
    if (!TakeException(env, what)) Log::Error(std::string("Java bridge: ") + what + " failed");
    return false;
  };

  jclass bridge = env->FindClass(Java::kBridgeClass);
  if (!bridge) return fail("opening com/glider/engine/Bridge");
  rt.classClass = FindGlobalClass(env, "java/lang/Class");
  if (!rt.classClass) return fail("opening java/lang/Class");
  rt.classForName = env->GetStaticMethodID(rt.classClass, "forName",
                                           "(Ljava/lang/String;ZLjava/lang/ClassLoader;)Ljava/lang/Class;");
  rt.classGetName = env->GetMethodID(rt.classClass, "getName", "()Ljava/lang/String;");
  rt.classGetField = env->GetMethodID(rt.classClass, "getField", "(Ljava/lang/String;)Ljava/lang/reflect/Field;");
  rt.classIsPrimitive = env->GetMethodID(rt.classClass, "isPrimitive", "()Z");
  // Needed just once, below, so it stays a local instead of joining the runtime.
  jmethodID getLoader = env->GetMethodID(rt.classClass, "getClassLoader", "()Ljava/lang/ClassLoader;");
  if (!rt.classForName || !rt.classGetName || !rt.classGetField || !rt.classIsPrimitive || !getLoader)
    return fail("looking up java.lang.Class methods");

  // The loader that loaded the bridge sees the application's classes from every thread; a thread
  // attached from native code would otherwise get only the system loader (Android).
  jobject loader = env->CallObjectMethod(bridge, getLoader);
  if (env->ExceptionCheck()) return fail("reading the bridge's class loader");
  // getClassLoader returns null for a class loaded by the bootstrap loader, so the system class
  // loader is used instead.
  if (!loader) {
    jclass loaderClass = env->FindClass("java/lang/ClassLoader");
    jmethodID system = loaderClass ? env->GetStaticMethodID(loaderClass, "getSystemClassLoader",
                                                            "()Ljava/lang/ClassLoader;")
                                   : nullptr;
    loader = system ? env->CallStaticObjectMethod(loaderClass, system) : nullptr;
    if (!loader) return fail("reading the system class loader");
  }
  // Kept as a global reference because OpenVm passes it to Class.forName from whichever thread
  // calls.
  rt.loader = env->NewGlobalRef(loader);

  jclass field = env->FindClass("java/lang/reflect/Field");
  if (!field) return fail("opening java/lang/reflect/Field");
  rt.fieldGet = env->GetMethodID(field, "get", "(Ljava/lang/Object;)Ljava/lang/Object;");
  rt.fieldGetType = env->GetMethodID(field, "getType", "()Ljava/lang/Class;");
  jclass object = env->FindClass("java/lang/Object");
  rt.objectToString = object ? env->GetMethodID(object, "toString", "()Ljava/lang/String;") : nullptr;
  if (!rt.fieldGet || !rt.fieldGetType || !rt.objectToString) return fail("looking up reflection methods");

  rt.stringClass = FindGlobalClass(env, "java/lang/String");
  if (!rt.stringClass) return fail("opening java/lang/String");
  // "<init>" is JNI's name for a constructor; this one is String(byte[], Charset).
  rt.stringFromBytes = env->GetMethodID(rt.stringClass, "<init>", "([BLjava/nio/charset/Charset;)V");
  rt.stringGetBytes = env->GetMethodID(rt.stringClass, "getBytes", "(Ljava/nio/charset/Charset;)[B");
  jclass charsets = env->FindClass("java/nio/charset/StandardCharsets");
  jfieldID utf8Field =
      charsets ? env->GetStaticFieldID(charsets, "UTF_8", "Ljava/nio/charset/Charset;") : nullptr;
  jobject utf8 = utf8Field ? env->GetStaticObjectField(charsets, utf8Field) : nullptr;
  if (!rt.stringFromBytes || !rt.stringGetBytes || !utf8) return fail("looking up the UTF-8 charset");
  rt.utf8 = env->NewGlobalRef(utf8);

  // Name and signature must match the native method declared in the Java Bridge class: three
  // Strings and no result. A mismatch makes the registration fail.
  const JNINativeMethod natives[] = {
      {const_cast<char*>("sendMessage"),
       const_cast<char*>("(Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;)V"),
       reinterpret_cast<void*>(&NativeSendMessage)},
  };
  if (env->RegisterNatives(bridge, natives, 1) != JNI_OK) return fail("registering Bridge.sendMessage");

  // Must stay last. Until this store NewString returns null and ToUtf8 uses its fallback, and no
  // other thread can see a half-filled runtime.
  g_published.store(&g_runtime, std::memory_order_release);
  return true;
}

JavaRef::~JavaRef() {
  // Null for objects that stand in for recorded ones, which have nothing to release.
  if (!ref) return;
  // The last owner may let go on any thread, so this asks for that thread's env, attaching it if
  // necessary.
  if (JNIEnv* env = CurrentEnv()) env->DeleteGlobalRef(ref);
}

namespace {

// Turns a local reference into a shared global one, which outlives the caller's frame and can be
// used from other threads. A null result makes the wrapping JavaClass or JavaObject null.
std::shared_ptr<JavaRef> MakeRef(JNIEnv* env, jobject local, std::string name, bool isClass) {
  jobject global = env->NewGlobalRef(local);
  if (!global) return nullptr;
  return std::make_shared<JavaRef>(global, std::move(name), isClass);
}

// An int and a string with a String result give "(ILjava/lang/String;)Ljava/lang/String;". A null
// argument counts as a String, so int and String are the two parameter types a method can be found
// with.
std::string Signature(std::initializer_list<JavaArg> args, bool returnsString) {
  std::string sig = "(";
  for (const JavaArg& a : args) sig += a.isInt() ? "I" : "Ljava/lang/String;";
  sig += returnsString ? ")Ljava/lang/String;" : ")V";
  return sig;
}

jmethodID LookUp(JNIEnv* env, JavaRef& target, std::string_view method, const std::string& sig) {
  // The signature is part of the key, because overloads share a name but have different ids.
  std::string key = std::string(method) + sig;
  std::lock_guard lock(target.mutex);
  for (const auto& m : target.methods)
    if (m.key == key) return m.id;
  // JNI needs a zero-terminated name, which a string_view does not promise.
  std::string name(method);
  jmethodID id = nullptr;
  if (target.isClass) {
    id = env->GetStaticMethodID(static_cast<jclass>(target.ref), name.c_str(), sig.c_str());
  } else {
    jclass cls = env->GetObjectClass(target.ref);
    id = env->GetMethodID(cls, name.c_str(), sig.c_str());
    env->DeleteLocalRef(cls);
  }
  // Failures are not cached; the lookup is repeated next time, and its exception is left pending
  // for CallVm to log.
  if (id) target.methods.push_back({std::move(key), id});
  return id;
}

// nullopt when the call failed (logged); "" for a void method or a null String.
std::optional<std::string> CallVm(JavaRef& target, std::string_view method, std::initializer_list<JavaArg> args,
                                  bool returnsString);

// The call as a recording names it: "Class.method(I305,S{...})".
std::string Question(const JavaRef& target, std::string_view method, std::initializer_list<JavaArg> args) {
  std::string q = target.name + "." + std::string(method) + "(";
  bool first = true;
  for (const JavaArg& a : args) {
    if (!first) q += ",";
    first = false;
    // The prefixes keep apart values that would otherwise read alike: 5 is I5, "5" is S5, null is
    // null and an empty string is a bare S.
    q += a.isInt() ? "I" + std::to_string(a.intValue()) : a.isNull() ? std::string("null") : "S" + a.stringValue();
  }
  return q + ")";
}

std::optional<std::string> Call(JavaRef& target, std::string_view method, std::initializer_list<JavaArg> args,
                                bool returnsString) {
  // Without a tap the call goes straight to the VM and no question text is built.
  if (!OutsideTap::Current()) return CallVm(target, method, args, returnsString);
  return AskOutside("java", Question(target, method, args),
                    [&] { return CallVm(target, method, args, returnsString); });
}

std::optional<std::string> CallVm(JavaRef& target, std::string_view method, std::initializer_list<JavaArg> args,
                                  bool returnsString) {
  JNIEnv* env = CurrentEnv();
  if (!env) return std::nullopt;
  const std::string where = target.name + "." + std::string(method);
  // One reference for each argument plus eight for the result and helpers: two arguments ask for
  // room for ten.
  LocalFrame frame(env, static_cast<jint>(args.size()) + 8);
  if (!frame.ok()) {
    TakeException(env, where);
    return std::nullopt;
  }
  const std::string sig = Signature(args, returnsString);
  jmethodID id = LookUp(env, target, method, sig);
  if (!id) {
    if (!TakeException(env, where + sig)) Log::Error("Java method not found: " + where + sig);
    return std::nullopt;
  }
  // The array forms of the JNI calls (ending in A) take the arguments as jvalues, which suits a
  // count known only at run time.
  std::vector<jvalue> values(args.size());
  std::size_t i = 0;
  for (const JavaArg& a : args) {
    jvalue& v = values[i++];
    if (a.isInt()) {
      v.i = a.intValue();
    } else if (a.isNull()) {
      // Passes a real Java null, which the method can tell apart from an empty string.
      v.l = nullptr;
    } else {
      v.l = NewString(env, a.stringValue());
      if (!v.l) {
        TakeException(env, where);
        return std::nullopt;
      }
    }
  }
  if (!returnsString) {
    if (target.isClass)
      env->CallStaticVoidMethodA(static_cast<jclass>(target.ref), id, values.data());
    else
      env->CallVoidMethodA(target.ref, id, values.data());
    if (TakeException(env, where)) return std::nullopt;
    // Empty but present, so has_value tells CallVoid and CallStaticVoid that the call went
    // through.
    return std::string();
  }
  jobject result = target.isClass ? env->CallStaticObjectMethodA(static_cast<jclass>(target.ref), id, values.data())
                                  : env->CallObjectMethodA(target.ref, id, values.data());
  if (TakeException(env, where)) return std::nullopt;
  // Copied into a C++ string before the frame ends and takes the local result with it.
  std::optional<std::string> text = ToUtf8(env, static_cast<jstring>(result));
  // A failed conversion leaves its exception pending; left there, it would upset the thread's next
  // JNI call.
  if (!text) TakeException(env, where);
  return text;
}

}  // namespace
}  // namespace detail

std::string JavaObject::className() const { return ref_ ? ref_->name : std::string(); }

// False for a null object as well as for a call that failed; the details of a failure are in the
// log.
bool JavaObject::CallVoid(std::string_view method, std::initializer_list<JavaArg> args) const {
  return ref_ && detail::Call(*ref_, method, args, false).has_value();
}

std::optional<std::string> JavaObject::CallString(std::string_view method, std::initializer_list<JavaArg> args) const {
  // nullopt covers a null object and a failed call. A Java null comes back as an empty string, so
  // the two cases differ.
  if (!ref_) return std::nullopt;
  return detail::Call(*ref_, method, args, true);
}

JavaClass JavaClass::Open(std::string_view name) {
  if (OutsideTap::Current()) {
    // A replay has no VM: a class the recording found stands for itself, without a reference.
    std::optional<std::string> found =
        AskOutside("java", "open " + std::string(name), [&]() -> std::optional<std::string> {
          JavaClass c = OpenVm(name);
          if (c.IsNull()) return std::nullopt;
          return c.name();
        });
    if (!found) return {};
    // The answer carries just the class name, so with a runtime present the class is opened here
    // to get a real reference.
    if (detail::Runtime()) return OpenVm(name);
    // The null reference is what JavaRef's destructor checks for; the name alone is enough to word
    // later questions.
    return JavaClass(std::make_shared<detail::JavaRef>(nullptr, std::move(*found), true));
  }
  return OpenVm(name);
}

// Waits for a start in progress, so it may block. Each failure gives a null class, with Java
// exceptions logged along the way.
JavaClass JavaClass::OpenVm(std::string_view name) {
  detail::AwaitPendingStart();
  const detail::JavaRuntime* rt = detail::Runtime();
  if (!rt) return {};
  JNIEnv* env = detail::CurrentEnv();
  if (!env) return {};
  detail::LocalFrame frame(env);
  std::string dotted = detail::Dotted(name);
  // Built now because dotted is moved into the reference at the end.
  const std::string where = "opening class " + dotted;
  if (!frame.ok()) {
    detail::TakeException(env, where);
    return {};
  }
  jstring jname = detail::NewString(env, dotted);
  if (!jname) {
    detail::TakeException(env, where);
    return {};
  }
  // forName with initialisation, through the bridge's loader: works on every thread.
  jobject cls = env->CallStaticObjectMethod(rt->classClass, rt->classForName, jname, JNI_TRUE, rt->loader);
  // The exception check runs first, so a failed forName is logged and cleared before cls is looked
  // at.
  if (detail::TakeException(env, where) || !cls) return {};
  return JavaClass(detail::MakeRef(env, cls, std::move(dotted), true));
}

const std::string& JavaClass::name() const {
  // The function returns a reference, so a null class needs a string that outlives the call.
  static const std::string empty;
  return ref_ ? ref_->name : empty;
}

JavaObject JavaClass::GetStaticObject(std::string_view field) const {
  if (ref_ && OutsideTap::Current()) {
    // Filled by the lambda when it runs. The object read there can then be returned directly,
    // without reading the field a second time.
    JavaObject real;
    std::optional<std::string> type =
        AskOutside("java", "field " + ref_->name + "." + std::string(field), [&]() -> std::optional<std::string> {
          real = GetStaticObjectVm(field);
          if (real.IsNull()) return std::nullopt;
          return real.className();
        });
    if (!type) return {};
    if (!real.IsNull()) return real;
    // The lambda did not run, so the object is known by its recorded class name alone and holds no
    // Java reference.
    return JavaObject(std::make_shared<detail::JavaRef>(nullptr, std::move(*type), false));
  }
  return GetStaticObjectVm(field);
}

// Goes from name to Field, checks the type, reads the value and wraps it under its class name. A
// missing field, a null value or a failure at any step gives a null object.
JavaObject JavaClass::GetStaticObjectVm(std::string_view field) const {
  const detail::JavaRuntime* rt = detail::Runtime();
  if (!ref_ || !rt) return {};
  JNIEnv* env = detail::CurrentEnv();
  if (!env) return {};
  const std::string where = ref_->name + "." + std::string(field);
  detail::LocalFrame frame(env);
  if (!frame.ok()) {
    detail::TakeException(env, where);
    return {};
  }
  jstring jname = detail::NewString(env, field);
  if (!jname) {
    detail::TakeException(env, where);
    return {};
  }
  // Reflection, so the caller need not know the field's declared type (it differs between hosts).
  jobject reflected = env->CallObjectMethod(ref_->ref, rt->classGetField, jname);
  if (detail::TakeException(env, where) || !reflected) return {};
  jobject type = env->CallObjectMethod(reflected, rt->fieldGetType);
  if (detail::TakeException(env, where) || !type) return {};
  jboolean primitive = env->CallBooleanMethod(type, rt->classIsPrimitive);
  if (detail::TakeException(env, where)) return {};
  // Checked before reading, because Field.get would box a primitive: an int would come back as an
  // Integer object and pass for a real one.
  if (primitive) {
    Log::Error("Java field " + where + " does not hold an object");
    return {};
  }
  // The null target is right for a static field. For an instance field Java throws, and the result
  // is a null object.
  jobject value = env->CallObjectMethod(reflected, rt->fieldGet, nullptr);
  if (detail::TakeException(env, where) || !value) return {};
  // Uses the class of the value, not the declared type: a field declared as Object that holds a
  // String is named "java.lang.String".
  jclass valueClass = env->GetObjectClass(value);
  auto typeName = static_cast<jstring>(env->CallObjectMethod(valueClass, rt->classGetName));
  if (detail::TakeException(env, where)) return {};
  std::optional<std::string> name = detail::ToUtf8(env, typeName);
  if (!name) {
    detail::TakeException(env, where);
    return {};
  }
  return JavaObject(detail::MakeRef(env, value, std::move(*name), false));
}

bool JavaClass::CallStaticVoid(std::string_view method, std::initializer_list<JavaArg> args) const {
  return ref_ && detail::Call(*ref_, method, args, false).has_value();
}

std::optional<std::string> JavaClass::CallStaticString(std::string_view method,
                                                       std::initializer_list<JavaArg> args) const {
  if (!ref_) return std::nullopt;
  return detail::Call(*ref_, method, args, true);
}

// Takes over a VM created elsewhere. It does not attach the calling thread, so the thread must
// already be known to the VM. A repeated call returns true and keeps the first runtime.
bool Java::Adopt(void* javaVm) {
  auto* vm = static_cast<JavaVM*>(javaVm);
  if (!vm) return false;
  JNIEnv* env = nullptr;
  if (vm->GetEnv(reinterpret_cast<void**>(&env), JNI_VERSION_1_6) != JNI_OK) {
    Log::Error("Java::Adopt must run on a thread the VM knows");
    return false;
  }
  return detail::Install(vm, env);
}

namespace {
// AskOutside deals in optional strings, so true travels as "yes" and false as nullopt; has_value
// turns it back into a bool.
std::optional<std::string> Yes(bool b) { return b ? std::optional<std::string>("yes") : std::nullopt; }
}  // namespace

bool Java::Available() {
  auto real = [] {
    // Waits for a start in progress, so false means there is no runtime after it ended, not that
    // one is still coming. On the start thread it does not wait.
    detail::AwaitPendingStart();
    return detail::Runtime() != nullptr;
  };
  if (!OutsideTap::Current()) return real();
  return AskOutside("java", "available", [&] { return Yes(real()); }).has_value();
}

bool Java::Starting() {
  // Does not wait, unlike Available, so it suits a check made while the VM is still coming up.
  if (!OutsideTap::Current()) return detail::StartPending();
  return AskOutside("java", "starting", [] { return Yes(detail::StartPending()); }).has_value();
}

}  // namespace eng
