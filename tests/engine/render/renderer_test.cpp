// Mesh renderers, their materials, the primitive meshes and what the null backend is handed.
#include "engine/render/render.hpp"
#include "engine/testing/fixture.hpp"

namespace {

using eng::Material;
using eng::MeshRenderer;
using eng::MeshShape;
using eng::SceneObject;

using RendererTest = eng::testing::WorldTest;

// One list is pushed through each change in turn: one wood entry, swapped to gold, grown to three,
// then emptied. Every step starts from what the last one left, so the order matters.
TEST_F(RendererTest, MaterialSwapAndFallbacks) {
  const Material wood{"Wood", {0.6f, 0.4f, 0.2f, 1}};
  const Material gold{"Gold", {1, 0.8f, 0.1f, 1}};
  const Material steel{"Steel", {0.7f, 0.7f, 0.75f, 1}};
  auto* r = SceneObject::Create("band")->AddComponent<MeshRenderer>(MeshShape::Cylinder, std::vector{wood});

  r->SetMaterial(0, gold);  // the slingshot's upgrade look
  EXPECT_EQ(r->materials(), std::vector{gold});
  EXPECT_EQ(r->MaterialFor(3), gold);  // parts beyond the list take the last material

  // Index 2 on a one-entry list needs slots 1 and 2. Slot 1 was never set, so it takes
  // Material::Default() and the list ends with three entries.
  r->SetMaterial(2, steel);  // a short list grows with default materials
  EXPECT_EQ(r->materials(), (std::vector{gold, Material::Default(), steel}));

  // With no entries left there is no last material to fall back on, so material() must answer with
  // the default.
  r->SetMaterials({});
  EXPECT_EQ(r->material(), Material::Default());
}

// Checks each primitive twice: its bounds against a table, then the winding of its triangles
// against its own normals. A shape changed in size or turned inside out fails under its own name
// through the trace.
TEST_F(RendererTest, PrimitivesFaceOutwardWithTheDocumentedSizes) {
  struct Case {
    MeshShape shape;
    glm::vec3 min, max;
  };
  // Quad, Floor and Disc have the same min and max on one axis, so the bounds check also holds
  // them flat in the plane through the origin.
  const Case cases[] = {
      {MeshShape::Box, {-0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, 0.5f}},
      {MeshShape::Sphere, {-0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, 0.5f}},
      {MeshShape::Cylinder, {-0.5f, -1, -0.5f}, {0.5f, 1, 0.5f}},
      {MeshShape::Quad, {-0.5f, -0.5f, 0}, {0.5f, 0.5f, 0}},
      {MeshShape::Floor, {-5, 0, -5}, {5, 0, 5}},
      {MeshShape::Cone, {-0.5f, -1, -0.5f}, {0.5f, 1, 0.5f}},
      {MeshShape::Ball, {-0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, 0.5f}},
      {MeshShape::Disc, {-0.5f, 0, -0.5f}, {0.5f, 0, 0.5f}},
      {MeshShape::FarCone, {-0.5f, -1, -0.4330f}, {0.5f, 1, 0.4330f}},
      {MeshShape::FarBall, {-0.5f, -0.5f, -0.4330f}, {0.5f, 0.5f, 0.4330f}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(eng::MeshShapeName(c.shape));
    const auto& mesh = eng::Mesh::Primitive(c.shape);
    ASSERT_TRUE(mesh);
    for (int k = 0; k < 3; ++k) {
      EXPECT_NEAR(mesh->boundsMin()[k], c.min[k], 1e-4f);
      EXPECT_NEAR(mesh->boundsMax()[k], c.max[k], 1e-4f);
    }
    const auto& p = mesh->positions();
    const auto& n = mesh->normals();
    const auto& idx = mesh->indices();
    ASSERT_FALSE(idx.empty());
    // Bad triangles are counted and compared once per shape, so an inside-out mesh gives one
    // failure rather than one for each triangle.
    int wrong = 0;
    for (std::size_t i = 0; i < idx.size(); i += 3) {
      // The cross product of two edges from the first corner flips its sign with the winding.
      // Corners (0,0,0), (1,0,0), (0,1,0) give (0,0,1); swapping the last two gives (0,0,-1).
      const glm::vec3 w = glm::cross(p[idx[i + 1]] - p[idx[i]], p[idx[i + 2]] - p[idx[i]]);
      // The sum of the corner normals stands for the face's outward side. It needs no normalising,
      // as just the sign of the dot product is used. A triangle without area gives 0 and counts as
      // wrong.
      const glm::vec3 normal = n[idx[i]] + n[idx[i + 1]] + n[idx[i + 2]];
      if (glm::dot(w, normal) >= 0.0f) ++wrong;  // must point inward: counter-clockwise on screen
    }
    EXPECT_EQ(wrong, 0);
  }
  // The quad faces a camera that looks along +z at it: its triangles run counter-clockwise on screen.
  auto* cam = SceneObject::Create("cam")->AddComponent<eng::Camera>();
  const auto& quad = eng::Mesh::Primitive(MeshShape::Quad);
  const auto& qi = quad->indices();
  glm::vec2 s[3];
  // The quad lies in the plane z = 0, where the camera also stands. Moving each corner 5 along z
  // puts it in front of the camera, at a depth that can be projected.
  for (int k = 0; k < 3; ++k)
    s[k] = glm::vec2(cam->WorldToScreenPoint(quad->positions()[qi[static_cast<std::size_t>(k)]] + glm::vec3(0, 0, 5)));
  // Two screen edges from the first corner; their 2D cross product is positive for a
  // counter-clockwise turn with y pointing up. Corners (0,0), (1,0), (0,1) give 1 * 1 - 0 * 0 = 1.
  const glm::vec2 e1 = s[1] - s[0], e2 = s[2] - s[0];
  EXPECT_GT(e1.x * e2.y - e1.y * e2.x, 0.0f);
}

// Two boxes, one turned and stretched and one mirrored, go into one mesh. The checks cover counts,
// colours, bounds and winding of the merged result.
TEST_F(RendererTest, MeshBuilderMergesPlacedTintedCopiesFacingOutward) {
  eng::MeshBuilder b;
  const glm::vec4 red(1, 0, 0, 1), blue(0, 0, 1, 1);
  b.Add(MeshShape::Box, eng::Placement({10, 0, 0}, {0, 45, 0}, {2, 1, 1}), red);
  // A mirrored copy (negative scale) must still face outward.
  b.Add(MeshShape::Box, eng::Placement({-10, 0, 0}, {}, {-1, 1, 1}), blue);
  const std::size_t boxVertices = eng::Mesh::Primitive(MeshShape::Box)->positions().size();
  EXPECT_EQ(b.vertexCount(), 2 * boxVertices);
  // A box has 6 faces of 2 triangles, so two boxes make 24.
  EXPECT_EQ(b.triangleCount(), 24u);
  const auto mesh = b.Build("Two");
  ASSERT_TRUE(mesh);
  // Build empties the builder, so counts have to be read before it is called.
  EXPECT_TRUE(b.empty());
  // Different tints do not split the mesh: they are carried by the vertex colours, and both boxes
  // share one submesh.
  EXPECT_EQ(mesh->submeshes().size(), 1u);
  // An assertion, since front() and back() below need a non-empty array. Vertices keep the order
  // of the Add calls, so the first belongs to the red box and the last to the blue one.
  ASSERT_EQ(mesh->colours().size(), mesh->positions().size());
  EXPECT_EQ(mesh->colours().front(), red);
  EXPECT_EQ(mesh->colours().back(), blue);
  // The mirrored box is centred on x = -10 and is half a unit wide on each side, hence -10.5. The
  // mirroring does not change its extent.
  EXPECT_NEAR(mesh->boundsMin().x, -10.5f, 1e-4f);
  // Half sizes 1 and 0.5 turned by 45 degrees reach (1 + 0.5) * 0.7071 = 1.0607 along x, which is
  // sqrt(2) * 0.75, so the right edge is at about 11.0607.
  EXPECT_NEAR(mesh->boundsMax().x, 10.0f + std::sqrt(2.0f) * 0.75f, 1e-4f);  // the turned 2 x 1 box's corner
  const auto& p = mesh->positions();
  const auto& n = mesh->normals();
  const auto& idx = mesh->indices();
  int wrong = 0;
  // Negating one axis reverses the winding of a triangle. If the builder kept the index order for
  // the mirrored box, its 12 triangles would be counted here.
  for (std::size_t i = 0; i < idx.size(); i += 3) {
    const glm::vec3 w = glm::cross(p[idx[i + 1]] - p[idx[i]], p[idx[i + 2]] - p[idx[i]]);
    if (glm::dot(w, n[idx[i]] + n[idx[i + 1]] + n[idx[i + 2]]) >= 0.0f) ++wrong;
  }
  EXPECT_EQ(wrong, 0);
}

// A built mesh knows its counts and bounds before its arrays exist. The test compares those with
// the arrays once made, then drops the arrays and expects the same values again.
TEST_F(RendererTest, MergedMeshMakesItsArraysWhenAskedTheSameEveryTime) {
  // A tinted source with vertex colours of its own, placed plainly, mirrored and turned.
  eng::MeshBuilder inner;
  // Going through a builder gives the ball vertex colours, so adding it to the second builder has
  // to combine two tints.
  inner.Add(MeshShape::Ball, eng::Placement({0, 1, 0}, {}, {1, 1, 1}), glm::vec4(0.5f, 1, 1, 1));
  const auto ball = inner.Build("Ball");
  ASSERT_TRUE(ball);
  eng::MeshBuilder b;
  b.Add(MeshShape::Cone, eng::Placement({3, 0, -2}, {10, 20, 30}, {2, 1, 3}), glm::vec4(0.2f, 0.4f, 0.6f, 1));
  // The negative x scale reverses the winding while the turn and uneven scale bend the normals, so
  // both corrections are needed at once.
  b.Add(*ball, eng::Placement({-4, 0, 0}, {0, 90, 0}, {-1, 2, 1}), glm::vec4(1, 0.5f, 1, 0.5f));
  b.Add(MeshShape::Cone, eng::Placement({0, 5, 0}, {}, {1, 1, 1}), glm::vec4(1));
  // Taken from the builder before Build empties it. Three indices per triangle.
  const std::size_t vertices = b.vertexCount(), indices = b.triangleCount() * 3;
  const auto mesh = b.Build("Merged");
  ASSERT_TRUE(mesh);
  EXPECT_FALSE(mesh->vertexDataMade());  // bounds and counts without the arrays
  EXPECT_EQ(mesh->vertexCount(), vertices);
  EXPECT_EQ(mesh->indexCount(), indices);
  // Kept from before the arrays are asked for, to be compared with the extent of the positions
  // made later.
  const glm::vec3 lo = mesh->boundsMin(), hi = mesh->boundsMax();

  // Copies, not references: the arrays are released further down, and the second making needs the
  // first one's values to compare with.
  const std::vector<glm::vec3> p = mesh->positions(), n = mesh->normals();
  const std::vector<glm::vec4> c = mesh->colours();
  const std::vector<std::uint32_t> idx = mesh->indices();
  EXPECT_TRUE(mesh->vertexDataMade());
  ASSERT_EQ(p.size(), vertices);
  ASSERT_EQ(n.size(), vertices);
  ASSERT_EQ(c.size(), vertices);
  ASSERT_EQ(idx.size(), indices);
  glm::vec3 min = p.front(), max = p.front();
  for (const glm::vec3& v : p) min = glm::min(min, v), max = glm::max(max, v);
  EXPECT_EQ(min, lo);  // exactly: the bounds come from the same placed positions
  EXPECT_EQ(max, hi);
  // The uneven scales would leave stretched normals, so they must be brought back to length 1
  // after placing.
  for (const glm::vec3& v : n) EXPECT_NEAR(glm::length(v), 1.0f, 1e-5f);
  // The cone was added first, so the ball's first vertex follows directly after the cone's last
  // one.
  const std::size_t coneVertices = eng::Mesh::Primitive(MeshShape::Cone)->vertexCount();
  // Component by component, alpha included: (0.5, 1, 1, 1) * (1, 0.5, 1, 0.5) = (0.5, 0.5, 1,
  // 0.5).
  EXPECT_EQ(c[coneVertices], glm::vec4(0.5f, 0.5f, 1, 0.5f));  // the ball's own colour times its tint
  int wrong = 0;
  for (std::size_t i = 0; i < idx.size(); i += 3) {
    const glm::vec3 w = glm::cross(p[idx[i + 1]] - p[idx[i]], p[idx[i + 2]] - p[idx[i]]);
    if (glm::dot(w, n[idx[i]] + n[idx[i + 1]] + n[idx[i + 2]]) >= 0.0f) ++wrong;
  }
  EXPECT_EQ(wrong, 0);

  // Released (a renderer holding its own copy), then made again: the same values, bit for bit.
  mesh->ReleaseVertexData();
  EXPECT_FALSE(mesh->vertexDataMade());
  // The count outlives the arrays, so asking for it does not depend on making them again.
  EXPECT_EQ(mesh->vertexCount(), vertices);
  EXPECT_EQ(mesh->positions(), p);
  EXPECT_EQ(mesh->normals(), n);
  EXPECT_EQ(mesh->colours(), c);
  EXPECT_EQ(mesh->indices(), idx);
  // A mesh given its arrays keeps them: it could not make them again.
  const auto& box = eng::Mesh::Primitive(MeshShape::Box);
  box->ReleaseVertexData();
  EXPECT_TRUE(box->vertexDataMade());
  EXPECT_EQ(box->positions().size(), box->vertexCount());

  // An empty builder gives an empty mesh.
  const auto empty = eng::MeshBuilder().Build("Empty");
  ASSERT_TRUE(empty);
  EXPECT_EQ(empty->vertexCount(), 0u);
  EXPECT_TRUE(empty->indices().empty());
  // Without vertices the bounds collapse to the origin.
  EXPECT_EQ(empty->boundsMin(), glm::vec3(0.0f));
}

// Broken data yields a null mesh and a logged reason that names the mesh and the numbers that
// disagree, so a caller has to check the result.
TEST_F(RendererTest, MeshCreateRejectsBrokenData) {
  EXPECT_FALSE(eng::Mesh::Create("tinted", {{0, 0, 0}}, {{0, 1, 0}}, {glm::vec4(1), glm::vec4(1)}, {}));
  EXPECT_TRUE(log().Contains("mesh tinted: 2 colours for 1 positions"));
  // Three positions allow indices 0 to 2, so 3 is the first one out of range.
  EXPECT_FALSE(eng::Mesh::Create("bad", {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {{0, 0, 1}, {0, 0, 1}, {0, 0, 1}}, {0, 1, 3}));
  EXPECT_TRUE(log().Contains("mesh bad: index 3 is outside the positions"));
  EXPECT_FALSE(eng::Mesh::Create("short", {{0, 0, 0}}, {}, {}));
  EXPECT_TRUE(log().Contains("mesh short: 0 normals for 1 positions"));
}

// Follows a set of renderers through four frames while objects are switched, destroyed and copied.
// Each block builds on the state the previous one left, and the expected lists also fix the
// drawing order.
TEST_F(RendererTest, NullRendererSeesOnlyActiveEnabledRenderersFromTheMainCamera) {
  auto& system = world().GetSystem<eng::RenderSystem>();
  auto* backend = dynamic_cast<eng::NullRenderer*>(&system.renderer());
  ASSERT_NE(backend, nullptr);

  auto* shown = SceneObject::Create("shown")->AddComponent<MeshRenderer>();
  SceneObject* off = SceneObject::Create("off");
  off->SetActive(false);
  auto* inactive = off->AddComponent<MeshRenderer>();
  // This object is active itself; it is left out because its parent is off.
  auto* underOff = SceneObject::Create("child", off)->AddComponent<MeshRenderer>();
  auto* disabled = SceneObject::Create("disabled")->AddComponent<MeshRenderer>();
  disabled->SetEnabled(false);
  SceneObject* hidden = SceneObject::Create("hidden");
  hidden->SetHidden(true);  // left out of lookups, still drawn
  auto* hiddenR = hidden->AddComponent<MeshRenderer>();
  auto* band = SceneObject::Create("band")->AddComponent<eng::LineStripRenderer>();
  band->points = {{0, 0, 0}, {1, 0, 0}};

  Tick();
  // The backend is handed a frame even when there is no camera; the frame just holds no meshes.
  EXPECT_EQ(backend->frames(), 1u);
  EXPECT_EQ(backend->lastMeshCount(), 0u);  // no camera, no 3D pass
  EXPECT_FALSE(backend->lastCamera());

  auto* cam = SceneObject::Create("cam")->AddComponent<eng::Camera>();
  cam->object()->SetPosition({0, 0, -10});
  shown->object()->SetPosition({1, 2, 3});
  Tick();
  EXPECT_EQ(backend->lastCamera().get(), cam);
  // The list compares in order. A line strip is counted on its own, not among the meshes.
  EXPECT_EQ(backend->lastMeshes(), (std::vector<eng::Ref<MeshRenderer>>{shown, hiddenR}));
  EXPECT_EQ(backend->lastLineCount(), 1u);

  off->SetActive(true);
  disabled->SetEnabled(true);
  shown->SetEnabled(false);
  world().Destroy(hidden);  // still there, and drawn, until the end of this frame
  Tick();
  // The hidden one still counts, joined by the two under the reactivated object and the one just
  // enabled.
  EXPECT_EQ(backend->lastMeshCount(), 4u);
  // The backend keeps Ref handles, which read as null once their target is destroyed, while the
  // mesh count of the finished frame stays.
  EXPECT_FALSE(backend->lastMeshes().front());  // the hidden one (enabled first), gone after the frame
  for (MeshRenderer* r : {inactive, underOff, disabled}) EXPECT_TRUE(backend->Drew(r));
  EXPECT_FALSE(backend->Drew(shown));

  // A copy of a drawn object is drawn once on its own; its original is unaffected.
  SceneObject* copy = world().Instantiate(*disabled->object());
  Tick();
  // A renderer enabled later goes to the end, so the copy comes last.
  EXPECT_EQ(backend->lastMeshes(), (std::vector<eng::Ref<MeshRenderer>>{inactive, underOff, disabled,
                                                                        copy->GetComponent<MeshRenderer>()}));
  EXPECT_EQ(backend->frames(), 4u);
}

TEST_F(RendererTest, DrawItemsCarryTheWorldMatrix) {
  struct Recording final : eng::Renderer {
    std::vector<glm::mat4> models;
    // The matrices are copied out to be read after Tick returns, and cleared first so the list
    // holds one frame's items.
    void DrawFrame(eng::World&, const eng::FrameView& view) override {
      models.clear();
      for (const auto& d : view.meshes) models.push_back(d.model);
    }
  };
  // The system takes ownership through the unique_ptr; rec is a borrowed pointer for reading what
  // was recorded.
  auto* rec = static_cast<Recording*>(world().GetSystem<eng::RenderSystem>().SetRenderer(std::make_unique<Recording>()));
  SceneObject::Create("cam")->AddComponent<eng::Camera>();
  SceneObject* parent = SceneObject::Create("parent");
  parent->SetPosition({0, 1, 0});
  SceneObject* child = SceneObject::Create("child", parent);
  child->SetLocalPosition({2, 0, 0});
  child->SetLocalScale({1, 3, 1});
  child->AddComponent<MeshRenderer>();
  Tick();
  ASSERT_EQ(rec->models.size(), 1u);
  EXPECT_EQ(rec->models[0], child->localToWorld());
  // Column 3 of a glm matrix is the translation: the parent's (0, 1, 0) plus the local (2, 0, 0).
  // The child's own scale does not move it.
  EXPECT_EQ(glm::vec3(rec->models[0][3]), glm::vec3(2, 1, 0));
}

// The camera is moved around one tree and the mesh pointer handed to the renderer tells which
// version was chosen.
TEST_F(RendererTest, AFarMeshIsDrawnBeyondItsDistanceFromTheCamera) {
  struct Recording final : eng::Renderer {
    std::vector<const eng::Mesh*> meshes;
    void DrawFrame(eng::World&, const eng::FrameView& view) override {
      meshes.clear();
      for (const auto& d : view.meshes) meshes.push_back(d.mesh);
    }
  };
  auto* rec = static_cast<Recording*>(world().GetSystem<eng::RenderSystem>().SetRenderer(std::make_unique<Recording>()));
  SceneObject* cam = SceneObject::Create("cam");
  cam->AddComponent<eng::Camera>();
  // The distance is to the centre of the near mesh's bounds: the cone's is its object's origin.
  SceneObject* tree = SceneObject::Create("tree");
  tree->SetPosition({0, -1, 100});
  auto* r = tree->AddComponent<MeshRenderer>(eng::Mesh::Primitive(MeshShape::Cone), std::vector{eng::Material{}});
  const auto& near = eng::Mesh::Primitive(MeshShape::Cone);
  const auto& far = eng::Mesh::Primitive(MeshShape::FarCone);
  r->SetFarMesh(far, 50.0f);
  struct Case {
    glm::vec3 camera;
    const eng::Mesh* drawn;
  };
  // The distances are 100, 49, 50.1 and about 42.4 against a limit of 50. The choice flips each
  // time, so one that stuck after the first switch would fail. The last case has a height
  // difference, sqrt(30 * 30 + 30 * 30), so all axes count.
  const Case cases[] = {
      {{0, -1, 0}, far.get()},    // 100 away
      {{0, -1, 51}, near.get()},  // 49
      {{0, -1, 49.9f}, far.get()},
      {{0, 29, 70}, near.get()},  // 30 up and 30 along: 42
  };
  for (const Case& c : cases) {
    cam->SetPosition(c.camera);
    Tick();
    ASSERT_EQ(rec->meshes.size(), 1u);
    EXPECT_EQ(rec->meshes[0], c.drawn) << c.camera.z;
  }
  // A null far mesh switches the choice off: about 600 away, the near mesh is still drawn.
  r->SetFarMesh(nullptr, 50.0f);
  cam->SetPosition({0, 0, -500});
  Tick();
  EXPECT_EQ(rec->meshes[0], near.get());
}

}  // namespace
