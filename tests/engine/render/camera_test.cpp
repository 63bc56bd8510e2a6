// Cameras: world/screen conversions agree with each other and with the drawing matrices, and the
// main camera follows enabling and disabling.
#include <glm/gtc/matrix_transform.hpp>

#include "engine/render/render.hpp"
#include "engine/testing/fixture.hpp"

namespace {

using eng::Camera;
using eng::SceneObject;

class CameraTest : public eng::testing::WorldTest {
 protected:
  void SetUp() override {
    WorldTest::SetUp();
    world().SetScreenSize(1080, 1920);
  }
  Camera* MakeCamera(const std::string& name, const glm::vec3& pos, const glm::vec3& euler, float depth = 0.0f,
                     bool active = true) {
    SceneObject* o = SceneObject::Create(name);
    o->SetActive(active);
    o->SetPosition(pos);
    o->SetEulerAngles(euler);
    auto* c = o->AddComponent<Camera>();
    c->depth = depth;
    return c;
  }
};

void ExpectNear(const glm::vec3& a, const glm::vec3& b, float tol) {
  EXPECT_NEAR(a.x, b.x, tol);
  EXPECT_NEAR(a.y, b.y, tol);
  EXPECT_NEAR(a.z, b.z, tol);
}

TEST_F(CameraTest, ScreenPointsRaysAndMatricesAgreeForRotatedCameras) {
  struct Case {
    glm::vec3 pos, euler;
    float fov;
  };
  const Case cases[] = {
      {{0, 0, 0}, {0, 0, 0}, 60.0f},
      {{3, 5, -2}, {20, 35, 0}, 45.0f},
      {{-4, 1, 10}, {-10, 200, 15}, 70.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.euler.y);
    Camera* cam = MakeCamera("cam", c.pos, c.euler);
    cam->fieldOfView = c.fov;
    const SceneObject& o = *cam->object();
    const glm::mat4 viewProj = cam->projectionMatrix() * cam->viewMatrix();
    for (const glm::vec3 local : {glm::vec3(0, 0, 5), glm::vec3(1.5f, -0.7f, 8), glm::vec3(-2, 3, 20)}) {
      const glm::vec3 world = o.TransformPoint(local);
      const glm::vec3 screen = cam->WorldToScreenPoint(world);
      EXPECT_NEAR(screen.z, local.z, 1e-3f);  // depth along the camera's forward axis

      // Back from the screen at that depth, and along the ray through that pixel.
      ExpectNear(cam->ScreenToWorldPoint(screen), world, 1e-3f);
      const eng::Ray ray = cam->ScreenPointToRay(glm::vec2(screen));
      EXPECT_NEAR(glm::length(ray.direction), 1.0f, 1e-5f);
      EXPECT_NEAR(glm::dot(ray.origin - o.position(), o.forward()), cam->nearClip, 1e-4f);
      const float along = glm::dot(world - ray.origin, ray.direction);
      ExpectNear(ray.GetPoint(along), world, 1e-3f);

      // The matrices a drawing backend uses put the point on the same pixel.
      const glm::vec4 clip = viewProj * glm::vec4(world, 1.0f);
      const glm::vec2 ndc = glm::vec2(clip) / clip.w;
      EXPECT_NEAR((ndc.x + 1) * 0.5f * 1080, screen.x, 0.05f);
      EXPECT_NEAR((ndc.y + 1) * 0.5f * 1920, screen.y, 0.05f);
      EXPECT_GT(clip.w, 0.0f);
    }
    world().Destroy(cam->object());
    world().FlushDestroyed();
  }
}

TEST_F(CameraTest, RightAndUpOfTheCameraLandOnTheRightAndUpperHalves) {
  // Unrotated at the origin, then turned to look along +x (its right is then -z).
  Camera* cam = MakeCamera("cam", {0, 0, 0}, {0, 0, 0});
  EXPECT_GT(cam->WorldToScreenPoint({1, 0, 5}).x, 540.0f);
  EXPECT_LT(cam->WorldToScreenPoint({-1, 0, 5}).x, 540.0f);
  EXPECT_GT(cam->WorldToScreenPoint({0, 1, 5}).y, 960.0f);
  ExpectNear(cam->WorldToScreenPoint({0, 0, 5}), {540, 960, 5}, 1e-3f);
  EXPECT_LT(cam->WorldToScreenPoint({0, 0, -5}).z, 0.0f);  // behind: negative depth

  cam->object()->SetEulerAngles({0, 90, 0});
  const glm::vec3 p = cam->WorldToScreenPoint({5, 0, -1});
  EXPECT_GT(p.x, 540.0f);
  EXPECT_NEAR(p.z, 5.0f, 1e-4f);
  // The centre pixel's ray goes straight ahead.
  ExpectNear(cam->ScreenPointToRay({540, 960}).direction, {1, 0, 0}, 1e-5f);
}

TEST_F(CameraTest, MainCameraIsTheEnabledOneWithHighestDepthLatestOnTies) {
  EXPECT_EQ(Camera::Main(), nullptr);
  Camera* low = MakeCamera("low", {}, {}, 0.0f);
  Camera* high = MakeCamera("high", {}, {}, 1.0f, false);
  Camera* other = MakeCamera("other", {}, {}, 1.0f, false);
  EXPECT_EQ(Camera::Main(), low);  // the inactive ones do not count

  high->object()->SetActive(true);
  EXPECT_EQ(Camera::Main(), high);
  other->object()->SetActive(true);
  EXPECT_EQ(Camera::Main(), other);  // same depth: shown last wins
  other->SetEnabled(false);
  EXPECT_EQ(Camera::Main(), high);
  other->SetEnabled(true);
  high->object()->SetActive(false);
  high->object()->SetActive(true);
  EXPECT_EQ(Camera::Main(), high);

  // Switching by plane state: deactivate all, activate one.
  for (Camera* c : {low, high, other}) c->object()->SetActive(false);
  EXPECT_EQ(Camera::Main(), nullptr);
  low->object()->SetActive(true);
  EXPECT_EQ(Camera::Main(), low);

  // A copy registers on its own; destroying it hands the view back.
  SceneObject* copy = world().Instantiate(*high->object());
  copy->SetActive(true);
  EXPECT_EQ(Camera::Main(), copy->GetComponent<Camera>());
  world().Destroy(copy);
  Tick();
  EXPECT_EQ(Camera::Main(), low);
}

}  // namespace
