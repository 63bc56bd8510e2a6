// Copying trees: every component copied, references inside the tree redirected, outside kept.
#include "engine/testing/fixture.hpp"

namespace {

using eng::Ref;
using eng::SceneObject;

// Holds one reference of each kind the copy has to handle: to an object, to a component and to
// objects in a list. The plain value shows that ordinary fields come along, and createdCount tells
// whether the Created hook ran.
class Holder : public eng::Behaviour {
 public:
  Ref<SceneObject> target;
  Ref<Holder> peer;
  std::vector<Ref<SceneObject>> list;
  int value = 0;
  int createdCount = 0;
  void Created() override { ++createdCount; }
};

using InstantiateTest = eng::testing::WorldTest;

TEST_F(InstantiateTest, ReferencesInsideTheCopyPointAtTheCopy) {
  SceneObject* outside = SceneObject::Create("outside");
  // The builder fills the root it is given. The list mixes the root itself with an object outside
  // the tree, so one container needs both treatments, and the two holders refer to each other, so
  // neither can be resolved fully before both copies exist.
  eng::Resources::AddTemplate("UI/Thing", [outside](SceneObject& root) {
    SceneObject* child = SceneObject::Create("child", &root);
    auto* h = root.AddComponent<Holder>();
    auto* hc = child->AddComponent<Holder>();
    h->target = child;
    h->peer = hc;
    h->list = {Ref<SceneObject>(&root), Ref<SceneObject>(outside)};
    h->value = 7;
    hc->peer = h;
    child->SetActive(false);
  });
  SceneObject* tpl = eng::Resources::LoadTemplate("UI/Thing");
  ASSERT_NE(tpl, nullptr);
  EXPECT_EQ(tpl->GetComponent<Holder>()->createdCount, 0);  // templates run no hooks

  SceneObject* copy = world().Instantiate(*tpl);
  auto* h = copy->GetComponent<Holder>();
  SceneObject* child = copy->Find("child");
  ASSERT_NE(child, nullptr);
  EXPECT_EQ(h->value, 7);
  EXPECT_EQ(h->target.get(), child);
  EXPECT_EQ(h->peer.get(), child->GetComponent<Holder>());
  EXPECT_EQ(child->GetComponent<Holder>()->peer.get(), h);
  EXPECT_EQ(h->list[0].get(), copy);
  EXPECT_EQ(h->list[1].get(), outside);
  EXPECT_EQ(h->createdCount, 1);
  EXPECT_EQ(child->GetComponent<Holder>()->createdCount, 0);  // copied inactive
  EXPECT_FALSE(child->activeSelf());
  // The template itself is untouched.
  EXPECT_EQ(tpl->GetComponent<Holder>()->target.get(), tpl->Find("child"));

  // Copying a live object works the same way.
  SceneObject* again = world().Instantiate(*copy);
  // The source is now itself a copy, so its references must move on to the new tree and not stay
  // with the first one.
  EXPECT_EQ(again->GetComponent<Holder>()->target.get(), again->Find("child"));
}

TEST_F(InstantiateTest, CopyUnderAParentKeepsLocalPose) {
  SceneObject* parent = SceneObject::Create("parent");
  parent->SetPosition({10, 0, 0});
  SceneObject* src = SceneObject::Create("src");
  src->SetLocalPosition({1, 2, 3});
  SceneObject* copy = world().Instantiate(*src, parent);
  EXPECT_EQ(copy->parent(), parent);
  // The local (1, 2, 3) is kept and the parent's (10, 0, 0) is added. Keeping the world position
  // instead would give (1, 2, 3).
  EXPECT_EQ(copy->position(), glm::vec3(11, 2, 3));
}

TEST(TransformTest, EulerAnglesApplyZThenXThenY) {
  // Pitch turns forward (0, 0, 1) to (0, -1, 0), which a yaw about y leaves alone. In the opposite
  // order yaw would give (1, 0, 0), which pitch about x leaves alone, and f.y would be 0.
  const glm::quat q = eng::EulerToQuat({90, 90, 0});
  // Pitch down first, then yaw: forward ends pointing down.
  const glm::vec3 f = q * glm::vec3(0, 0, 1);
  EXPECT_NEAR(f.y, -1.0f, 1e-5f);
  // The angles come back unchanged because a pitch of 30 is well away from 90, where yaw and roll
  // can no longer be told apart.
  const glm::vec3 e = eng::QuatToEuler(eng::EulerToQuat({30, 45, 60}));
  EXPECT_NEAR(e.x, 30, 1e-3);
  EXPECT_NEAR(e.y, 45, 1e-3);
  EXPECT_NEAR(e.z, 60, 1e-3);
  const glm::vec3 r = eng::EulerToQuat({0, 90, 0}) * glm::vec3(0, 0, 1);
  EXPECT_NEAR(r.x, 1.0f, 1e-5f);  // a positive yaw turns forward towards +x
}

}  // namespace
