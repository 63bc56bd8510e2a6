/*
 * Gives each new object its id and a pooled Life record, and clears that record's target on
 * destruction so that references test empty.
 */
#include "engine/core/object.hpp"

#include <atomic>

#include "engine/core/pool.hpp"

namespace eng {
namespace {
// Atomic, so objects made on different threads still get distinct ids.
std::atomic<std::uint64_t> nextId{1};
}

CloneRecorder* CloneRecorder::active = nullptr;

Object::Object() : life_(std::allocate_shared<Life>(pool::Allocator<Life>())), id_(nextId++) { life_->target = this; }

void* Object::operator new(std::size_t bytes) { return pool::Allocate(bytes); }

void Object::operator delete(void* p, std::size_t bytes) noexcept { pool::Free(p, bytes); }

Object::Object(const Object&) : Object() {}

Object::~Object() { life_->target = nullptr; }

}  // namespace eng
