/*
 * Keeps the object tree's links, activity and poses consistent. Ownership runs downwards through
 * unique_ptr lists, a scene's roots or a parent's children, while parent_ and scene_ are plain
 * back pointers that must change together with those lists. Poses are stored relative to the
 * parent; world values are worked out by walking up the chain, and the matrix is cached against
 * the newest pose version found there. Pose writes must therefore end in MarkPoseChanged. Activity
 * changes reach the World's activate and deactivate calls when the object is in a running scene
 * and its effective state really flips.
 */
#include "engine/core/scene_object.hpp"

#include <algorithm>
#include <cmath>

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtx/matrix_decompose.hpp>

#include "engine/core/log.hpp"
#include "engine/core/world.hpp"

namespace eng {
namespace {
constexpr float kDeg = 3.14159265358979323846f / 180.0f;
}  // namespace

glm::quat EulerToQuat(const glm::vec3& d) {
  const glm::quat qx = glm::angleAxis(d.x * kDeg, glm::vec3(1, 0, 0));
  const glm::quat qy = glm::angleAxis(d.y * kDeg, glm::vec3(0, 1, 0));
  const glm::quat qz = glm::angleAxis(d.z * kDeg, glm::vec3(0, 0, 1));
  return qy * qx * qz;  // z first, then x, then y
}

glm::vec3 QuatToEuler(const glm::quat& qIn) {
  // Inverse of R = Ry * Rx * Rz; angles in [0, 360).
  const glm::mat3 m = glm::mat3_cast(glm::normalize(qIn));
  // m[col][row]
  const float sx = -m[2][1];
  float x, y, z;
  // With R = Ry * Rx * Rz, sx is sin(x), and the other terms used here carry a factor cos(x),
  // which fades to nothing near 90 degrees. Past 0.9999, about 89.2 degrees, they are too small to
  // divide reliably.
  if (std::fabs(sx) < 0.9999f) {
    x = std::asin(std::clamp(sx, -1.0f, 1.0f));
    y = std::atan2(m[2][0], m[2][2]);
    z = std::atan2(m[0][1], m[1][1]);
  } else {
    // Looking straight up or down, y and z turn about the same axis, so z is set to 0 and y takes
    // the whole turn: (90, 30, 10) comes back as (90, 20, 0).
    x = sx > 0 ? 1.57079632679f : -1.57079632679f;
    y = std::atan2(-m[0][2], m[0][0]);
    z = 0.0f;
  }
  auto wrap = [](float r) {
    float deg = r / kDeg;
    deg = std::fmod(deg, 360.0f);
    if (deg < 0) deg += 360.0f;
    // A tiny negative angle plus 360 can round to 360 itself, outside the promised range, so it
    // becomes 0. An ordinary -30 gives 330.
    if (deg >= 359.9999f) deg = 0.0f;
    return deg;
  };
  return {wrap(x), wrap(y), wrap(z)};
}

SceneObject::SceneObject(std::string name) : name_(std::move(name)) {}

SceneObject::~SceneObject() {
  // Children first so their references to us die before ours.
  children_.clear();
  components_.clear();
}

// The returned pointer is borrowed; the parent or the scene owns the object. A scene under
// construction takes precedence over the active one, and a World must exist when no parent is
// given.
SceneObject* SceneObject::Create(std::string name, SceneObject* parent) {
  auto owned = std::unique_ptr<SceneObject>(new SceneObject(std::move(name)));
  SceneObject* raw = owned.get();
  if (parent) {
    raw->parent_ = parent;
    raw->scene_ = parent->scene_;
    parent->children_.push_back(std::move(owned));
  } else {
    World& w = World::Current();
    Scene* target = w.building_ ? w.building_ : w.active_.get();
    raw->scene_ = target;
    target->roots_.push_back(std::move(owned));
  }
  return raw;
}

std::unique_ptr<SceneObject> SceneObject::CreateDetached(std::string name) {
  return std::unique_ptr<SceneObject>(new SceneObject(std::move(name)));
}

bool SceneObject::activeInHierarchy() const {
  for (const SceneObject* o = this; o; o = o->parent_)
    if (!o->activeSelf_) return false;
  return true;
}

// Under an inactive parent only the flag changes, since the effective state stays inactive. The
// flag is written before the World is called, so activeInHierarchy already gives the new answer
// during activation or deactivation.
void SceneObject::SetActive(bool active) {
  if (activeSelf_ == active) return;
  const bool parentActive = !parent_ || parent_->activeInHierarchy();
  activeSelf_ = active;
  World* w = World::CurrentOrNull();
  if (!w || !parentActive || !w->InRunningScene(*this)) return;
  if (active)
    w->ActivateTree(*this);
  else
    w->DeactivateTree(*this);
}

SceneObject* SceneObject::root() {
  SceneObject* o = this;
  while (o->parent_) o = o->parent_;
  return o;
}

// Counts the object as its own descendant, which lets SetParent refuse both itself and anything
// below it with one test.
bool SceneObject::IsChildOf(const SceneObject* ancestor) const {
  for (const SceneObject* o = this; o; o = o->parent_)
    if (o == ancestor) return true;
  return false;
}

void SceneObject::SetSceneRecursive(Scene* scene) {
  scene_ = scene;
  for (auto& c : children_) c->SetSceneRecursive(scene);
}

void SceneObject::SetParent(SceneObject* parent, bool keepWorldPose) {
  if (parent == parent_) return;
  if (parent && parent->IsChildOf(this)) {
    Log::Error("SetParent: " + name_ + " cannot become a child of its own descendant");
    return;
  }
  // The world pose and activity depend on the current parent chain, so they are read before the
  // links change.
  const glm::vec3 wp = position();
  const glm::quat wr = rotation();
  const glm::vec3 ws = lossyScale();
  const bool wasActive = activeInHierarchy();

  std::vector<std::unique_ptr<SceneObject>>& from = parent_ ? parent_->children_ : scene_->roots_;
  auto it = std::find_if(from.begin(), from.end(), [this](const auto& p) { return p.get() == this; });
  // Ownership is taken out of the list before the erase; erasing a filled entry would destroy this
  // object.
  std::unique_ptr<SceneObject> self = std::move(*it);
  from.erase(it);

  parent_ = parent;
  if (parent) {
    SetSceneRecursive(parent->scene_);
    parent->children_.push_back(std::move(self));
  } else {
    scene_->roots_.push_back(std::move(self));
  }
  if (keepWorldPose) {
    SetPosition(wp);
    SetRotation(wr);
    const glm::vec3 ps = parent ? parent->lossyScale() : glm::vec3(1.0f);
    // Dividing by the parent's scale restores the world scale: 6 under a parent of scale 2 gives a
    // local 3. On an axis where the parent's scale is 0, the old world scale is stored as it is.
    localScale_ = glm::vec3(ps.x != 0 ? ws.x / ps.x : ws.x, ps.y != 0 ? ws.y / ps.y : ws.y,
                            ps.z != 0 ? ws.z / ps.z : ws.z);
  }
  // Needed even when the local pose is untouched: the new chain may carry an older version, and
  // the cached matrices of this object and its descendants must not match it.
  MarkPoseChanged();
  World* w = World::CurrentOrNull();
  const bool nowActive = activeInHierarchy();
  if (w && w->InRunningScene(*this) && wasActive != nowActive) {
    if (nowActive)
      w->ActivateTree(*this);
    else
      w->DeactivateTree(*this);
  }
}

std::size_t SceneObject::siblingIndex() const {
  const auto& list = parent_ ? parent_->children_ : scene_->roots_;
  for (std::size_t i = 0; i < list.size(); ++i)
    if (list[i].get() == this) return i;
  return 0;
}

// The index counts positions after the object has been taken out, and larger values mean the end.
// In A, B, C, moving A to 1 gives B, A, C.
void SceneObject::SetSiblingIndex(std::size_t index) {
  auto& list = parent_ ? parent_->children_ : scene_->roots_;
  const std::size_t cur = siblingIndex();
  std::unique_ptr<SceneObject> self = std::move(list[cur]);
  list.erase(list.begin() + static_cast<std::ptrdiff_t>(cur));
  index = std::min(index, list.size());
  list.insert(list.begin() + static_cast<std::ptrdiff_t>(index), std::move(self));
}

void SceneObject::SetAsLastSibling() {
  const auto& list = parent_ ? parent_->children_ : scene_->roots_;
  // One past the last valid slot once the object is removed; SetSiblingIndex clamps it.
  SetSiblingIndex(list.size());
}

// The first child with a matching name is followed without backtracking, so with two children
// named "a", "a/b" fails if only the second holds "b". An empty path gives nullptr, and a trailing
// slash is ignored.
SceneObject* SceneObject::Find(std::string_view path) const {
  const SceneObject* cur = this;
  while (!path.empty()) {
    const std::size_t slash = path.find('/');
    const std::string_view part = path.substr(0, slash);
    const SceneObject* next = nullptr;
    for (const auto& c : cur->children_)
      if (c->name_ == part) {
        next = c.get();
        break;
      }
    if (!next) return nullptr;
    cur = next;
    if (slash == std::string_view::npos) break;
    path.remove_prefix(slash + 1);
  }
  return cur == this ? nullptr : const_cast<SceneObject*>(cur);
}

// Versions come from one rising counter, so a write anywhere in the chain exceeds every earlier
// maximum. With 3 here and 7 on the parent the result is 7; the next write to this object makes it
// at least 8.
std::uint64_t SceneObject::poseVersion() const {
  std::uint64_t v = 0;
  for (const SceneObject* o = this; o; o = o->parent_) v = std::max(v, o->poseVersion_);
  return v;
}

void SceneObject::SetLocalPosition(const glm::vec3& p) {
  localPosition_ = p;
  MarkPoseChanged();
}
void SceneObject::SetLocalRotation(const glm::quat& q) {
  localRotation_ = glm::normalize(q);
  MarkPoseChanged();
}
void SceneObject::SetLocalScale(const glm::vec3& s) {
  localScale_ = s;
  MarkPoseChanged();
}

const glm::mat4& SceneObject::WorldMatrix() const {
  const std::uint64_t v = poseVersion();
  if (v != worldVersion_) {
    const glm::mat4 m = glm::translate(glm::mat4(1.0f), localPosition_) * glm::mat4_cast(localRotation_) *
                        glm::scale(glm::mat4(1.0f), localScale_);
    // The recursion reuses the parent's cache when that is still current, so after a write to this
    // object alone just one local matrix is rebuilt. The local order is scale, then rotation, then
    // translation.
    world_ = parent_ ? parent_->WorldMatrix() * m : m;
    worldVersion_ = v;
  }
  return world_;
}

glm::mat4 SceneObject::worldToLocal() const { return glm::inverse(localToWorld()); }

glm::vec3 SceneObject::position() const {
  return parent_ ? glm::vec3(parent_->WorldMatrix() * glm::vec4(localPosition_, 1.0f)) : localPosition_;
}

void SceneObject::SetPosition(const glm::vec3& p) {
  localPosition_ = parent_ ? glm::vec3(parent_->worldToLocal() * glm::vec4(p, 1.0f)) : p;
  MarkPoseChanged();
}

void SceneObject::SetRotation(const glm::quat& q) {
  // World rotation is parent * local, so the local part is inverse(parent) * q. Normalizing stops
  // rounding errors from building up over repeated writes.
  localRotation_ = glm::normalize(parent_ ? glm::inverse(parent_->rotation()) * q : q);
  MarkPoseChanged();
}

// A product per axis that ignores rotations between the levels, so it is not exact for a turned
// child under an unevenly scaled parent.
glm::vec3 SceneObject::lossyScale() const {
  return parent_ ? parent_->lossyScale() * localScale_ : localScale_;
}

glm::vec3 SceneObject::eulerAngles() const { return QuatToEuler(rotation()); }
void SceneObject::SetEulerAngles(const glm::vec3& d) { SetRotation(EulerToQuat(d)); }
glm::vec3 SceneObject::localEulerAngles() const { return QuatToEuler(localRotation_); }
void SceneObject::SetLocalEulerAngles(const glm::vec3& d) { SetLocalRotation(EulerToQuat(d)); }

void SceneObject::Rotate(const glm::vec3& eulerDegrees, Space space) {
  const glm::quat q = EulerToQuat(eulerDegrees);
  // Multiplying on the right turns about the object's own axes, on the left about the world's.
  if (space == Space::Self)
    SetLocalRotation(localRotation_ * q);
  else
    SetRotation(q * rotation());
}

void SceneObject::Translate(const glm::vec3& delta, Space space) {
  // In Self space the delta is turned but not scaled, so its length stays in world units.
  SetPosition(position() + (space == Space::Self ? rotation() * delta : delta));
}

void SceneObject::LookAt(const glm::vec3& target, const glm::vec3& worldUp) {
  const glm::vec3 dir = target - position();
  // A target within about a millionth of a unit gives no usable direction, so the rotation is
  // kept.
  if (glm::dot(dir, dir) < 1e-12f) return;
  const glm::vec3 f = glm::normalize(dir);
  glm::vec3 r = glm::cross(worldUp, f);
  // Looking along worldUp makes the cross product vanish, so x stands in as the right axis.
  // Looking straight up with the default worldUp then gives an up vector of (0, 0, -1).
  if (glm::dot(r, r) < 1e-12f) r = glm::vec3(1, 0, 0);
  r = glm::normalize(r);
  const glm::vec3 u = glm::cross(f, r);
  SetRotation(glm::quat_cast(glm::mat3(r, u, f)));
}

glm::vec3 SceneObject::TransformPoint(const glm::vec3& p) const {
  return glm::vec3(localToWorld() * glm::vec4(p, 1.0f));
}
glm::vec3 SceneObject::InverseTransformPoint(const glm::vec3& p) const {
  return glm::vec3(worldToLocal() * glm::vec4(p, 1.0f));
}
// Directions are only rotated: unlike points, they ignore scale and position and keep their
// length.
glm::vec3 SceneObject::TransformDirection(const glm::vec3& d) const { return rotation() * d; }
glm::vec3 SceneObject::InverseTransformDirection(const glm::vec3& d) const {
  return glm::inverse(rotation()) * d;
}

void SceneObject::Attach(std::unique_ptr<Component> c) {
  Component& ref = *c;
  ref.object_ = this;
  // Most objects carry one to four components: one allocation for them instead of one per growth.
  if (components_.capacity() == 0) components_.reserve(4);
  components_.push_back(std::move(c));
  // The World is told last, when the component is already owned and linked to its object. The
  // reference taken before the move stays valid because the component itself does not move.
  if (World* w = World::CurrentOrNull()) w->ObjectAttached(*this, ref);
}

}  // namespace eng
