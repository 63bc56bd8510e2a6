#pragma once
// Scene objects: a named tree with activity, tag, transform and components.
//
// Coordinates: x right, y up, z forward. Rotations are quaternions; Euler angles are in degrees and
// applied z, then x, then y. A scene owns its root objects, an object owns its children and its
// components. Objects outside any scene (template trees) run no hooks.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/core/component.hpp"
#include "engine/core/object.hpp"

namespace eng {

class Scene;

enum class Space { Self, World };

class SceneObject final : public Object {
 public:
  // A new active object at the origin, a root of the scene under construction (or the active scene),
  // or a child of `parent` (then in the parent's scene, or detached with a detached parent).
  static SceneObject* Create(std::string name, SceneObject* parent = nullptr);
  // A root outside every scene, owned by the caller: the root of a template.
  static std::unique_ptr<SceneObject> CreateDetached(std::string name);
  ~SceneObject() override;
  SceneObject(const SceneObject&) = delete;
  SceneObject& operator=(const SceneObject&) = delete;

  const std::string& name() const { return name_; }
  void SetName(std::string name) { name_ = std::move(name); }
  const std::string& tag() const { return tag_; }
  void SetTag(std::string tag) { tag_ = std::move(tag); }
  bool CompareTag(std::string_view tag) const { return tag_ == tag; }

  bool activeSelf() const { return activeSelf_; }
  bool activeInHierarchy() const;
  void SetActive(bool active);

  // Hidden objects are not returned by lookups of components by type; they still receive messages.
  bool hidden() const { return hidden_; }
  void SetHidden(bool hidden) { hidden_ = hidden; }
  bool destroyPending() const { return destroyPending_; }

  Scene* scene() const { return scene_; }
  SceneObject* parent() const { return parent_; }
  SceneObject* root();
  // Moves this object under `parent` (nullptr: a root of its scene) as its last child. With
  // keepWorldPose the world position, rotation and scale stay as they were.
  void SetParent(SceneObject* parent, bool keepWorldPose = true);
  std::size_t childCount() const { return children_.size(); }
  SceneObject* child(std::size_t index) const { return children_[index].get(); }
  const std::vector<std::unique_ptr<SceneObject>>& children() const { return children_; }
  std::size_t siblingIndex() const;
  void SetSiblingIndex(std::size_t index);
  void SetAsLastSibling();
  // A direct child by name, or a path of names separated by '/'. Inactive children are found too.
  SceneObject* Find(std::string_view path) const;
  bool IsChildOf(const SceneObject* ancestor) const;

  // Transform. Writing the pose of an object that carries a rigid body moves the body.
  const glm::vec3& localPosition() const { return localPosition_; }
  void SetLocalPosition(const glm::vec3& p);
  const glm::quat& localRotation() const { return localRotation_; }
  void SetLocalRotation(const glm::quat& q);
  // Both at once with one pose change; `q` must already be of unit length (the physics write-back
  // hands over its bodies' rotations, which are).
  void SetLocalPose(const glm::vec3& p, const glm::quat& unitQ) {
    localPosition_ = p;
    localRotation_ = unitQ;
    MarkPoseChanged();
  }
  const glm::vec3& localScale() const { return localScale_; }
  void SetLocalScale(const glm::vec3& s);
  glm::vec3 position() const;
  void SetPosition(const glm::vec3& p);
  // Inline: the game and the physics read it many times a frame, mostly on roots.
  glm::quat rotation() const { return parent_ ? parent_->rotation() * localRotation_ : localRotation_; }
  void SetRotation(const glm::quat& q);
  glm::vec3 lossyScale() const;
  glm::vec3 eulerAngles() const;
  void SetEulerAngles(const glm::vec3& degrees);
  glm::vec3 localEulerAngles() const;
  void SetLocalEulerAngles(const glm::vec3& degrees);
  glm::vec3 right() const { return rotation() * glm::vec3(1, 0, 0); }
  glm::vec3 up() const { return rotation() * glm::vec3(0, 1, 0); }
  glm::vec3 forward() const { return rotation() * glm::vec3(0, 0, 1); }
  void Rotate(const glm::vec3& eulerDegrees, Space space = Space::Self);
  void Translate(const glm::vec3& delta, Space space = Space::Self);
  void LookAt(const glm::vec3& target, const glm::vec3& worldUp = glm::vec3(0, 1, 0));
  // Kept from the last call and made again only after a pose in the parent chain changed.
  glm::mat4 localToWorld() const { return WorldMatrix(); }
  glm::mat4 worldToLocal() const;
  glm::vec3 TransformPoint(const glm::vec3& p) const;
  glm::vec3 InverseTransformPoint(const glm::vec3& p) const;
  glm::vec3 TransformDirection(const glm::vec3& d) const;
  glm::vec3 InverseTransformDirection(const glm::vec3& d) const;
  // Grows with every write to this object's pose or an ancestor's (physics resynchronises on change).
  std::uint64_t poseVersion() const;
  // The newest pose version given to any object: nothing's pose changed since a moment at which
  // this read the same.
  static std::uint64_t LatestPoseVersion() { return poseCounter_; }

  // Components. Adding one to an object active in a running scene runs its creation at once.
  template <class T, class... Args>
  T* AddComponent(Args&&... args) {
    static_assert(std::is_base_of_v<Component, T>);
    auto c = std::make_unique<T>(std::forward<Args>(args)...);
    T* raw = c.get();
    if constexpr (std::is_copy_constructible_v<T>) {
      c->clone_ = [](const Component& src) -> std::unique_ptr<Component> {
        return std::make_unique<T>(static_cast<const T&>(src));
      };
    }
    if constexpr (std::is_base_of_v<Behaviour, T>) static_cast<Behaviour&>(*c).hooks_ = Behaviour::HooksOf<T>();
    Attach(std::move(c));
    return raw;
  }
  template <class T>
  T* GetComponent() const {
    for (const auto& c : components_)
      if (auto* t = dynamic_cast<T*>(c.get()); t && !c->destroyPending_) return t;
    return nullptr;
  }
  template <class T>
  std::vector<T*> GetComponents() const {
    std::vector<T*> out;
    for (const auto& c : components_)
      if (auto* t = dynamic_cast<T*>(c.get()); t && !c->destroyPending_) out.push_back(t);
    return out;
  }
  // This object and its descendants in hierarchy order (depth first, children in order).
  template <class T>
  T* GetComponentInChildren(bool includeInactive = false) const {
    if (!includeInactive && !activeInHierarchy()) return nullptr;
    if (auto* t = GetComponent<T>()) return t;
    for (const auto& ch : children_)
      if (auto* t = ch->GetComponentInChildren<T>(includeInactive)) return t;
    return nullptr;
  }
  template <class T>
  std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const {
    std::vector<T*> out;
    CollectInChildren(out, includeInactive);
    return out;
  }
  template <class T>
  T* GetComponentInParent() const {
    for (const SceneObject* o = this; o; o = o->parent_)
      if (auto* t = o->GetComponent<T>()) return t;
    return nullptr;
  }
  const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

 private:
  friend class World;
  friend class Scene;
  explicit SceneObject(std::string name);
  void Attach(std::unique_ptr<Component> c);
  void SetSceneRecursive(Scene* scene);
  void MarkPoseChanged() { poseVersion_ = ++poseCounter_; }
  const glm::mat4& WorldMatrix() const;
  template <class T>
  void CollectInChildren(std::vector<T*>& out, bool includeInactive) const {
    if (!includeInactive && !activeInHierarchy()) return;
    for (const auto& c : components_)
      if (auto* t = dynamic_cast<T*>(c.get()); t && !c->destroyPending_) out.push_back(t);
    for (const auto& ch : children_) ch->CollectInChildren(out, includeInactive);
  }

  std::string name_;
  std::string tag_ = "Untagged";
  bool activeSelf_ = true;
  bool hidden_ = false;
  bool destroyPending_ = false;
  Scene* scene_ = nullptr;
  SceneObject* parent_ = nullptr;
  std::vector<std::unique_ptr<SceneObject>> children_;
  std::vector<std::unique_ptr<Component>> components_;
  glm::vec3 localPosition_{0.0f};
  glm::quat localRotation_{1.0f, 0.0f, 0.0f, 0.0f};
  glm::vec3 localScale_{1.0f};
  std::uint64_t poseVersion_ = 0;
  // The local-to-world matrix as of chain version `worldVersion_` (see poseVersion()). Every pose
  // write, reparenting included, gives its object a version above all before it, so an unchanged
  // chain version means an unchanged matrix. Made by the same arithmetic as without the cache.
  mutable glm::mat4 world_{1.0f};
  mutable std::uint64_t worldVersion_ = ~std::uint64_t{0};  // none made yet
  inline static std::uint64_t poseCounter_ = 0;  // the newest pose version given out
};

template <class T>
T* Component::GetComponent() const {
  return object_ ? object_->GetComponent<T>() : nullptr;
}

// Euler helpers, degrees, order z then x then y.
glm::quat EulerToQuat(const glm::vec3& degrees);
glm::vec3 QuatToEuler(const glm::quat& q);

}  // namespace eng
