/*
 * Gathers placed, tinted copies of meshes and turns them into one mesh. Add keeps a reference and
 * a placement for a copy rather than its vertices, while the running bounds and counts grow
 * alongside. Build hands these over in one go and resets the builder, which can then be filled
 * again.
 */
#include "engine/render/mesh_builder.hpp"

#include <algorithm>
#include <limits>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/core/log.hpp"
#include "engine/core/scene_object.hpp"

namespace eng {

void MeshBuilder::Add(const Mesh& mesh, const glm::mat4& transform, const glm::vec4& colour) {
  // The bounds now, from the placed positions the mesh will have (the same arithmetic as Mesh's).
  for (const glm::vec3& p : mesh.positions()) {
    const glm::vec3 placed(transform * glm::vec4(p, 1.0f));
    // The first point sets both corners; starting from zero would pull the origin into the bounds.
    if (vertexCount_ == 0) {
      boundsMin_ = boundsMax_ = placed;
    } else {
      boundsMin_ = glm::min(boundsMin_, placed);
      boundsMax_ = glm::max(boundsMax_, placed);
    }
    ++vertexCount_;
  }
  // Counts whole triangles: 8 indices count as 6.
  indexCount_ += mesh.indexCount() / 3 * 3;
  const auto known = std::find_if(sources_.begin(), sources_.end(), [&mesh](const auto& s) { return s.get() == &mesh; });
  // A part names its mesh by index, so a hundred copies of one cone share one source.
  const auto source = static_cast<std::uint32_t>(known - sources_.begin());
  if (known == sources_.end()) sources_.push_back(mesh.shared_from_this());
  parts_.push_back({source, transform, colour});
}

std::shared_ptr<const Mesh> MeshBuilder::Build(std::string name) {
  std::shared_ptr<const Mesh> mesh;
  if (vertexCount_ > std::numeric_limits<std::uint32_t>::max() || indexCount_ > std::numeric_limits<std::uint32_t>::max()) {
    Log::Error("mesh " + name + ": " + std::to_string(vertexCount_) + " vertices is more than 32-bit indices reach");
  } else if (vertexCount_ == 0) {
    mesh = Mesh::Create(std::move(name), {}, {}, {});
  } else {
    auto parts = std::make_unique<Mesh::Parts>();
    parts->sources = std::move(sources_);
    parts->parts = std::move(parts_);
    parts->parts.shrink_to_fit();  // kept for the mesh's life
    mesh = Mesh::Merged(std::move(name), std::move(parts), boundsMin_, boundsMax_, vertexCount_, indexCount_);
  }
  // Reached after a refused build too, so its parts do not end up in the next mesh.
  sources_.clear();
  parts_.clear();
  boundsMin_ = boundsMax_ = glm::vec3(0.0f);
  vertexCount_ = indexCount_ = 0;
  return mesh;
}

glm::mat4 Placement(const glm::vec3& position, const glm::vec3& eulerDegrees, const glm::vec3& scale) {
  // Scale acts first, then the turn, then the move: with scale 2 and position (5, 0, 0), the point
  // (1, 0, 0) lands on (7, 0, 0).
  glm::mat4 m = glm::translate(glm::mat4(1.0f), position);
  m *= glm::mat4_cast(EulerToQuat(eulerDegrees));
  return glm::scale(m, scale);
}

}  // namespace eng
