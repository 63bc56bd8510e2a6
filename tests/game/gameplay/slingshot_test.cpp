// The slingshot's level and upgrade sequence, its band, and the cameras switched by plane state.
#include <cmath>

#include "engine/render/render.hpp"
#include "flight_fixture.hpp"
#include "game/gameplay/camera_handler.hpp"
#include "game/gameplay/slingshot.hpp"
#include "game/ui/ui_mgr.hpp"
#include "game/ui/windows.hpp"

namespace {

using flight_test::FlightTest;

// Covers the slingshot's stored level with its timed upgrade sequence, the band drawn between two
// objects, and the camera chosen for each published plane state. A level meant to be there from
// the start is written to the settings before the scene is built. The sequence is checked just
// before and just after its steps at about 2 s and 4 s, so changing one wait shifts the checks
// that follow it.
class SlingshotTest : public FlightTest {
 protected:
  // The flight scene plus a slingshot look: `materials` looks, two renderers (one slot left
  // empty), an upgrade camera behind a camera handler.
  void BuildUpgradeScene(int materials) {
    // The sequence closes and reopens the upgrade window, so the window group is needed here.
    BuildFlightScene({.windows = true});
    eng::SceneObject* root = slingshot->object();
    for (int i = 0; i < materials; ++i)
      slingshot->materialList.push_back(eng::Material{"Look" + std::to_string(i), glm::vec4(0.1f * i)});
    for (const char* name : {"PostLeft", "PostRight"}) {
      // Both posts start with the material "Scene", which lets a test tell an untouched look from
      // one out of the list.
      auto* r = eng::SceneObject::Create(name, root)->AddComponent<eng::MeshRenderer>(
          eng::MeshShape::Box, std::vector<eng::Material>{eng::Material{"Scene"}});
      slingshot->renderers.push_back(r);
    }
    // A look change has to get past this null entry.
    slingshot->renderers.push_back(nullptr);
    eng::SceneObject* cameras = eng::SceneObject::Create("Cameras");
    handler = cameras->AddComponent<CameraHandler>();
    upgradeCamera = eng::SceneObject::Create("Upgrade", cameras);
    upgradeCamera->AddComponent<eng::Camera>();
    // Starts inactive, so finding it active means that a sequence is running.
    upgradeCamera->SetActive(false);
    handler->upgradeCamera = upgradeCamera;
    slingshot->cameraHandler = handler;
    TickFor(0.5f);  // the group's opening animations are over
  }

  std::string Look() { return slingshot->renderers[0]->material().name; }
  bool UpgradeWindowShown() {
    const UpgradePlaneWnd* w = world().FindFirst<UpgradePlaneWnd>();
    return w && w->Visible();
  }

  CameraHandler* handler = nullptr;
  eng::SceneObject* upgradeCamera = nullptr;
};

// Level 6 runs the sequence because 6 mod 5 = 1, and takes look 6 / 5 = 1 in whole numbers. The
// waits add up to 0.5, 1.95, 2.05, 3.9 and 4.1 s after the level is set.
TEST_F(SlingshotTest, LevelSixRunsTheUpgradeSequence) {
  BuildUpgradeScene(3);
  ASSERT_TRUE(UpgradeWindowShown());
  slingshot->SetLevel(6);
  EXPECT_EQ(settings().GetInt("SlingShotLevel"), 6);
  // Checked without a Tick: the camera switches during the SetLevel call.
  EXPECT_TRUE(upgradeCamera->activeSelf());
  EXPECT_EQ(eng::Camera::Main(), upgradeCamera->GetComponent<eng::Camera>());
  TickFor(0.5f);
  EXPECT_FALSE(UpgradeWindowShown());
  TickFor(1.45f);
  EXPECT_EQ(Look(), "Scene");  // the look changes only after 2 s
  TickFor(0.1f);
  EXPECT_EQ(Look(), "Look1");
  EXPECT_EQ(slingshot->renderers[1]->material().name, "Look1");
  EXPECT_TRUE(upgradeCamera->activeSelf());
  TickFor(1.85f);
  EXPECT_TRUE(upgradeCamera->activeSelf());
  TickFor(0.2f);
  EXPECT_FALSE(upgradeCamera->activeSelf());
  EXPECT_TRUE(UpgradeWindowShown());
}

TEST_F(SlingshotTest, LevelWritesThatRunNoSequenceOrChangeNoLook) {
  struct Case {
    int level;
    bool sequence;
    int stored;
  };
  // 15: no sequence (15 mod 5 = 0). 21 with 3 looks: the sequence runs but look 4 does not exist.
  // −1: ignored.
  for (const Case c : {Case{15, false, 15}, Case{21, true, 21}, Case{-1, false, 1}}) {
    SCOPED_TRACE("level " + std::to_string(c.level));
    // Undoes the level stored by the previous case, and comes before the build because the
    // slingshot takes its level from the settings. The −1 case relies on it to find 1 unchanged.
    settings().SetInt("SlingShotLevel", 1);
    BuildUpgradeScene(3);
    slingshot->SetLevel(c.level);
    EXPECT_EQ(settings().GetInt("SlingShotLevel"), c.stored);
    EXPECT_EQ(slingshot->Level(), c.level < 0 ? 1 : c.level);
    EXPECT_EQ(upgradeCamera->activeSelf(), c.sequence);
    // 3 s lies between the look change at 2 s and the end at 4 s; the 1.5 s further down then pass
    // the end.
    TickFor(3.0f);
    EXPECT_EQ(Look(), "Scene");
    // Inside the sequence the window is closed and the upgrade camera shows; without one nothing moved.
    EXPECT_EQ(UpgradeWindowShown(), !c.sequence);
    EXPECT_EQ(upgradeCamera->activeSelf(), c.sequence);
    TickFor(1.5f);
    EXPECT_TRUE(UpgradeWindowShown());
    EXPECT_FALSE(upgradeCamera->activeSelf());
  }
}

TEST_F(SlingshotTest, InstanceIsTheScenesOrANewBareOne) {
  settings().SetInt("SlingShotLevel", 4);
  BuildFlightScene();
  EXPECT_EQ(SlingShotMgr::Instance(), slingshot);
  EXPECT_EQ(slingshot->Level(), 4);

  // An empty scene without a slingshot, so Instance has to create one; it still picks up the
  // stored level 4.
  BuildScene([](eng::Scene&) {});
  SlingShotMgr* made = SlingShotMgr::Instance();
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(made->object()->name(), "SlingShotMgr");
  EXPECT_EQ(made->Level(), 4);
  EXPECT_TRUE(made->materialList.empty());
  // A second call returns the same object instead of making another.
  EXPECT_EQ(SlingShotMgr::Instance(), made);
}

// ---- the band -----------------------------------------------------------------------------------

struct Band {
  Slingshot* band = nullptr;
  eng::SceneObject *left = nullptr, *right = nullptr, *rope = nullptr, *rest = nullptr;
};

// Creates its objects in the current scene, so it can be called inside a BuildScene callback or
// after one. It draws nothing itself: the rope is placed by the next Tick.
Band MakeBand(glm::vec3 left, glm::vec3 right, glm::vec3 rest) {
  Band b;
  b.left = eng::SceneObject::Create("Left");
  b.left->SetPosition(left);
  b.right = eng::SceneObject::Create("Right");
  b.right->SetPosition(right);
  b.rest = eng::SceneObject::Create("Rest");
  b.rest->SetPosition(rest);
  b.rope = eng::SceneObject::Create("Rope");
  b.band = eng::SceneObject::Create("Band")->AddComponent<Slingshot>();
  b.band->leftPoint = b.left;
  b.band->rightPoint = b.right;
  b.band->rope = b.rope;
  b.band->target = b.rest;
  return b;
}

// The rope sits at the midpoint of the ends and its y scale is half their distance: from z = 1 to
// z = 5 the middle is 3 and the scale 4 / 2 = 2.
TEST_F(SlingshotTest, BandSpansItsEndsWithALengthFloor) {
  BuildFlightScene();
  Band b;
  BuildScene([&](eng::Scene&) { b = MakeBand({1, 1, 1}, {1, 1, 5}, {0, 0, 0}); });
  Tick();
  EXPECT_EQ(b.rope->position(), glm::vec3(1, 1, 3));
  EXPECT_NEAR(b.rope->localScale().y, 2.0f, 1e-6f);
  // The band's up axis lies along the ends.
  const glm::vec3 up = b.rope->up();
  EXPECT_NEAR(up.z, 1.0f, 1e-5f);

  b.right->SetPosition(glm::vec3(1.2f, 1.0f, 1.0f));
  Tick();
  EXPECT_EQ(b.rope->localScale(), glm::vec3(0.5f, 0.25f, 0.5f));  // 0.2 apart: drawn 0.5 long
  // The floor changes only the scale; the middle still comes from the real ends, (1 + 1.2) / 2 =
  // 1.1.
  EXPECT_NEAR(b.rope->position().x, 1.1f, 1e-6f);
}

TEST_F(SlingshotTest, BandSnapsToItsRestPointAfterTheLaunch) {
  BuildFlightScene();
  Band b;
  b = MakeBand({-2, 2, 12}, {0, 2, 10}, {0, 2, 12});
  // Makes this end travel with the plane until the band lets go of it, between 0.75 and 0.85 s
  // after the launch.
  b.right->SetParent(plane->object());
  Tick();  // first frame: the band subscribes to the plane
  Launch();
  TickFor(0.75f);
  EXPECT_EQ(b.band->rightPoint.get(), b.right);
  TickFor(0.1f);
  EXPECT_EQ(b.band->rightPoint.get(), b.rest);
  // One more frame places the rope with its new end: halfway between (−2, 2, 12) and (0, 2, 12).
  Tick();
  EXPECT_EQ(b.rope->position(), glm::vec3(-1, 2, 12));
}

// ---- cameras ------------------------------------------------------------------------------------

TEST_F(SlingshotTest, OneCameraPerPublishedState) {
  BuildFlightScene();
  std::vector<eng::SceneObject*> cams;
  auto* h = eng::SceneObject::Create("Cameras")->AddComponent<CameraHandler>();
  for (int i = 0; i < 5; ++i) {
    cams.push_back(eng::SceneObject::Create("Camera" + std::to_string(i), h->object()));
    cams.back()->AddComponent<eng::Camera>();
    h->cameras.push_back(cams.back());
  }
  Tick();
  auto active = [&] {
    std::vector<int> on;
    for (int i = 0; i < 5; ++i)
      if (cams[static_cast<std::size_t>(i)]->activeSelf()) on.push_back(i);
    return on;
  };
  EXPECT_EQ(active(), std::vector<int>{0});  // None on the first frame
  plane->StartGame();
  EXPECT_EQ(active(), std::vector<int>{1});
  plane->OnPointerDown({});
  EXPECT_EQ(active(), std::vector<int>{2});
  plane->OnPointerUp({});
  EXPECT_EQ(active(), std::vector<int>{3});
  // Published directly, which spares the test the 3 s of launch.
  plane->SetCurrentStateType(PlaneStateType::Flying);
  EXPECT_EQ(active(), std::vector<int>{4});
  plane->SetCurrentStateType(PlaneStateType::Crashed);  // 5 is past a 5-camera list
  EXPECT_EQ(active(), std::vector<int>{});
  EXPECT_EQ(eng::Camera::Main(), nullptr);
}

}  // namespace
