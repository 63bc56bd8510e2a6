// Hit order over canvases, routing of down/drag/up/click, buttons, toggles and the world raycaster.
#include "engine/ui/ui.hpp"

#include <string>
#include <vector>

#include "engine/input/input.hpp"
#include "engine/testing/fixture.hpp"
#include "ui_test_util.hpp"

namespace {

using eng::SceneObject;
using uitest::Box;
using uitest::MakeCanvas;

class UiEventTest : public eng::testing::WorldTest {
 protected:
  void SetUp() override {
    WorldTest::SetUp();
    world().SetScreenSize(1000, 1000);
  }
  eng::Input& in() { return eng::Input::Of(world()); }
  eng::UiEventSystem& ui() { return eng::UiEventSystem::Of(world()); }
  std::string Top(glm::vec2 p) {
    SceneObject* o = ui().RaycastUi(p);
    return o ? o->name() : "";
  }
  // A whole press: down at `from`, one move per point of `path`, lifted at the last point.
  void Press(glm::vec2 from, std::vector<glm::vec2> path = {}) {
    in().BeginTouch(0, from);
    Tick();
    for (glm::vec2 p : path) {
      in().MoveTouch(0, p);
      Tick();
    }
    in().EndTouch(0);
    Tick();
  }
  std::vector<std::string> seen;
};

TEST_F(UiEventTest, TheTopmostHitFollowsSortingOrderThenDrawOrderAndSkipsWhatCannotBeHit) {
  // Canvas "high" comes first in the hierarchy but sorts above "low".
  SceneObject* high = MakeCanvas("high", 5);
  SceneObject* popup = Box("popup", high, {400, 400}, {200, 200});
  SceneObject* low = MakeCanvas("low", 0);
  SceneObject* back = Box("back", low, {0, 0}, {1000, 1000});
  SceneObject* front = Box("front", low, {0, 0}, {500, 500});  // later sibling: above "back"
  SceneObject* badge = Box("badge", back, {100, 100}, {50, 50});  // child of back, below "front"
  SceneObject* corner = Box("corner", back, {900, 900}, {50, 50});

  EXPECT_EQ(Top({450, 450}), "popup");
  EXPECT_EQ(Top({120, 120}), "front");
  EXPECT_EQ(Top({920, 920}), "corner");
  EXPECT_EQ(Top({700, 800}), "back");
  EXPECT_EQ(Top({-5, 10}), "");

  front->GetComponent<eng::Image>()->raycastTarget = false;
  EXPECT_EQ(Top({120, 120}), "badge");
  front->GetComponent<eng::Image>()->raycastTarget = true;
  front->GetComponent<eng::Image>()->SetEnabled(false);
  EXPECT_EQ(Top({120, 120}), "badge");
  badge->SetActive(false);
  EXPECT_EQ(Top({120, 120}), "back");
  front->GetComponent<eng::Image>()->SetEnabled(true);

  popup->SetActive(false);
  EXPECT_EQ(Top({450, 450}), "front");
  popup->SetActive(true);
  high->AddComponent<eng::CanvasGroup>()->blocksRaycasts = false;
  EXPECT_EQ(Top({450, 450}), "front");

  // A nested canvas with its own order rises above "high"; without it, it draws with its holder.
  SceneObject* nested = MakeCanvas("nested", 9, low);
  Box("tip", nested, {410, 410}, {20, 20});
  EXPECT_EQ(Top({415, 415}), "tip");
  high->GetComponent<eng::CanvasGroup>()->blocksRaycasts = true;
  EXPECT_EQ(Top({415, 415}), "popup");
  nested->GetComponent<eng::Canvas>()->useOwnSortingOrder = true;
  EXPECT_EQ(Top({415, 415}), "tip");
  corner->SetActive(false);
  EXPECT_EQ(Top({920, 920}), "back");

  // What the renderer reads: back to front, opacity multiplied through the canvas groups.
  high->GetComponent<eng::CanvasGroup>()->alpha = 0.5f;
  popup->AddComponent<eng::CanvasGroup>()->alpha = 0.5f;
  popup->GetComponent<eng::Image>()->color = {1, 0, 0, 0.8f};
  std::vector<std::string> order;
  float popupAlpha = -1.0f;
  for (const eng::UiDrawItem& item : ui().BuildDrawList().items()) {
    order.push_back(item.graphic->name());
    if (item.graphic->name() == "popup") popupAlpha = item.color.a;
  }
  EXPECT_EQ(order, (std::vector<std::string>{"back", "front", "popup", "tip"}));
  EXPECT_FLOAT_EQ(popupAlpha, 0.2f);
  EXPECT_FLOAT_EQ(popup->GetComponent<eng::Image>()->opacity(), 0.2f);
}

TEST_F(UiEventTest, DragAndUpGoToTheDownReceiverWhereverThePointerGoesAndClickNeedsTheUpOnIt) {
  SceneObject* canvas = MakeCanvas("canvas", 0);
  SceneObject* stick = Box("stick", canvas, {0, 0}, {200, 200}, false);
  stick->AddComponent<uitest::PointerRecorder>(&seen);
  Box("knob", stick, {50, 50}, {100, 100});  // the only graphic: hits bubble up to "stick"
  SceneObject* other = Box("other", canvas, {500, 0}, {200, 200});
  other->AddComponent<uitest::PointerRecorder>(&seen);

  Press({100, 100}, {{110, 90}, {600, 100}});
  EXPECT_EQ(seen, (std::vector<std::string>{"stick:down@100,100", "stick:drag@110,90 d10,-10",
                                            "stick:drag@600,100 d490,10", "stick:up@600,100"}));
  seen.clear();

  // Leaving and coming back still clicks; a drag in the last frame comes before the up.
  in().BeginTouch(0, {60, 60});
  Tick();
  in().MoveTouch(0, {600, 60});
  Tick();
  in().MoveTouch(0, {70, 60});
  in().EndTouch(0);
  Tick();
  EXPECT_EQ(seen, (std::vector<std::string>{"stick:down@60,60", "stick:drag@600,60 d540,0",
                                            "stick:drag@70,60 d-530,0", "stick:up@70,60", "stick:click@70,60"}));
  seen.clear();

  // A canceled touch gets its up, never a click; a press on nothing reaches nobody.
  in().BeginTouch(0, {100, 100});
  Tick();
  in().CancelTouch(0);
  Tick();
  Press({900, 900}, {{100, 100}});
  EXPECT_EQ(seen, (std::vector<std::string>{"stick:down@100,100", "stick:up@100,100"}));
}

TEST_F(UiEventTest, AButtonClicksOnlyForAPressAndReleaseOnItselfWhileInteractable) {
  struct Counter {
    int a = 0, b = 0;
    void A() { ++a; }
    void B() { ++b; }
  } x, y;
  SceneObject* canvas = MakeCanvas("canvas", 0);
  SceneObject* okObject = Box("ok", canvas, {0, 0}, {100, 100});
  auto* ok = okObject->AddComponent<eng::Button>();
  Box("label", okObject, {10, 10}, {80, 30})->AddComponent<eng::Text>()->text = "确定";
  auto* cancel = Box("cancel", canvas, {200, 0}, {100, 100})->AddComponent<eng::Button>();
  ok->onClick.Subscribe(&x, &Counter::A);
  ok->onClick.Subscribe(&y, &Counter::A);
  ok->onClick.Subscribe(&x, &Counter::A);
  ok->onClick.Unsubscribe(&x, &Counter::A);  // the most recent of x's two
  cancel->onClick.Subscribe(&x, &Counter::B);

  Press({20, 20});  // on the label: bubbles to the button
  EXPECT_EQ(x.a, 1);
  EXPECT_EQ(y.a, 1);
  Press({50, 50}, {{250, 50}});  // released on the other button
  Press({250, 50}, {{500, 500}});  // released on nothing
  EXPECT_EQ(x.a, 1);
  EXPECT_EQ(x.b, 0);

  in().BeginTouch(0, {50, 50});
  Tick();
  EXPECT_TRUE(ok->isPressed());
  in().EndTouch(0);
  Tick();
  EXPECT_FALSE(ok->isPressed());
  EXPECT_EQ(x.a, 2);

  ok->interactable = false;
  Press({50, 50});
  ok->interactable = true;
  canvas->AddComponent<eng::CanvasGroup>()->interactable = false;
  Press({50, 50});
  EXPECT_EQ(x.a, 2);
}

TEST_F(UiEventTest, AToggleFlipsOnClickAndTellsItsListeners) {
  SceneObject* canvas = MakeCanvas("canvas", 0);
  SceneObject* box = Box("toggle", canvas, {0, 0}, {100, 100});
  auto* check = Box("check", box, {10, 10}, {20, 20})->GetComponent<eng::Image>();
  auto* toggle = box->AddComponent<eng::Toggle>();
  toggle->checkmark = check;
  std::vector<bool> values;
  toggle->onValueChanged.Subscribe([&](bool v) { values.push_back(v); });
  toggle->SetIsOnWithoutNotify(false);
  EXPECT_FALSE(check->enabled());
  Press({50, 50});
  Press({50, 50});
  toggle->SetIsOn(false);  // no change: no notice
  EXPECT_EQ(values, (std::vector<bool>{true, false}));
  EXPECT_FALSE(check->enabled());
}

TEST_F(UiEventTest, APressOnNoUiElementGoesToTheWorldRaycastersObject) {
  SceneObject* canvas = MakeCanvas("canvas", 0);
  Box("hud", canvas, {0, 900}, {1000, 100});
  SceneObject* plane = SceneObject::Create("plane");
  plane->AddComponent<uitest::PointerRecorder>(&seen);
  SceneObject* wing = SceneObject::Create("wing", plane);
  std::vector<glm::vec2> asked;
  ui().SetWorldRaycaster([&](glm::vec2 p) -> SceneObject* {
    asked.push_back(p);
    return p.y < 500 ? wing : nullptr;  // the collider is on a child; handlers are on its parent
  });

  Press({300, 200}, {{300, 700}});
  EXPECT_EQ(seen, (std::vector<std::string>{"plane:down@300,200", "plane:drag@300,700 d0,500", "plane:up@300,700"}));
  seen.clear();
  asked.clear();
  Press({300, 950});  // the HUD takes it: the world is not asked
  EXPECT_TRUE(asked.empty());
  EXPECT_TRUE(seen.empty());
}

TEST_F(UiEventTest, CopiesOfControlsKeepSettingsButNotListeners) {
  SceneObject* canvas = MakeCanvas("canvas", 0);
  SceneObject* box = Box("toggle", canvas, {0, 0}, {100, 100});
  auto* toggle = box->AddComponent<eng::Toggle>();
  toggle->checkmark = Box("check", box, {0, 0}, {10, 10})->GetComponent<eng::Image>();
  toggle->SetIsOnWithoutNotify(true);
  int calls = 0;
  toggle->onValueChanged.Subscribe([&](bool) { ++calls; });

  SceneObject* copy = world().Instantiate(*box, canvas);
  auto* t2 = copy->GetComponent<eng::Toggle>();
  EXPECT_TRUE(t2->isOn());
  EXPECT_EQ(t2->checkmark.get(), copy->Find("check")->GetComponent<eng::Image>());
  EXPECT_TRUE(t2->onValueChanged.empty());
  t2->SetIsOn(false);
  EXPECT_EQ(calls, 0);
}

// A clip rectangle cuts what lies below it, for the pointer and the drawing alike: the part of a
// child outside the clip is not hit (what is under it is), a child wholly outside is not listed,
// and nested clips hold their intersection.
TEST_F(UiEventTest, AClipCutsItsChildrenForTheDrawListAndThePointer) {
  BuildScene([](eng::Scene&) {
    SceneObject* c = MakeCanvas("C", 0);
    Box("Under", c, {0, 0}, {1000, 1000});
    SceneObject* clip = Box("Clip", c, {100, 100}, {200, 200});
    clip->AddComponent<eng::RectClip>();
    clip->GetComponent<eng::Image>()->raycastTarget = false;
    Box("Bar", clip, {150, 50}, {100, 100});    // 250..350 x 150..250: half out of the clip
    Box("Away", clip, {400, 0}, {50, 50});      // wholly outside
    SceneObject* inner = Box("Inner", clip, {-50, 150}, {100, 100}, false);  // 50..150 x 250..350
    inner->AddComponent<eng::RectClip>();
    Box("Deep", inner, {0, 0}, {100, 100});
  });
  EXPECT_EQ(Top({275, 200}), "Bar");
  EXPECT_EQ(Top({325, 200}), "Under");  // the bar goes on there, cut away
  EXPECT_EQ(Top({120, 280}), "Deep");   // inside both clips
  EXPECT_EQ(Top({75, 280}), "Under");   // inside the inner clip only

  const eng::UiDrawList& list = ui().BuildDrawList();
  std::vector<std::string> names;
  for (const eng::UiDrawItem& item : list.items()) {
    names.push_back(item.graphic->object()->name());
    if (names.back() == "Bar") {
      EXPECT_TRUE(item.clipped);
      EXPECT_EQ(item.clip.min, glm::vec2(100, 100));
      EXPECT_EQ(item.clip.max, glm::vec2(300, 300));
    }
    if (names.back() == "Deep") {
      EXPECT_EQ(item.clip.min, glm::vec2(100, 250));
      EXPECT_EQ(item.clip.max, glm::vec2(150, 300));
    }
    if (names.back() == "Under") {
      EXPECT_FALSE(item.clipped);
    }
  }
  EXPECT_EQ(names, (std::vector<std::string>{"Under", "Clip", "Bar", "Deep"}));
}

// A second rectangle on one object is never looked up, so whatever it was to size keeps the first
// one's size: the engine says so, naming the object.
TEST_F(UiEventTest, ASecondRectangleOnAnObjectIsAnErrorNamingIt) {
  BuildScene([](eng::Scene&) {
    SceneObject* c = MakeCanvas("C", 0);
    SceneObject* panel = Box("Panel", c, {0, 0}, {0, 0});
    panel->AddComponent<eng::UiRect>();
    Box("Fine", c, {0, 0}, {10, 10});
  });
  EXPECT_EQ(log().Count(eng::LogLevel::Error, "UI: \"C/Panel\" has a second rectangle; only the first one lays it out"), 1);
  EXPECT_EQ(log().texts(eng::LogLevel::Error).size(), 1u);  // the objects with one rectangle are fine
}

}  // namespace
