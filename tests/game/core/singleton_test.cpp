// Singletons: finding, making and keeping the one instance, across scene loads.
#include <filesystem>
#include <fstream>
#include <string>

#include "engine/testing/fixture.hpp"
#include "game/core/singleton.hpp"

namespace {

using eng::LogLevel;
using eng::SceneObject;

// A manager kept for the process, with no template.
class KeptMgr : public SingletonMono<KeptMgr> {
 public:
  // The object made for a missing instance carries this name, and CountNamed looks for it below.
  static constexpr const char* kTypeName = "KeptMgr";
  // Counts runs of the creation hook, so a second run on the same object would show.
  int created = 0;
  void Created() override {
    ++created;
    // The base hook must still run. OwnHookMgr below leaves it out, and its second copy then stays
    // alive.
    SingletonMono<KeptMgr>::Created();
  }
};

// A manager made from the template "Singleton/TemplatedMgr".
class TemplatedMgr : public SingletonMono<TemplatedMgr> {
 public:
  // The template is registered below under "Singleton/" followed by this same name.
  static constexpr const char* kTypeName = "TemplatedMgr";
  // Only the template sets this to 42, so the value tells a copy of it from a bare new component.
  int configured = 0;
};

// A per-scene manager.
class SceneMgr : public SingletonMonoDontDestory<SceneMgr> {
 public:
  static constexpr const char* kTypeName = "SceneMgr";
  // Starts at 0, so a value left from an earlier scene shows that the instance was not made anew.
  float distance = 0.0f;
};

// A per-scene manager with its own creation hook: no duplicate check runs.
class OwnHookMgr : public SingletonMonoDontDestory<OwnHookMgr> {
 public:
  static constexpr const char* kTypeName = "OwnHookMgr";
  // Empty, so the base hook does not run and a second copy is not destroyed.
  void Created() override {}
};

// An ordinary class with no component base, so its instance needs no object in a scene.
class PlainMgr : public SingletonClass<PlainMgr> {
 public:
  int value = 7;
};

class Tuning : public SingletonSO<Tuning> {
 public:
  static constexpr const char* kTypeName = "Tuning";
  void Read(eng::AssetReader& r) override { r.Int("level", level); }
  // Differs from the levels 1 and 2 in the test's assets, so a level of 1 must have been read from
  // a file.
  int level = -1;
};

// Separate type for the no-asset case: a blank instance lives for the process.
class MissingTuning : public SingletonSO<MissingTuning> {
 public:
  static constexpr const char* kTypeName = "MissingTuning";
  void Read(eng::AssetReader& r) override { r.Int("level", level); }
  // A blank instance must keep this default, as there is no asset to read a level from.
  int level = 3;
};

// Counts root objects only, in the active scene and the survivor scene. Objects marked for
// destruction but not yet flushed are left out, since they still stand among the roots.
int CountNamed(eng::World& world, const std::string& name) {
  int n = 0;
  for (eng::Scene* s : {&world.activeScene(), &world.survivorScene()})
    for (const auto& r : s->roots())
      if (r->name() == name && !r->destroyPending()) ++n;
  return n;
}

// The tests load scenes by index, in the order they are added here: 0 is empty, 1 brings a
// KeptMgr, 2 brings two SceneMgr. A scene added in between would shift them.
class SingletonTest : public eng::testing::WorldTest {
 protected:
  void SetUp() override {
    WorldTest::SetUp();
    world().AddBuildScene("empty", [](eng::Scene&) {});
    world().AddBuildScene("withKept", [](eng::Scene&) { SceneObject::Create("SceneCopy")->AddComponent<KeptMgr>(); });
    world().AddBuildScene("twoSceneMgrs", [](eng::Scene&) {
      SceneObject::Create("first")->AddComponent<SceneMgr>();
      SceneObject::Create("second")->AddComponent<SceneMgr>();
    });
  }
  // One Tick must be enough to finish the load. The ASSERT leaves only this helper, so the calling
  // test goes on after a failure.
  void LoadAsync(int index) {
    auto load = world().LoadSceneAsync(index);
    Tick();
    ASSERT_TRUE(load->isDone());
  }
};

TEST_F(SingletonTest, FirstAccessMakesOneObjectThatSurvivesLoads) {
  KeptMgr* mgr = KeptMgr::Instance();
  ASSERT_NE(mgr, nullptr);
  // The creation hook re-entered Instance() while the outer access held the lock.
  EXPECT_EQ(mgr->created, 1);
  EXPECT_EQ(KeptMgr::Instance(), mgr);
  EXPECT_EQ(CountNamed(world(), "KeptMgr"), 1);
  EXPECT_EQ(log().Count(LogLevel::Info, "Singleton===临时创建的单例==="), 1);

  // The reference turns false once its target is destroyed, which comparing raw pointers could not
  // show.
  eng::Ref<KeptMgr> ref(mgr);
  LoadAsync(0);
  EXPECT_TRUE(ref);
  EXPECT_EQ(KeptMgr::Instance(), mgr);
}

// The instance exists before the scene does, so the copy in the scene is the duplicate. Its whole
// object goes, not just the component.
TEST_F(SingletonTest, ASceneBringingItsOwnCopyLosesItToTheSurvivor) {
  KeptMgr* survivor = KeptMgr::Instance();
  LoadAsync(1);
  EXPECT_EQ(KeptMgr::Instance(), survivor);
  EXPECT_EQ(world().FindByName("SceneCopy"), nullptr);
  EXPECT_EQ(world().FindAll<KeptMgr>(), std::vector<KeptMgr*>{survivor});
  EXPECT_EQ(log().Count("Singleton===临时创建的单例==="), 1);
}

TEST_F(SingletonTest, AComponentFoundInTheSceneBecomesTheInstanceAndIsKept) {
  world().LoadScene(1);
  KeptMgr* found = world().FindFirst<KeptMgr>();
  ASSERT_NE(found, nullptr);
  EXPECT_EQ(KeptMgr::Instance(), found);
  LoadAsync(0);
  EXPECT_EQ(KeptMgr::Instance(), found);
  // No creation message: the component already in the scene was adopted, so nothing had to be
  // made.
  EXPECT_EQ(log().Count("Singleton===临时创建的单例==="), 0);
}

TEST_F(SingletonTest, TheTemplateUnderSingletonIsCopiedWhenNothingExists) {
  eng::Resources::AddTemplate("Singleton/TemplatedMgr",
                              [](SceneObject& root) { root.AddComponent<TemplatedMgr>()->configured = 42; });
  TemplatedMgr* mgr = TemplatedMgr::Instance();
  ASSERT_NE(mgr, nullptr);
  EXPECT_EQ(mgr->configured, 42);
  // The instance must be a copy; the template's own object is not handed out.
  EXPECT_NE(mgr->object(), eng::Resources::LoadTemplate("Singleton/TemplatedMgr"));
  EXPECT_EQ(log().Count("Singleton===临时创建的单例==="), 0);
  LoadAsync(0);
  EXPECT_EQ(TemplatedMgr::Instance(), mgr);
}

TEST_F(SingletonTest, PerSceneInstanceDiesWithItsSceneAndIsMadeAfresh) {
  SceneMgr* before = SceneMgr::Instance();
  before->distance = 120.0f;
  eng::Ref<SceneMgr> beforeRef(before);
  LoadAsync(0);
  EXPECT_FALSE(beforeRef);
  SceneMgr* after = SceneMgr::Instance();
  // The new pointer is not compared with the old one, as a new object may reuse the freed address.
  // The dead reference above and the distance of 0 show that the instance is new.
  EXPECT_NE(after, nullptr);
  EXPECT_EQ(after->distance, 0.0f);
  EXPECT_EQ(log().Count("Singleton===临时创建的单例==="), 2);
}

TEST_F(SingletonTest, TheSecondPerSceneCopyDestroysItsOwnObject) {
  world().LoadScene(2);
  SceneObject* first = world().FindByName("first");
  ASSERT_NE(first, nullptr);
  // A duplicate is only marked at first; the flush is what removes it.
  world().FlushDestroyed();
  EXPECT_EQ(world().FindByName("second"), nullptr);
  EXPECT_EQ(SceneMgr::Instance(), first->GetComponent<SceneMgr>());
}

TEST_F(SingletonTest, AnOwnCreationHookReplacesTheDuplicateCheck) {
  BuildScene([](eng::Scene&) {
    SceneObject::Create("a")->AddComponent<OwnHookMgr>();
    SceneObject::Create("b")->AddComponent<OwnHookMgr>();
  });
  // A marked copy would vanish here, so finding "b" afterwards shows that it was never marked.
  world().FlushDestroyed();
  EXPECT_NE(world().FindByName("b"), nullptr);
  EXPECT_EQ(OwnHookMgr::Instance(), world().FindByName("a")->GetComponent<OwnHookMgr>());
}

TEST_F(SingletonTest, PlainInstanceIsMadeOnceWithoutASceneObject) {
  PlainMgr* a = PlainMgr::Instance();
  EXPECT_EQ(PlainMgr::Instance(), a);
  EXPECT_EQ(a->value, 7);
  // Neither scene may gain a root object from the access.
  EXPECT_TRUE(world().activeScene().roots().empty());
  EXPECT_TRUE(world().survivorScene().roots().empty());
}

// Both files hold a Tuning; a_tuning.json comes first by name, so level 1 is expected. The search
// is logged once per load: a repeated access adds no line, the access after the unload adds the
// second.
TEST_F(SingletonTest, AssetInstanceIsTheFirstAssetUnderDataAndReloadsAfterAnUnload) {
  std::filesystem::create_directories(dataDir() + "/Data");
  std::ofstream(dataDir() + "/Data/a_tuning.json") << R"({"type": "Tuning", "level": 1})";
  std::ofstream(dataDir() + "/Data/b_tuning.json") << R"({"type": "Tuning", "level": 2})";
  eng::Resources::SetAssetFolder(dataDir());

  Tuning* t = Tuning::Instance();
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(t->level, 1);
  EXPECT_EQ(Tuning::Instance(), t);
  EXPECT_EQ(log().Count(LogLevel::Info, "找到的第一个"), 1);

  // The old pointer is not used after this; the next line asks for the instance again.
  eng::Resources::Unload(t->resourcePath());
  EXPECT_EQ(Tuning::Instance()->level, 1);
  EXPECT_EQ(log().Count(LogLevel::Info, "找到的第一个"), 2);
}

// With no asset found, a blank instance is made and kept. The second access returns the same one
// without another error.
TEST_F(SingletonTest, AssetInstanceWithoutAssetsIsBlankAndLogsAnError) {
  eng::Resources::SetAssetFolder(dataDir());
  MissingTuning* t = MissingTuning::Instance();
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(t->level, 3);
  EXPECT_EQ(MissingTuning::Instance(), t);
  EXPECT_EQ(log().Count(LogLevel::Error, "临时创建的单例"), 1);
}

}  // namespace
