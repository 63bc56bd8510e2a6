#include "game/content/flight_world.hpp"

#include <cmath>
#include <compare>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "game/content/flight_content.hpp"
#include "game/gameplay/plane.hpp"

namespace flight_content {
namespace {

using eng::Material;
using eng::MeshBuilder;
using eng::MeshRenderer;
using eng::MeshShape;
using eng::Placement;
using eng::SceneObject;

// The scenery's own fixed random sequence (a small LCG), so every run and every platform shows
// the same valley; the game's random source is not touched.
class Scatter {
 public:
  explicit Scatter(std::uint32_t seed) : state_(seed) {}
  float Next() {  // 0..1
    state_ = state_ * 1664525u + 1013904223u;
    return static_cast<float>(state_ >> 8) / 16777216.0f;
  }
  float Range(float lo, float hi) { return lo + (hi - lo) * Next(); }

 private:
  std::uint32_t state_;
};

glm::vec4 Rgb(float r, float g, float b) { return {r, g, b, 1.0f}; }

// Everything the generated scenery depends on. The same values give the same meshes, so they are
// made once per process and kept: a restart of the play scene builds and uploads nothing again
// (a backend keeps its GPU copy by mesh id).
struct SceneryKey {
  std::uint32_t seed = 20261223u;
  float startZ = kSceneryStartZ, endZ = kSceneryEndZ, chunkLength = kChunkLength, markerSpacing = kMarkerSpacing;
  float gridSpacing = kGridSpacing;
  float grassHalf = 500.0f;  // the grass is a square of twice this a side, metres
  int grassPieces = 4;       // a side: the camera sees a few of the 16 pieces, the rest are culled
  auto operator<=>(const SceneryKey&) const = default;
};

// A looks-only object showing one merged mesh.
SceneObject* Show(const std::string& name, SceneObject* parent, std::shared_ptr<const eng::Mesh> mesh,
                  const Material& material) {
  SceneObject* o = SceneObject::Create(name, parent);
  o->AddComponent<MeshRenderer>(std::move(mesh), std::vector<Material>{material});
  return o;
}

// ---- distance markers ---------------------------------------------------------------------------

// Segments a..g of a seven-segment digit, bit 0 = a.
constexpr std::uint8_t kDigitSegments[10] = {0x3F, 0x06, 0x5B, 0x4F, 0x66, 0x6D, 0x7D, 0x07, 0x7F, 0x6F};

// The number `value` painted flat on the ground, centred on x = `centreX`, its foot at `z`, its
// top towards +z so that it reads the right way from a camera behind the plane.
void PaintNumber(MeshBuilder& b, int value, float centreX, float z, float y, const glm::vec4& colour) {
  constexpr float w = 2.4f, h = 4.0f, t = 0.5f, gap = 1.2f, thick = 0.05f;
  const std::string digits = std::to_string(value);
  const float total = static_cast<float>(digits.size()) * (w + gap) - gap;
  float x0 = centreX - total * 0.5f;
  // Centre (x, z) and size (x, z) of each segment in a digit's cell.
  const struct { float x, z, sx, sz; } seg[7] = {
      {w / 2, h, w, t}, {w, h * 0.75f, t, h / 2}, {w, h * 0.25f, t, h / 2}, {w / 2, 0, w, t},
      {0, h * 0.25f, t, h / 2}, {0, h * 0.75f, t, h / 2}, {w / 2, h / 2, w, t}};
  for (char c : digits) {
    const std::uint8_t mask = kDigitSegments[c - '0'];
    for (int s = 0; s < 7; ++s)
      if (mask & (1u << s))
        b.Add(MeshShape::Box, Placement({x0 + seg[s].x, y, z + seg[s].z}, {}, {seg[s].sx, thick, seg[s].sz}), colour);
    x0 += w + gap;
  }
}

// `number`: with the metres painted on the ground (not from afar, where they are a few pixels).
void AddMarker(MeshBuilder& b, int metres, bool number) {
  const float z = static_cast<float>(metres);
  const float y = GroundHeightAt(0.0f, z);
  const glm::vec4 white = Rgb(0.97f, 0.97f, 0.93f);
  const bool hundred = metres % 100 == 0;
  const glm::vec4 flag = hundred ? Rgb(0.9f, 0.2f, 0.15f) : Rgb(0.98f, 0.8f, 0.15f);
  b.Add(MeshShape::Box, Placement({0.0f, y + 0.03f, z}, {}, {26.0f, 0.06f, 0.8f}), white);
  if (number) PaintNumber(b, metres, 0.0f, z + 2.5f, y + 0.04f, white);
  for (float side : {-1.0f, 1.0f}) {
    const float x = side * 14.0f;
    b.Add(MeshShape::Box, Placement({x, y + 2.5f, z}, {}, {0.35f, 5.0f, 0.35f}), white);
    b.Add(MeshShape::Box, Placement({x - side * 1.0f, y + 4.4f, z}, {}, {2.0f, 1.2f, 0.08f}), flag);
  }
}

// ---- trees, rocks, clouds ------------------------------------------------------------------------

// Scenery is built twice: as it is seen near, and with fewer faces for beyond kFarScenery metres,
// where the distance and the fog hide the difference (the software rasteriser pays for every
// triangle).
constexpr float kFarScenery = 180.0f;

struct Looks {
  MeshBuilder near, far;
  void Add(MeshShape nearShape, MeshShape farShape, const glm::mat4& at, const glm::vec4& colour) {
    near.Add(nearShape, at, colour);
    far.Add(farShape, at, colour);
  }
  bool empty() const { return near.empty(); }
};

void AddTree(Looks& b, Scatter& r, glm::vec3 foot) {
  const float s = r.Range(0.75f, 1.6f);
  const float turn = r.Range(0.0f, 360.0f);
  const glm::vec4 trunk = Rgb(0.42f, 0.28f, 0.16f);
  const float tint = r.Range(-0.05f, 0.05f);
  b.Add(MeshShape::Box, MeshShape::Box, Placement(foot + glm::vec3(0, 1.0f * s, 0), {0, turn, 0}, glm::vec3(0.4f, 2.0f, 0.4f) * s),
        trunk);
  if (r.Next() < 0.55f) {  // a pine: two cones
    const glm::vec4 needles = Rgb(0.13f + tint, 0.42f + tint, 0.2f);
    b.Add(MeshShape::Cone, MeshShape::FarCone,
          Placement(foot + glm::vec3(0, 3.0f * s, 0), {0, turn, 0}, glm::vec3(3.0f, 1.5f, 3.0f) * s), needles);
    b.Add(MeshShape::Cone, MeshShape::FarCone,
          Placement(foot + glm::vec3(0, 4.6f * s, 0), {0, turn, 0}, glm::vec3(2.1f, 1.2f, 2.1f) * s), needles);
  } else {  // a round leafy tree
    const glm::vec4 leaves = Rgb(0.3f + tint, 0.56f + tint, 0.22f);
    b.Add(MeshShape::Ball, MeshShape::FarBall,
          Placement(foot + glm::vec3(0, 3.4f * s, 0), {0, turn, 0}, glm::vec3(3.6f, 3.2f, 3.6f) * s), leaves);
  }
}

void AddRock(Looks& b, Scatter& r, glm::vec3 foot) {
  const glm::vec3 size(r.Range(1.2f, 3.5f), r.Range(0.7f, 1.8f), r.Range(1.2f, 3.0f));
  const float grey = r.Range(0.5f, 0.65f);
  b.Add(MeshShape::Ball, MeshShape::FarBall,
        Placement(foot + glm::vec3(0, size.y * 0.3f, 0), {r.Range(-10, 10), r.Range(0, 360), 0}, size),
        Rgb(grey, grey * 0.97f, grey * 0.92f));
}

void AddBush(Looks& b, Scatter& r, glm::vec3 foot) {
  const float s = r.Range(0.8f, 1.8f);
  b.Add(MeshShape::Ball, MeshShape::FarBall,
        Placement(foot + glm::vec3(0, 0.35f * s, 0), {0, r.Range(0, 360), 0}, glm::vec3(1.6f, 1.0f, 1.4f) * s),
        Rgb(0.22f, 0.48f + r.Range(-0.05f, 0.05f), 0.18f));
}

void AddCloud(Looks& b, Scatter& r, glm::vec3 centre) {
  const int puffs = 4 + static_cast<int>(r.Next() * 3.0f);
  for (int i = 0; i < puffs; ++i) {
    const float s = r.Range(7.0f, 14.0f);
    const glm::vec3 at = centre + glm::vec3(r.Range(-12.0f, 12.0f), r.Range(-1.5f, 3.0f), r.Range(-6.0f, 6.0f));
    const float shade = r.Range(0.9f, 1.0f);
    b.Add(MeshShape::Ball, MeshShape::FarBall, Placement(at, {}, glm::vec3(s, s * 0.6f, s * 0.8f)),
          Rgb(shade, shade, shade * 1.02f));
  }
}

// Whether a point is kept clear: the slingshot's hill top, where the cameras look at the launch.
bool OnLaunchHill(float x, float z) { return std::fabs(x) < 34.0f && z < 18.0f && z > -34.0f; }

// ---- the biplane -------------------------------------------------------------------------------

std::shared_ptr<const eng::Mesh> BiplaneBody() {
  MeshBuilder b;
  const glm::vec4 body = Rgb(0.86f, 0.16f, 0.12f), stripe = Rgb(0.97f, 0.95f, 0.9f), metal = Rgb(0.28f, 0.28f, 0.3f);
  const glm::vec4 wing = Rgb(0.97f, 0.84f, 0.3f), strut = Rgb(0.32f, 0.22f, 0.14f), tyre = Rgb(0.08f, 0.08f, 0.08f);
  // Fuselage tapering to the tail.
  b.Add(MeshShape::Box, Placement({0, 0, 0.3f}, {}, {0.6f, 0.6f, 1.6f}), body);
  b.Add(MeshShape::Box, Placement({0, 0.04f, -0.75f}, {}, {0.46f, 0.48f, 0.9f}), body);
  b.Add(MeshShape::Box, Placement({0, 0.08f, -1.25f}, {}, {0.3f, 0.34f, 0.5f}), body);
  b.Add(MeshShape::Box, Placement({0, 0.0f, -0.35f}, {}, {0.5f, 0.52f, 0.14f}), stripe);
  // Engine cowling and the propeller's spinner.
  b.Add(MeshShape::Cylinder, Placement({0, 0, 1.15f}, {90, 0, 0}, {0.68f, 0.1f, 0.68f}), metal);
  b.Add(MeshShape::Cone, Placement({0, 0, 1.33f}, {90, 0, 0}, {0.24f, 0.08f, 0.24f}), stripe);
  // Upper wing on struts (the lower wing is the plane's collider object).
  b.Add(MeshShape::Box, Placement({0, 0.8f, 0.3f}, {}, {3.3f, 0.08f, 0.85f}), wing);
  for (float x : {-1.3f, 1.3f})
    for (float z : {0.05f, 0.55f}) b.Add(MeshShape::Box, Placement({x, 0.35f, z}, {}, {0.05f, 0.86f, 0.05f}), strut);
  for (float x : {-0.22f, 0.22f}) b.Add(MeshShape::Box, Placement({x, 0.6f, 0.3f}, {0, 0, x > 0 ? -15.0f : 15.0f}, {0.05f, 0.45f, 0.05f}), strut);
  // Landing gear.
  for (float side : {-1.0f, 1.0f}) {
    b.Add(MeshShape::Box, Placement({side * 0.3f, -0.42f, 0.6f}, {0, 0, side * 20.0f}, {0.06f, 0.45f, 0.06f}), strut);
    b.Add(MeshShape::Cylinder, Placement({side * 0.42f, -0.62f, 0.6f}, {0, 0, 90}, {0.36f, 0.05f, 0.36f}), tyre);
  }
  return b.Build("Biplane");
}

std::shared_ptr<const eng::Mesh> PropellerMesh() {
  MeshBuilder b;
  const glm::vec4 wood = Rgb(0.45f, 0.3f, 0.18f);
  b.Add(MeshShape::Box, Placement({0, 0, 0}, {0, 0, 0}, {0.14f, 1.7f, 0.04f}), wood);
  return b.Build("Propeller");
}

// Beyond this distance of a piece's centre the lines are left out: a third of a metre wide, they
// are under a pixel there, and such slivers cost the rasteriser more than whole rows.
constexpr float kFarGrass = 280.0f;

// A square kilometre of grass, its grid drawn into the mesh: rows 10 m deep across the flight
// line in two shades, cut into 50 m tiles (cheap to clip), and a pale line every 10 m along it.
// Geometry instead of a per-pixel pattern: the software rasteriser pays for every pixel's work.
// The piece from (x0, z0), `size` metres a side (its rows shaded by their place in the whole
// square; the far edge's line belongs to the last piece), with its lines or without.
std::shared_ptr<const eng::Mesh> GrassMesh(const SceneryKey& key, float x0, float z0, float size, const std::string& name,
                                           bool lines) {
  const float kRow = key.gridSpacing, kGrassHalf = key.grassHalf;  // m
  constexpr float kTile = 50.0f, kLine = 0.35f;
  const glm::vec4 light = Rgb(0.37f, 0.63f, 0.31f), dark = Rgb(0.345f, 0.6f, 0.29f), line = Rgb(0.3f, 0.53f, 0.26f);
  MeshBuilder b;
  for (float z = z0; z < z0 + size; z += kRow) {
    const int row = static_cast<int>(std::lround((z + kGrassHalf) / kRow));
    for (float x = x0; x < x0 + size; x += kTile)
      b.Add(MeshShape::Floor, Placement({x + kTile / 2, 0.0f, z + kRow / 2}, {}, {kTile / 10.0f, 1.0f, kRow / 10.0f}),
            row % 2 ? dark : light);
  }
  const bool lastColumn = x0 + size >= kGrassHalf;
  for (float x = x0; lines && (x < x0 + size || (lastColumn && x <= kGrassHalf)); x += key.gridSpacing)
    for (float z = z0; z < z0 + size; z += kTile)
      b.Add(MeshShape::Floor, Placement({x, 0.02f, z + kTile / 2}, {}, {kLine / 10.0f, 1.0f, kTile / 10.0f}), line);
  return b.Build(name);
}

// Scenery is kept in three strips along the flight line (left, middle, right) so that the narrow
// upright view culls the strips it does not see.
int Strip(float x) { return x < -40.0f ? 0 : x > 40.0f ? 2 : 1; }

// ---- the valley's meshes, once per process ------------------------------------------------------

// One looks-only object of the scenery: its name, its meshes near and from afar.
struct ScenePiece {
  std::string name;
  std::shared_ptr<const eng::Mesh> near, far;
  bool cloud = false;  // drawn unlit with the clouds' material
};

struct SceneryMeshes {
  std::vector<ScenePiece> grass;   // the grass pieces, children of the grass that follows the camera
  std::vector<ScenePiece> pieces;  // land and clouds by chunk and strip, children of "Scenery"
};

SceneryMeshes MakeScenery(const SceneryKey& key) {
  SceneryMeshes out;
  const float piece = 2.0f * key.grassHalf / static_cast<float>(key.grassPieces);
  for (int i = 0; i < key.grassPieces; ++i)
    for (int j = 0; j < key.grassPieces; ++j) {
      const std::string n = "Grass" + std::to_string(i * key.grassPieces + j);
      const float x0 = -key.grassHalf + piece * static_cast<float>(i), z0 = -key.grassHalf + piece * static_cast<float>(j);
      out.grass.push_back({n, GrassMesh(key, x0, z0, piece, n, true), GrassMesh(key, x0, z0, piece, n + "Far", false), false});
    }

  Scatter r(key.seed);
  const auto keep = [&out](Looks& looks, const std::string& name, bool cloud) {
    if (looks.empty()) return;
    std::shared_ptr<const eng::Mesh> near = looks.near.Build(name);
    out.pieces.push_back({name, std::move(near), looks.far.Build(name + "Far"), cloud});
  };
  int chunk = 0;
  for (float z0 = key.startZ; z0 < key.endZ; z0 += key.chunkLength, ++chunk) {
    Looks land[3], sky[3];
    const auto foot = [](float x, float z) { return glm::vec3(x, GroundHeightAt(x, z), z); };
    for (int i = 0; i < 34; ++i) {
      // Denser near the flight line, where passing trees show the speed best.
      const float side = r.Next() < 0.5f ? -1.0f : 1.0f;
      const float x = side * (11.0f + 150.0f * r.Next() * r.Next());
      const float z = r.Range(z0, z0 + key.chunkLength);
      if (!OnLaunchHill(x, z)) AddTree(land[Strip(x)], r, foot(x, z));
    }
    for (int i = 0; i < 6; ++i) {
      const float x = r.Range(-120.0f, 120.0f), z = r.Range(z0, z0 + key.chunkLength);
      if (std::fabs(x) > 16.0f && !OnLaunchHill(x, z)) AddRock(land[Strip(x)], r, foot(x, z));
    }
    for (int i = 0; i < 10; ++i) {
      const float x = r.Range(-90.0f, 90.0f), z = r.Range(z0, z0 + key.chunkLength);
      if (std::fabs(x) > 9.0f && !OnLaunchHill(x, z)) AddBush(land[Strip(x)], r, foot(x, z));
    }
    for (float m = std::ceil(z0 / key.markerSpacing) * key.markerSpacing; m < z0 + key.chunkLength; m += key.markerSpacing)
      if (m > 0.0f) {
        AddMarker(land[1].near, static_cast<int>(m), true);
        AddMarker(land[1].far, static_cast<int>(m), false);
      }
    for (int i = 0; i < 3; ++i) {
      const glm::vec3 at(r.Range(-200.0f, 200.0f), r.Range(30.0f, 60.0f), r.Range(z0, z0 + key.chunkLength));
      AddCloud(sky[Strip(at.x)], r, at);
    }
    for (int strip = 0; strip < 3; ++strip) {
      const std::string n = std::to_string(chunk) + "LMR"[strip];
      keep(land[strip], "Land" + n, false);
      keep(sky[strip], "Clouds" + n, true);
    }
  }
  return out;
}

// Main thread (scenes are built there). Kept for the process: a handful of keys at most.
const SceneryMeshes& SceneryFor(const SceneryKey& key) {
  static std::map<SceneryKey, SceneryMeshes> made;
  auto it = made.find(key);
  if (it == made.end()) it = made.emplace(key, MakeScenery(key)).first;
  return it->second;
}

}  // namespace

float GroundHeightAt(float x, float z) {
  const bool hill = std::fabs(x) <= 30.0f && z >= -30.0f && z <= kHillEdgeZ;
  return hill ? kHillTop : kGroundHeight;
}

void SetUpSky(eng::World& world) {
  eng::Environment& e = world.GetSystem<eng::RenderSystem>().environment();
  e.lightDirection = glm::vec3(0.4f, -0.75f, 0.55f);
  e.ambient = 0.5f;
  e.diffuse = 0.6f;
  e.sky = true;
  e.skyTop = glm::vec3(0.2f, 0.45f, 0.86f);
  e.skyHorizon = glm::vec3(0.8f, 0.88f, 0.96f);
  e.fogStart = 90.0f;
  e.fogEnd = kViewDistance;
}

void BuildScenery() {
  const SceneryMeshes& meshes = SceneryFor(SceneryKey{});
  // The grass the camera sees; the valley's collider is the "Ground" object of the play scene.
  SceneObject* grass = SceneObject::Create("GrassLook");
  grass->SetPosition(glm::vec3(0.0f, kGroundHeight, 0.0f));
  grass->AddComponent<FollowCameraGround>();
  const Material grassLook{"Grass", glm::vec4(1.0f)};
  for (const ScenePiece& p : meshes.grass) {
    SceneObject* o = Show(p.name, grass, p.near, grassLook);
    o->GetComponent<MeshRenderer>()->SetFarMesh(p.far, kFarGrass);
  }

  SceneObject* scenery = SceneObject::Create("Scenery");
  const Material plain{"Scenery", glm::vec4(1.0f)};
  Material cloudLook{"Cloud", glm::vec4(1.0f)};
  cloudLook.unlit = true;
  for (const ScenePiece& p : meshes.pieces) {
    SceneObject* o = Show(p.name, scenery, p.near, p.cloud ? cloudLook : plain);
    o->GetComponent<MeshRenderer>()->SetFarMesh(p.far, kFarScenery);
  }
}

void DressBiplane(SceneObject& plane) {
  if (auto* renderer = plane.GetComponent<MeshRenderer>()) {
    static const std::shared_ptr<const eng::Mesh> body = BiplaneBody();  // made once per process, as the scenery
    renderer->SetMesh(body);
    renderer->SetMaterials({Material{"Biplane", glm::vec4(1.0f)}});
  }
  static const std::shared_ptr<const eng::Mesh> propeller = PropellerMesh();
  SceneObject* prop = Show("Propeller", &plane, propeller, Material{"Propeller", glm::vec4(1.0f)});
  prop->SetLocalPosition(glm::vec3(0.0f, 0.0f, 1.38f));
  prop->AddComponent<Propeller>();

  SceneObject* shadow = SceneObject::Create("PlaneShadow");
  Material dark{"BlobShadow", glm::vec4(0.0f, 0.0f, 0.0f, 0.38f)};
  dark.unlit = true;
  shadow->AddComponent<MeshRenderer>(MeshShape::Disc, std::vector<Material>{dark});
  shadow->AddComponent<BlobShadow>()->target = &plane;
}

void BlobShadow::LateFrame() {
  if (!target) return;
  const glm::vec3 p = target->position();
  const float ground = GroundHeightAt(p.x, p.z);
  const float height = std::max(p.y - ground, 0.0f);
  // Shrinks to 40 % and fades out over 40 m of height.
  const float k = std::clamp(1.0f - height / 40.0f, 0.0f, 1.0f);
  object()->SetPosition(glm::vec3(p.x, ground + 0.08f, p.z));
  const float across = size * (0.4f + 0.6f * k);
  object()->SetLocalScale(glm::vec3(across, 1.0f, across * 1.3f));
  object()->SetRotation(glm::angleAxis(glm::radians(target->eulerAngles().y), glm::vec3(0, 1, 0)));
  if (auto* r = object()->GetComponent<MeshRenderer>()) {
    Material m = r->material();
    m.colour.a = 0.3f * k;
    if (m != r->material()) r->SetMaterial(m);
  }
}

void Propeller::Frame() {
  const Plane* plane = Plane::Instance();
  const bool flying = plane && (plane->CurrentStateType() == PlaneStateType::Launched ||
                                plane->CurrentStateType() == PlaneStateType::Flying);
  const bool crashed = plane && plane->CurrentStateType() == PlaneStateType::Crashed;
  if (crashed) return;
  const float speed = flying ? degreesPerSecond : degreesPerSecond * 0.25f;
  object()->Rotate(glm::vec3(0.0f, 0.0f, speed * eng::DeltaTime()));
}

void FollowCameraGround::LateFrame() {
  const eng::Camera* camera = eng::Camera::Main();
  if (!camera) return;
  // In whole grid steps, so the grass's rows and lines stay where they are on the ground.
  const glm::vec3 c = camera->object()->position();
  const glm::vec3 p = object()->position();
  const auto snap = [](float v) { return std::round(v / (2.0f * kGridSpacing)) * 2.0f * kGridSpacing; };
  object()->SetPosition(glm::vec3(snap(c.x), p.y, snap(c.z)));
}

}  // namespace flight_content
