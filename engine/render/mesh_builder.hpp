#pragma once
// Merges placed, tinted copies of meshes into one mesh with vertex colours, so that scenery made of
// hundreds of primitives is one buffer uploaded once and one draw call.
//
//   MeshBuilder trees;
//   trees.Add(MeshShape::Cone, glm::translate(glm::mat4(1), where), glm::vec4(0.2f, 0.5f, 0.2f, 1));
//   object->AddComponent<MeshRenderer>(trees.Build("Trees"), std::vector<Material>{Material{}});
//
// The merged mesh has one submesh; its renderer's material multiplies the vertex colours.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "engine/render/mesh.hpp"

namespace eng {

class MeshBuilder {
 public:
  // Appends `mesh` moved by `transform` (mesh space to the merged mesh's space), every vertex
  // tinted `colour` (times the mesh's own vertex colours). A transform that mirrors keeps the
  // triangles facing out.
  void Add(const Mesh& mesh, const glm::mat4& transform, const glm::vec4& colour);
  void Add(MeshShape shape, const glm::mat4& transform, const glm::vec4& colour) {
    Add(*Mesh::Primitive(shape), transform, colour);
  }

  bool empty() const { return indices_.empty(); }
  std::size_t vertexCount() const { return positions_.size(); }
  std::size_t triangleCount() const { return indices_.size() / 3; }

  // The merged mesh (null, logged, when it would be invalid); the builder is left empty.
  std::shared_ptr<const Mesh> Build(std::string name);

 private:
  std::vector<glm::vec3> positions_;
  std::vector<glm::vec3> normals_;
  std::vector<glm::vec4> colours_;
  std::vector<std::uint32_t> indices_;
};

// A placement matrix: translate to `position`, turn by `eulerDegrees` (x, y, z, applied z, then x,
// then y as for scene objects), scale by `scale`.
glm::mat4 Placement(const glm::vec3& position, const glm::vec3& eulerDegrees, const glm::vec3& scale);

}  // namespace eng
