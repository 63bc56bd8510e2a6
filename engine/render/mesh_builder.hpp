#pragma once
// Merges placed, tinted copies of meshes into one mesh with vertex colours, so that scenery made of
// hundreds of primitives is one buffer uploaded once and one draw call. The merged mesh keeps the
// placed copies, not their vertices, until a renderer asks for them (see Mesh).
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

  bool empty() const { return indexCount_ == 0; }
  std::size_t vertexCount() const { return vertexCount_; }
  std::size_t triangleCount() const { return indexCount_ / 3; }

  // The merged mesh (null, logged, when it would be invalid); the builder is left empty.
  std::shared_ptr<const Mesh> Build(std::string name);

 private:
  std::vector<std::shared_ptr<const Mesh>> sources_;
  std::vector<Mesh::Part> parts_;
  glm::vec3 boundsMin_{0.0f};
  glm::vec3 boundsMax_{0.0f};
  std::size_t vertexCount_ = 0;
  std::size_t indexCount_ = 0;
};

// A placement matrix: translate to `position`, turn by `eulerDegrees` (x, y, z, applied z, then x,
// then y as for scene objects), scale by `scale`.
glm::mat4 Placement(const glm::vec3& position, const glm::vec3& eulerDegrees, const glm::vec3& scale);

}  // namespace eng
