/*
 * Generates the built-in shapes and holds the two ways a mesh comes to exist. Shapes are collected
 * in a Builder, which settles the winding of each triangle, and then pass through the same checks
 * in Create as data from any other caller. Create stores its arrays at once, while Merged stores
 * only parts and leaves the arrays to Make, which runs when an accessor finds the made_ flag
 * unset. That flag and the mutex are what threads share: the flag is set only after the arrays are
 * in place, and ReleaseVertexData clears it so that Make can run again.
 */
#include "engine/render/mesh.hpp"

#include <array>
#include <atomic>
#include <cmath>

#include "engine/core/log.hpp"

namespace eng {
namespace {

// Starts at 1, so the 0 that a Mesh holds before it gets its id is never handed out. Create and
// Merged both draw from this counter, which keeps ids unique across the two.
std::atomic<std::uint64_t> nextMeshId{1};
constexpr float kPi = 3.14159265358979323846f;

glm::vec3 Unit(const glm::vec3& n) {
  const float len = glm::length(n);
  // A normal too short to have a direction becomes +y, as does one holding NaN, since the
  // comparison is then false. Dividing by a zero length would spread NaN instead.
  return len > 1e-12f ? n / len : glm::vec3(0, 1, 0);
}

// Collects triangles for a primitive; each triangle is ordered against its outward normal.
struct Builder {
  std::vector<glm::vec3> positions;
  std::vector<glm::vec3> normals;
  std::vector<std::uint32_t> indices;

  std::uint32_t Vertex(const glm::vec3& p, const glm::vec3& n) {
    positions.push_back(p);
    // Primitives may pass normals of any length except zero, as the cone does.
    normals.push_back(glm::normalize(n));
    return static_cast<std::uint32_t>(positions.size() - 1);
  }
  void Triangle(std::uint32_t a, std::uint32_t b, std::uint32_t c) {
    // The sum of the corner normals stands for the outward direction, so callers may list corners
    // either way round. For the floor's first triangle the edges (10, 0, 0) and (10, 0, 10) give a
    // cross product of (0, -100, 0), against the +y normal, so the order stays.
    const glm::vec3 n = normals[a] + normals[b] + normals[c];
    const glm::vec3 w = glm::cross(positions[b] - positions[a], positions[c] - positions[a]);
    // Counter-clockwise on screen in the engine's axes means the cross product points inward.
    if (glm::dot(w, n) > 0.0f) std::swap(b, c);
    indices.insert(indices.end(), {a, b, c});
  }
  // A flat four-cornered face, corners in order around it.
  void Face(const std::array<glm::vec3, 4>& c, const glm::vec3& n) {
    // The face gets four vertices of its own, so neighbouring faces share no normals and edges
    // stay sharp. The split runs along the diagonal from corner 0 to corner 2.
    const std::uint32_t i0 = Vertex(c[0], n), i1 = Vertex(c[1], n), i2 = Vertex(c[2], n), i3 = Vertex(c[3], n);
    Triangle(i0, i1, i2);
    Triangle(i0, i2, i3);
  }
};

Builder MakeBox() {
  Builder b;
  for (int axis = 0; axis < 3; ++axis) {
    for (float sign : {-1.0f, 1.0f}) {
      glm::vec3 n(0.0f);
      n[axis] = sign;
      const int u = (axis + 1) % 3, v = (axis + 2) % 3;
      std::array<glm::vec3, 4> c;
      // du and dv walk round the square, so consecutive corners are neighbours, as Face needs. The
      // walk turns the same way for both signs, so the cross product points along +axis each time;
      // Triangle therefore swaps the faces on the positive side and leaves the negative ones.
      const float du[4] = {-0.5f, 0.5f, 0.5f, -0.5f};
      const float dv[4] = {-0.5f, -0.5f, 0.5f, 0.5f};
      for (int k = 0; k < 4; ++k) {
        glm::vec3 p = n * 0.5f;
        p[u] = du[k];
        p[v] = dv[k];
        c[static_cast<std::size_t>(k)] = p;
      }
      b.Face(c, n);
    }
  }
  return b;
}

// A sphere of radius 0.5 from `rings` bands of `segments` quads, poles on y.
Builder MakeUvSphere(int segments, int rings) {
  constexpr float r = 0.5f;
  Builder b;
  for (int ring = 0; ring <= rings; ++ring) {
    const float theta = kPi * static_cast<float>(ring) / static_cast<float>(rings);  // from +y down to -y
    // The column at seg == segments repeats the first one, so the quads below can use seg + 1
    // without wrapping round. With 8 segments and 6 rings that makes 9 * 7 = 63 vertices.
    for (int seg = 0; seg <= segments; ++seg) {
      const float phi = 2.0f * kPi * static_cast<float>(seg) / static_cast<float>(segments);
      const glm::vec3 n(std::sin(theta) * std::cos(phi), std::cos(theta), std::sin(theta) * std::sin(phi));
      b.Vertex(n * r, n);
    }
  }
  const auto at = [segments](int ring, int seg) { return static_cast<std::uint32_t>(ring * (segments + 1) + seg); };
  for (int ring = 0; ring < rings; ++ring)
    for (int seg = 0; seg < segments; ++seg) {
      const std::uint32_t a = at(ring, seg), bb = at(ring, seg + 1), c = at(ring + 1, seg + 1), d = at(ring + 1, seg);
      // On the first ring a and bb are both the top pole, and on the last c and d are both the
      // bottom one, so the triangle using that pair has no area and is left out. An 8 by 6 sphere
      // keeps 8 * (2 * 6 - 2) = 80 triangles.
      if (ring != 0) b.Triangle(a, bb, c);  // the pole rows have one degenerate triangle each
      if (ring != rings - 1) b.Triangle(a, c, d);
    }
  return b;
}

Builder MakeCylinder() {
  constexpr int kSegments = 24;
  constexpr float r = 0.5f, h = 1.0f;
  Builder b;
  for (int seg = 0; seg <= kSegments; ++seg) {
    const float phi = 2.0f * kPi * static_cast<float>(seg) / kSegments;
    const glm::vec3 n(std::cos(phi), 0.0f, std::sin(phi));
    b.Vertex(n * r + glm::vec3(0, -h, 0), n);
    b.Vertex(n * r + glm::vec3(0, h, 0), n);
  }
  for (int seg = 0; seg < kSegments; ++seg) {
    // Vertices alternate bottom and top, so i and i + 1 are this column's pair, and i + 2 and i +
    // 3 the next column's.
    const auto i = static_cast<std::uint32_t>(seg * 2);
    b.Triangle(i, i + 2, i + 3);
    b.Triangle(i, i + 3, i + 1);
  }
  for (float sign : {-1.0f, 1.0f}) {
    const glm::vec3 n(0.0f, sign, 0.0f);
    // The caps repeat the rim positions because their normals point along y, not outward as on the
    // side. The rim follows directly after the centre, so rim vertex seg has index centre + 1 +
    // seg.
    const std::uint32_t centre = b.Vertex(glm::vec3(0, sign * h, 0), n);
    for (int seg = 0; seg <= kSegments; ++seg) {
      const float phi = 2.0f * kPi * static_cast<float>(seg) / kSegments;
      b.Vertex(glm::vec3(std::cos(phi) * r, sign * h, std::sin(phi) * r), n);
    }
    for (int seg = 0; seg < kSegments; ++seg)
      b.Triangle(centre, centre + 1 + static_cast<std::uint32_t>(seg), centre + 2 + static_cast<std::uint32_t>(seg));
  }
  return b;
}

Builder MakeCone(int segments, bool base) {
  constexpr float r = 0.5f, h = 1.0f;
  Builder b;
  // The side's normals lean up by the slope (rise r over run 2h).
  for (int seg = 0; seg < segments; ++seg) {
    const float a0 = 2.0f * kPi * static_cast<float>(seg) / static_cast<float>(segments);
    const float a1 = 2.0f * kPi * static_cast<float>(seg + 1) / static_cast<float>(segments);
    const float am = 0.5f * (a0 + a1);
    // Perpendicular to the slope: in (outward, up) terms the side runs from base to tip along
    // (-0.5, 2) and the normal is (2, 0.5), whose dot product is -1 + 1 = 0. Vertex makes it unit
    // length.
    const auto normal = [](float a) { return glm::vec3(std::cos(a) * 2.0f * h, r, std::sin(a) * 2.0f * h); };
    const std::uint32_t p0 = b.Vertex(glm::vec3(std::cos(a0) * r, -h, std::sin(a0) * r), normal(a0));
    const std::uint32_t p1 = b.Vertex(glm::vec3(std::cos(a1) * r, -h, std::sin(a1) * r), normal(a1));
    // Each side has its own tip vertex, because the surface has no single normal at the apex; it
    // takes the direction halfway between the side's two edges.
    const std::uint32_t tip = b.Vertex(glm::vec3(0, h, 0), normal(am));
    b.Triangle(p0, p1, tip);
  }
  if (!base) return b;
  const glm::vec3 down(0, -1, 0);
  const std::uint32_t centre = b.Vertex(glm::vec3(0, -h, 0), down);
  for (int seg = 0; seg <= segments; ++seg) {
    const float a = 2.0f * kPi * static_cast<float>(seg) / static_cast<float>(segments);
    b.Vertex(glm::vec3(std::cos(a) * r, -h, std::sin(a) * r), down);
  }
  for (int seg = 0; seg < segments; ++seg)
    b.Triangle(centre, centre + 1 + static_cast<std::uint32_t>(seg), centre + 2 + static_cast<std::uint32_t>(seg));
  return b;
}

Builder MakeDisc() {
  constexpr int kSegments = 20;
  Builder b;
  const glm::vec3 up(0, 1, 0);
  const std::uint32_t centre = b.Vertex(glm::vec3(0), up);
  for (int seg = 0; seg <= kSegments; ++seg) {
    const float a = 2.0f * kPi * static_cast<float>(seg) / kSegments;
    b.Vertex(glm::vec3(std::cos(a) * 0.5f, 0, std::sin(a) * 0.5f), up);
  }
  for (int seg = 0; seg < kSegments; ++seg)
    b.Triangle(centre, centre + 1 + static_cast<std::uint32_t>(seg), centre + 2 + static_cast<std::uint32_t>(seg));
  return b;
}

Builder MakeQuad() {
  Builder b;
  b.Face({glm::vec3(-0.5f, -0.5f, 0), glm::vec3(0.5f, -0.5f, 0), glm::vec3(0.5f, 0.5f, 0), glm::vec3(-0.5f, 0.5f, 0)},
         glm::vec3(0, 0, -1));
  return b;
}

Builder MakeFloor() {
  Builder b;
  b.Face({glm::vec3(-5, 0, -5), glm::vec3(5, 0, -5), glm::vec3(5, 0, 5), glm::vec3(-5, 0, 5)}, glm::vec3(0, 1, 0));
  return b;
}

std::shared_ptr<const Mesh> MakePrimitive(MeshShape shape) {
  Builder b;
  switch (shape) {
    case MeshShape::Box: b = MakeBox(); break;
    case MeshShape::Sphere: b = MakeUvSphere(24, 16); break;
    case MeshShape::Cylinder: b = MakeCylinder(); break;
    case MeshShape::Quad: b = MakeQuad(); break;
    case MeshShape::Floor: b = MakeFloor(); break;
    case MeshShape::Cone: b = MakeCone(16, true); break;
    case MeshShape::Ball: b = MakeUvSphere(8, 6); break;
    case MeshShape::Disc: b = MakeDisc(); break;
    case MeshShape::FarCone: b = MakeCone(6, false); break;
    case MeshShape::FarBall: b = MakeUvSphere(6, 4); break;
  }
  return Mesh::Create(MeshShapeName(shape), std::move(b.positions), std::move(b.normals), std::move(b.indices));
}

}  // namespace

const Material& Material::Default() {
  static const Material m;
  return m;
}

const char* MeshShapeName(MeshShape shape) {
  switch (shape) {
    case MeshShape::Box: return "Box";
    case MeshShape::Sphere: return "Sphere";
    case MeshShape::Cylinder: return "Cylinder";
    case MeshShape::Quad: return "Quad";
    case MeshShape::Floor: return "Floor";
    case MeshShape::Cone: return "Cone";
    case MeshShape::Ball: return "Ball";
    case MeshShape::Disc: return "Disc";
    case MeshShape::FarCone: return "FarCone";
    case MeshShape::FarBall: return "FarBall";
  }
  return "?";
}

std::shared_ptr<const Mesh> Mesh::Create(std::string name, std::vector<glm::vec3> positions,
                                         std::vector<glm::vec3> normals, std::vector<std::uint32_t> indices,
                                         std::vector<Submesh> submeshes) {
  return Create(std::move(name), std::move(positions), std::move(normals), {}, std::move(indices),
                std::move(submeshes));
}

std::shared_ptr<const Mesh> Mesh::Create(std::string name, std::vector<glm::vec3> positions,
                                         std::vector<glm::vec3> normals, std::vector<glm::vec4> colours,
                                         std::vector<std::uint32_t> indices, std::vector<Submesh> submeshes) {
  // Holds name by reference, so every check that can fail must come before name is moved into the
  // mesh.
  const auto fail = [&name](const std::string& why) {
    Log::Error("mesh " + name + ": " + why);
    return std::shared_ptr<const Mesh>();
  };
  if (normals.size() != positions.size())
    return fail(std::to_string(normals.size()) + " normals for " + std::to_string(positions.size()) + " positions");
  if (!colours.empty() && colours.size() != positions.size())
    return fail(std::to_string(colours.size()) + " colours for " + std::to_string(positions.size()) + " positions");
  if (indices.size() % 3 != 0) return fail(std::to_string(indices.size()) + " indices is not a whole number of triangles");
  for (std::uint32_t i : indices)
    if (i >= positions.size()) return fail("index " + std::to_string(i) + " is outside the positions");
  // The sum is taken in 64 bits because a large firstIndex could wrap round in 32 bits and pass:
  // 4294967295 + 3 would come out as 2.
  for (const Submesh& s : submeshes)
    if (static_cast<std::uint64_t>(s.firstIndex) + s.indexCount > indices.size() || s.indexCount % 3 != 0)
      return fail("a submesh lies outside the indices");
  if (submeshes.empty()) submeshes.push_back({0, static_cast<std::uint32_t>(indices.size())});

  auto mesh = std::shared_ptr<Mesh>(new Mesh());
  mesh->id_ = nextMeshId.fetch_add(1);
  mesh->name_ = std::move(name);
  // Without positions the bounds keep their zero defaults, as there is no first point to start
  // from.
  if (!positions.empty()) {
    mesh->boundsMin_ = mesh->boundsMax_ = positions.front();
    for (const glm::vec3& p : positions) {
      mesh->boundsMin_ = glm::min(mesh->boundsMin_, p);
      mesh->boundsMax_ = glm::max(mesh->boundsMax_, p);
    }
  }
  for (glm::vec3& n : normals) n = Unit(n);
  // The counts must be read before the moves below empty the vectors.
  mesh->vertexCount_ = positions.size();
  mesh->indexCount_ = indices.size();
  mesh->arrays_.positions = std::move(positions);
  mesh->arrays_.normals = std::move(normals);
  mesh->arrays_.colours = std::move(colours);
  mesh->arrays_.indices = std::move(indices);
  mesh->submeshes_ = std::move(submeshes);
  // Pairs with the acquire load in Vertices(): a thread that sees true also sees the filled
  // arrays. It also means Make, which needs parts_, does not run for a mesh created here.
  mesh->made_.store(true, std::memory_order_release);
  return mesh;
}

std::shared_ptr<const Mesh> Mesh::Merged(std::string name, std::unique_ptr<const Parts> parts, const glm::vec3& boundsMin,
                                         const glm::vec3& boundsMax, std::size_t vertexCount, std::size_t indexCount) {
  auto mesh = std::shared_ptr<Mesh>(new Mesh());
  mesh->id_ = nextMeshId.fetch_add(1);
  mesh->name_ = std::move(name);
  mesh->submeshes_.push_back({0, static_cast<std::uint32_t>(indexCount)});
  mesh->boundsMin_ = boundsMin;
  mesh->boundsMax_ = boundsMax;
  mesh->vertexCount_ = vertexCount;
  mesh->indexCount_ = indexCount;
  // made_ stays false, so the first accessor call runs Make. Until then the bounds and counts are
  // taken as given, and the single submesh means the whole mesh draws with one material.
  mesh->parts_ = std::move(parts);
  return mesh;
}

void Mesh::Make() const {
  const std::lock_guard lock(mutex_);
  // Another thread may have finished the work while this one waited for the lock. A relaxed load
  // is enough because the mutex already orders the two.
  if (made_.load(std::memory_order_relaxed)) return;
  Arrays a;
  a.positions.reserve(vertexCount_);
  a.normals.reserve(vertexCount_);
  a.colours.reserve(vertexCount_);
  a.indices.reserve(indexCount_);
  for (const Part& part : parts_->parts) {
    const Mesh& mesh = *parts_->sources[part.source];
    // Source indices count from 0 in each part, so they are shifted by the vertices already
    // written. After a Box part with its 24 vertices, index 5 of the next part becomes 29.
    const auto base = static_cast<std::uint32_t>(a.positions.size());
    const glm::mat3 linear(part.transform);
    // Normals need the inverse transpose to stay perpendicular under uneven scale. With x doubled,
    // the normal (1, 1, 0) becomes (0.5, 1, 0), which still meets the stretched tangent (2, -1, 0)
    // at a right angle; Unit then restores its length.
    const glm::mat3 normalMatrix = glm::transpose(glm::inverse(linear));
    const auto& p = mesh.positions();
    const auto& n = mesh.normals();
    const auto& c = mesh.colours();
    for (std::size_t i = 0; i < p.size(); ++i) {
      a.positions.push_back(glm::vec3(part.transform * glm::vec4(p[i], 1.0f)));
      a.normals.push_back(Unit(normalMatrix * n[i]));
      // A source without colours counts as white, so a merged mesh has a colour for each vertex
      // either way.
      a.colours.push_back(c.empty() ? part.colour : part.colour * c[i]);
    }
    // A mirroring transform turns the triangles' winding around; swap two corners to keep them outward.
    const bool mirrored = glm::determinant(linear) < 0.0f;
    const auto& idx = mesh.indices();
    // For a part scaled by -1 on x the determinant is negative, and the triangle 0, 1, 2 is
    // written as 0, 2, 1.
    for (std::size_t i = 0; i + 2 < idx.size(); i += 3) {
      a.indices.push_back(base + idx[i]);
      a.indices.push_back(base + (mirrored ? idx[i + 2] : idx[i + 1]));
      a.indices.push_back(base + (mirrored ? idx[i + 1] : idx[i + 2]));
    }
  }
  arrays_ = std::move(a);
  made_.store(true, std::memory_order_release);
}

void Mesh::ReleaseVertexData() const {
  // Without parts there is nothing to rebuild the arrays from, so they are kept. For a merged mesh
  // the assignment below frees the storage at once, so no caller may still be using a reference to
  // it; bounds, counts and submeshes remain.
  if (!parts_) return;
  const std::lock_guard lock(mutex_);
  made_.store(false, std::memory_order_relaxed);
  arrays_ = Arrays{};
}

const std::shared_ptr<const Mesh>& Mesh::Primitive(MeshShape shape) {
  // The first call builds all the shapes, whichever one is asked for. The entries must follow the
  // order of MeshShape, because the enum value is the index.
  static const std::array<std::shared_ptr<const Mesh>, kMeshShapeCount> cache = {
      MakePrimitive(MeshShape::Box),   MakePrimitive(MeshShape::Sphere), MakePrimitive(MeshShape::Cylinder),
      MakePrimitive(MeshShape::Quad),  MakePrimitive(MeshShape::Floor),  MakePrimitive(MeshShape::Cone),
      MakePrimitive(MeshShape::Ball),  MakePrimitive(MeshShape::Disc),   MakePrimitive(MeshShape::FarCone),
      MakePrimitive(MeshShape::FarBall)};
  return cache[static_cast<std::size_t>(shape)];
}

}  // namespace eng
