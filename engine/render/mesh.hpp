#pragma once
// Geometry and surface looks: materials, meshes and the built-in primitive shapes.
//
// Meshes are immutable once made and shared (std::shared_ptr<const Mesh>) by every renderer that
// shows them; a backend may cache its GPU copy by Mesh::id(). A merged mesh (MeshBuilder) keeps
// only its parts and bounds, and makes its vertex arrays when they are first asked for: headless,
// where nothing draws, they are never made (the valley's scenery would be some 14 MB of them). Coordinates are the engine's: x right,
// y up, z forward. Triangles are ordered so that cross(b - a, c - a) points into the solid; seen
// from outside they run counter-clockwise on screen, OpenGL's default front face.
#include <cstddef>
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include <glm/glm.hpp>

namespace eng {

// A surface look. Colours are linear rgba in 0..1; alpha below 1 draws blended. A mesh with vertex
// colours is drawn with each vertex's colour times the material's.
struct Material {
  std::string name = "Default";
  glm::vec4 colour{1.0f, 1.0f, 1.0f, 1.0f};
  // Lines of `gridColour` (its alpha is their strength) every `gridSpacing` metres of world x and z;
  // 0: none. A plain ground with a grid shows speed and distance.
  float gridSpacing = 0.0f;
  glm::vec4 gridColour{0.0f, 0.0f, 0.0f, 0.0f};
  // Drawn at full colour whatever the light (the blob shadow, clouds).
  bool unlit = false;
  bool operator==(const Material&) const = default;

  // Opaque white: what a renderer draws with when it has no material for a part of its mesh.
  static const Material& Default();
};

// Built-in shapes, all centred on their object's origin, at scale 1:
//   Box       1 x 1 x 1
//   Sphere    diameter 1
//   Cylinder  diameter 1, 2 long along y (from -1 to 1), capped
//   Quad      1 x 1 in the xy plane, facing -z (towards a camera looking along +z)
//   Floor     10 x 10 in the xz plane, facing +y
//   Cone      base diameter 1 at y = -1, apex at y = 1 (the cylinder's size), capped
//   Ball      diameter 1, a coarse sphere (8 x 6 faces) for scenery drawn by the hundred
//   Disc      diameter 1 in the xz plane, facing +y
//   FarCone   the Cone with 6 sides and no base, for scenery seen from afar
//   FarBall   the Ball with 6 x 4 faces, for scenery seen from afar
enum class MeshShape { Box, Sphere, Cylinder, Quad, Floor, Cone, Ball, Disc, FarCone, FarBall };
inline constexpr std::size_t kMeshShapeCount = 10;

const char* MeshShapeName(MeshShape shape);

// A run of the index list drawn with one material (submesh i takes the renderer's material i).
struct Submesh {
  std::uint32_t firstIndex = 0;
  std::uint32_t indexCount = 0;
};

class MeshBuilder;

class Mesh : public std::enable_shared_from_this<Mesh> {
 public:
  // Checks the data at the boundary: one normal per position, a whole number of triangles, every
  // index inside the positions, submeshes inside the index list. On a fault logs an error naming
  // the mesh and returns nullptr. No submeshes given: one submesh over all indices.
  static std::shared_ptr<const Mesh> Create(std::string name, std::vector<glm::vec3> positions,
                                            std::vector<glm::vec3> normals, std::vector<std::uint32_t> indices,
                                            std::vector<Submesh> submeshes = {});
  // The same with one colour per position (empty: none, drawn white).
  static std::shared_ptr<const Mesh> Create(std::string name, std::vector<glm::vec3> positions,
                                            std::vector<glm::vec3> normals, std::vector<glm::vec4> colours,
                                            std::vector<std::uint32_t> indices, std::vector<Submesh> submeshes = {});
  // The shared mesh of a built-in shape, made on first use (main thread).
  static const std::shared_ptr<const Mesh>& Primitive(MeshShape shape);

  // Unique for the process, never reused.
  std::uint64_t id() const { return id_; }
  const std::string& name() const { return name_; }
  // The vertex arrays. A merged mesh makes them on the first call (on the thread that asks, once;
  // the same values every time); the references hold until ReleaseVertexData().
  const std::vector<glm::vec3>& positions() const { return Vertices().positions; }
  // Unit length, one per position.
  const std::vector<glm::vec3>& normals() const { return Vertices().normals; }
  // Linear rgba, one per position; empty when the mesh has none.
  const std::vector<glm::vec4>& colours() const { return Vertices().colours; }
  // Three per triangle.
  const std::vector<std::uint32_t>& indices() const { return Vertices().indices; }
  // Counts without making the arrays.
  std::size_t vertexCount() const { return vertexCount_; }
  std::size_t indexCount() const { return indexCount_; }
  // Frees the vertex arrays of a merged mesh, which can make them again, identical, when they are
  // next asked for: for a renderer that keeps its own copy (the GPU's). Other meshes keep theirs.
  void ReleaseVertexData() const;
  // Whether the arrays are there now (a merged mesh's are made on demand).
  bool vertexDataMade() const { return made_.load(std::memory_order_acquire); }
  const std::vector<Submesh>& submeshes() const { return submeshes_; }
  // Axis-aligned bounds in the mesh's own space.
  const glm::vec3& boundsMin() const { return boundsMin_; }
  const glm::vec3& boundsMax() const { return boundsMax_; }

 private:
  friend class MeshBuilder;
  struct Arrays {
    std::vector<glm::vec3> positions;
    std::vector<glm::vec3> normals;
    std::vector<glm::vec4> colours;
    std::vector<std::uint32_t> indices;
  };
  // A placed, tinted copy of a source mesh.
  struct Part {
    std::uint32_t source = 0;  // into Parts::sources
    glm::mat4 transform{1.0f};
    glm::vec4 colour{1.0f};
  };
  struct Parts {
    std::vector<std::shared_ptr<const Mesh>> sources;
    std::vector<Part> parts;
  };

  Mesh() = default;
  // A merged mesh from its parts, their bounds and counts (MeshBuilder checked them).
  static std::shared_ptr<const Mesh> Merged(std::string name, std::unique_ptr<const Parts> parts, const glm::vec3& boundsMin,
                                            const glm::vec3& boundsMax, std::size_t vertexCount, std::size_t indexCount);
  const Arrays& Vertices() const {
    if (!made_.load(std::memory_order_acquire)) Make();
    return arrays_;
  }
  void Make() const;

  std::uint64_t id_ = 0;
  std::string name_;
  std::vector<Submesh> submeshes_;
  glm::vec3 boundsMin_{0.0f};
  glm::vec3 boundsMax_{0.0f};
  std::size_t vertexCount_ = 0;
  std::size_t indexCount_ = 0;
  std::unique_ptr<const Parts> parts_;  // a merged mesh's; null for a mesh given its arrays
  mutable std::mutex mutex_;
  mutable std::atomic<bool> made_{false};
  mutable Arrays arrays_;
};

}  // namespace eng
