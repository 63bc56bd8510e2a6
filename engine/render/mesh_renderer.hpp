#pragma once
// Components that make an object visible: a mesh with materials, or a strip of line segments.
//
// Only renderers that are active and enabled are drawn; they are drawn from the main camera with
// their object's world matrix (position, rotation and scale) at the moment of rendering.
#include <cstddef>
#include <memory>
#include <vector>

#include <glm/glm.hpp>

#include "engine/core/component.hpp"
#include "engine/render/camera.hpp"
#include "engine/render/mesh.hpp"

namespace eng {

class MeshRenderer : public Behaviour {
 public:
  // A unit box with one default material.
  MeshRenderer();
  explicit MeshRenderer(MeshShape shape, std::vector<Material> materials = {Material::Default()});
  MeshRenderer(std::shared_ptr<const Mesh> mesh, std::vector<Material> materials);
  MeshRenderer(const MeshRenderer&) = default;
  ~MeshRenderer() override;

  // Null draws nothing.
  const std::shared_ptr<const Mesh>& mesh() const { return mesh_; }
  void SetMesh(std::shared_ptr<const Mesh> mesh);
  void SetShape(MeshShape shape) { SetMesh(Mesh::Primitive(shape)); }

  // A cheaper mesh drawn instead where the centre of mesh()'s bounds is more than `distance` world
  // units from the camera: scenery far away, where fewer faces look the same. It takes the same
  // materials. Null: mesh() at every distance.
  void SetFarMesh(std::shared_ptr<const Mesh> mesh, float distance) {
    farMesh_ = std::move(mesh);
    farDistance_ = distance;
  }
  const std::shared_ptr<const Mesh>& farMesh() const { return farMesh_; }
  // The mesh drawn from a camera at `camera` (world space) when the object's local-to-world
  // matrix is `model`; null when there is no mesh.
  const Mesh* MeshSeenFrom(const glm::vec3& camera, const glm::mat4& model) const;

  // Material i is used for submesh i. The list may be shorter than the submeshes (see MaterialFor).
  const std::vector<Material>& materials() const { return materials_; }
  void SetMaterials(std::vector<Material> materials) { materials_ = std::move(materials); }
  // The first material (the default material when the list is empty).
  const Material& material() const { return MaterialFor(0); }
  // Replaces the first material (appends one to an empty list).
  void SetMaterial(const Material& material) { SetMaterial(0, material); }
  // Replaces material `index`; a list shorter than that grows with default materials.
  void SetMaterial(std::size_t index, const Material& material);
  // The material submesh `index` is drawn with: its own, else the last in the list, else the default.
  const Material& MaterialFor(std::size_t index) const;

 protected:
  void Enabled() override;
  void Disabled() override;

 private:
  friend class RenderSystem;
  std::shared_ptr<const Mesh> mesh_;
  std::shared_ptr<const Mesh> farMesh_;
  float farDistance_ = 0.0f;
  std::vector<Material> materials_;
  detail::RenderLink link_;
};

// A band through a list of points, `width` world units wide, facing the camera. Fewer than two
// points draw nothing.
class LineStripRenderer : public Behaviour {
 public:
  std::vector<glm::vec3> points;
  // true: points are world positions; false: points are in the object's own space.
  bool worldSpace = true;
  float width = 0.1f;  // world units
  Material material;

  LineStripRenderer() = default;
  LineStripRenderer(const LineStripRenderer&) = default;
  ~LineStripRenderer() override;

  // The point `index` in world space (the origin for an index past the end).
  glm::vec3 WorldPoint(std::size_t index) const;

 protected:
  void Enabled() override;
  void Disabled() override;

 private:
  friend class RenderSystem;
  detail::RenderLink link_;
};

}  // namespace eng
