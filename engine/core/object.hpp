#pragma once
// Engine objects and the weak references that point at them.
//
// Every scene object and component is an Object. Ownership is unique (a scene owns its root
// objects, an object owns its children and components); everything else holds a Ref, which tests
// empty once the object is destroyed. A Ref never keeps its object alive.
#include <cstdint>
#include <memory>
#include <new>
#include <string>
#include <vector>

namespace eng {

class Object;

// Shared by an object and all references to it; the object clears `target` when it dies.
struct Life {
  Object* target = nullptr;
};

class Object {
 public:
  Object();
  Object(const Object&);  // a copy is a new object: new identity, no references to it yet
  Object& operator=(const Object&) { return *this; }
  virtual ~Object();

  // Objects come and go by the thousand with every scene: their memory is recycled (pool.hpp).
  static void* operator new(std::size_t bytes);
  static void operator delete(void* p, std::size_t bytes) noexcept;
  static void* operator new(std::size_t, void* where) noexcept { return where; }
  static void operator delete(void*, void*) noexcept {}
  static void* operator new(std::size_t bytes, std::align_val_t a) { return ::operator new(bytes, a); }
  static void operator delete(void* p, std::size_t bytes, std::align_val_t a) noexcept { ::operator delete(p, bytes, a); }

  const std::shared_ptr<Life>& life() const { return life_; }
  // Unique for the process, never reused.
  std::uint64_t id() const { return id_; }

 private:
  std::shared_ptr<Life> life_;
  std::uint64_t id_;
};

class RefBase;

// While an instantiation copies a tree, every reference copied is recorded so that the ones
// pointing inside the copied tree can be redirected to the copy afterwards.
struct CloneRecorder {
  std::vector<RefBase*> copied;
  static CloneRecorder* active;
};

class RefBase {
 public:
  RefBase() = default;
  explicit RefBase(const Object* o) : life_(o ? o->life() : nullptr) {}
  RefBase(const RefBase& other) : life_(other.life_) { Record(); }
  RefBase& operator=(const RefBase& other) {
    life_ = other.life_;
    return *this;
  }
  RefBase(RefBase&&) noexcept = default;
  RefBase& operator=(RefBase&&) noexcept = default;

  Object* raw() const { return life_ ? life_->target : nullptr; }
  void Retarget(const Object* o) { life_ = o ? o->life() : nullptr; }

 private:
  void Record() {
    if (CloneRecorder::active && life_) CloneRecorder::active->copied.push_back(this);
  }
  std::shared_ptr<Life> life_;
};

// Weak reference to an engine object of type T.
template <class T>
class Ref : public RefBase {
 public:
  Ref() = default;
  Ref(std::nullptr_t) {}
  Ref(const T* p) : RefBase(p) {}
  template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
  Ref(const Ref<U>& other) : RefBase(other.get()) {}

  T* get() const { return static_cast<T*>(raw()); }
  T* operator->() const { return get(); }
  T& operator*() const { return *get(); }
  explicit operator bool() const { return raw() != nullptr; }
  bool operator==(const Ref& o) const { return raw() == o.raw(); }
  bool operator==(const T* p) const { return get() == p; }
};

}  // namespace eng
