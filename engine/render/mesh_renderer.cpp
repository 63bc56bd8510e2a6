/*
 * Registers mesh and line renderers with the world's RenderSystem while they are enabled, and
 * answers what is asked of them for a frame: which mesh, which material, which point. link_.system
 * is the state both sides share. The system sets it on Add and clears it on Remove or when it is
 * destroyed first, so a renderer that goes away later does not call into a dead system.
 */
#include "engine/render/mesh_renderer.hpp"

#include "engine/core/scene_object.hpp"
#include "engine/core/world.hpp"
#include "engine/render/render_system.hpp"

namespace eng {

MeshRenderer::MeshRenderer() : MeshRenderer(MeshShape::Box) {}

MeshRenderer::MeshRenderer(MeshShape shape, std::vector<Material> materials)
    : mesh_(Mesh::Primitive(shape)), materials_(std::move(materials)) {}

MeshRenderer::MeshRenderer(std::shared_ptr<const Mesh> mesh, std::vector<Material> materials)
    : mesh_(std::move(mesh)), materials_(std::move(materials)) {}

MeshRenderer::~MeshRenderer() {
  if (link_.system) link_.system->Remove(this);
}

void MeshRenderer::SetMesh(std::shared_ptr<const Mesh> mesh) {
  const bool had = mesh_ != nullptr;
  mesh_ = std::move(mesh);
  // Whether it is drawn at all changed: the system's list as a backend sees it changed.
  if (link_.system && had != (mesh_ != nullptr)) ++link_.system->meshListVersion_;
}

void MeshRenderer::SetMaterial(std::size_t index, const Material& material) {
  if (index >= materials_.size()) materials_.resize(index + 1, Material::Default());
  materials_[index] = material;
}

const Material& MeshRenderer::MaterialFor(std::size_t index) const {
  if (materials_.empty()) return Material::Default();
  // With two materials and four submeshes, submeshes 2 and 3 use materials_[1].
  return index < materials_.size() ? materials_[index] : materials_.back();
}

const Mesh* MeshRenderer::MeshSeenFrom(const glm::vec3& camera, const glm::mat4& model) const {
  if (!mesh_ || !farMesh_) return mesh_.get();
  const glm::vec3 centre(model * glm::vec4(0.5f * (mesh_->boundsMin() + mesh_->boundsMax()), 1.0f));
  const glm::vec3 d = centre - camera;
  // Squared lengths compare the same without a square root: with farDistance_ at 100, a squared
  // distance of 10001 picks the far mesh, exactly 10000 still the near one.
  return glm::dot(d, d) > farDistance_ * farDistance_ ? farMesh_.get() : mesh_.get();
}

void MeshRenderer::Enabled() {
  World::Current().GetSystem<RenderSystem>().Add(this);
}

void MeshRenderer::Disabled() {
  if (link_.system) link_.system->Remove(this);
}

LineStripRenderer::~LineStripRenderer() {
  if (link_.system) link_.system->Remove(this);
}

glm::vec3 LineStripRenderer::WorldPoint(std::size_t index) const {
  if (index >= points.size()) return glm::vec3(0.0f);
  const glm::vec3& p = points[index];
  // Without an object there is no transform to apply, so the point is taken as it stands.
  return worldSpace || !object() ? p : object()->TransformPoint(p);
}

void LineStripRenderer::Enabled() {
  World::Current().GetSystem<RenderSystem>().Add(this);
}

void LineStripRenderer::Disabled() {
  if (link_.system) link_.system->Remove(this);
}

}  // namespace eng
