#include "engine/core/object.hpp"

#include <atomic>

namespace eng {
namespace {
std::atomic<std::uint64_t> nextId{1};
}

CloneRecorder* CloneRecorder::active = nullptr;

Object::Object() : life_(std::make_shared<Life>()), id_(nextId++) { life_->target = this; }

Object::Object(const Object&) : Object() {}

Object::~Object() { life_->target = nullptr; }

}  // namespace eng
