#include "engine/render/mesh_builder.hpp"

#include <glm/gtc/matrix_transform.hpp>

#include "engine/core/scene_object.hpp"

namespace eng {

void MeshBuilder::Add(const Mesh& mesh, const glm::mat4& transform, const glm::vec4& colour) {
  const auto base = static_cast<std::uint32_t>(positions_.size());
  const glm::mat3 linear(transform);
  const glm::mat3 normalMatrix = glm::transpose(glm::inverse(linear));
  const auto& colours = mesh.colours();
  for (std::size_t i = 0; i < mesh.positions().size(); ++i) {
    positions_.push_back(glm::vec3(transform * glm::vec4(mesh.positions()[i], 1.0f)));
    normals_.push_back(normalMatrix * mesh.normals()[i]);  // Mesh::Create makes them unit length again
    colours_.push_back(colours.empty() ? colour : colour * colours[i]);
  }
  // A mirroring transform turns the triangles' winding around; swap two corners to keep them outward.
  const bool mirrored = glm::determinant(linear) < 0.0f;
  const auto& idx = mesh.indices();
  for (std::size_t i = 0; i + 2 < idx.size(); i += 3) {
    indices_.push_back(base + idx[i]);
    indices_.push_back(base + (mirrored ? idx[i + 2] : idx[i + 1]));
    indices_.push_back(base + (mirrored ? idx[i + 1] : idx[i + 2]));
  }
}

std::shared_ptr<const Mesh> MeshBuilder::Build(std::string name) {
  // The arrays grew by doubling while parts were added; the mesh keeps them for its life (the
  // scenery's are some 14 MB), so without their unused ends.
  positions_.shrink_to_fit();
  normals_.shrink_to_fit();
  colours_.shrink_to_fit();
  indices_.shrink_to_fit();
  auto mesh = Mesh::Create(std::move(name), std::move(positions_), std::move(normals_), std::move(colours_),
                           std::move(indices_));
  positions_.clear();
  normals_.clear();
  colours_.clear();
  indices_.clear();
  return mesh;
}

glm::mat4 Placement(const glm::vec3& position, const glm::vec3& eulerDegrees, const glm::vec3& scale) {
  glm::mat4 m = glm::translate(glm::mat4(1.0f), position);
  m *= glm::mat4_cast(EulerToQuat(eulerDegrees));
  return glm::scale(m, scale);
}

}  // namespace eng
