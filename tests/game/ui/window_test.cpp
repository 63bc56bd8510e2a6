// The window manager: registration by window groups, opening and closing by class, with and
// without an animation machine.
#include <string>
#include <vector>

#include "engine/testing/fixture.hpp"
#include "engine/ui/ui.hpp"
#include "game/content/ui_content.hpp"
#include "game/ui/in_game_group.hpp"
#include "game/ui/menu_group.hpp"
#include "game/ui/ui_mgr.hpp"
#include "game/ui/windows.hpp"

namespace {

using eng::SceneObject;

// Shared by all recording windows, since AddComponent creates them without arguments and they
// cannot be handed a list. It outlives a single test, so SetUp clears it.
std::vector<std::string> journal;

// Records its hooks as "<object name>:<hook>".
template <int N>
class RecWnd : public UIWindowEntity {
 public:
  // The number N makes each instantiation a class of its own, which matters because UIMgr keeps
  // one window per class.
  void OnInit() override {
    Note("OnInit");
    UIWindowEntity::OnInit();
  }
  void OnShow() override {
    // The note comes before the base call, as in the other hooks. Hooks that the base sets off in
    // turn therefore appear after the one that caused them, and the journal reads in order of
    // entry.
    Note("OnShow");
    UIWindowEntity::OnShow();
  }
  void OnOpenFinish() override {
    Note("OnOpenFinish");
    UIWindowEntity::OnOpenFinish();
  }
  void OnHide() override {
    Note("OnHide");
    UIWindowEntity::OnHide();
  }
  void OnHideFinish() override {
    Note("OnHideFinish");
    UIWindowEntity::OnHideFinish();
  }
  void OnEnterEmpty() override {
    Note("OnEnterEmpty");
    UIWindowEntity::OnEnterEmpty();
  }

 private:
  // Uses the object's name, not the class, so two windows of one class can still be told apart.
  void Note(const char* hook) { journal.push_back(name() + ":" + hook); }
};

class TestGroup : public UIGroupEntity {};

// A window object below `parent`, with the game's window machine or without one.
template <class W>
W* AddWindow(SceneObject* parent, const std::string& name, bool withMachine, bool active = true) {
  // The window factory supplies an object ready for the machine, while a bare object needs its
  // rect added below.
  SceneObject* o = withMachine ? ui_content::MakeWindowObject(name, parent) : SceneObject::Create(name, parent);
  if (!withMachine) o->AddComponent<eng::UiRect>();
  // Set before the component is added, so an inactive window is not activated on creation and its
  // first OnInit comes from the group's registration.
  o->SetActive(active);
  return o->AddComponent<W>();
}

class WindowTest : public eng::testing::WorldTest {
 protected:
  void SetUp() override {
    WorldTest::SetUp();
    journal.clear();
  }

  // TestGroup with A (machine, shown by the group), B (no machine), C (no machine, starts
  // inactive) and D (machine) below B.
  void BuildTestGroup() {
    BuildScene([this](eng::Scene&) {
      SceneObject* g = SceneObject::Create("TestGroup");
      g->AddComponent<eng::UiRect>();
      g->AddComponent<eng::Canvas>();
      a = AddWindow<RecWnd<1>>(g, "A", true);
      b = AddWindow<RecWnd<2>>(g, "B", false);
      c = AddWindow<RecWnd<3>>(g, "C", false, false);
      // Placed below B and not directly below the group, to cover windows nested in other windows.
      d = AddWindow<RecWnd<4>>(b->object(), "D", true);
      group = g->AddComponent<TestGroup>();
      // Filled after the group component has been added, so the group reads it later, at start-up.
      // The null entry checks that gaps in the list are skipped.
      group->OpenWindowArr = {a, nullptr};
    });
  }

  // The journal so far (only the lines of window `only` when given), emptied.
  static std::vector<std::string> Take(const std::string& only = "") {
    std::vector<std::string> out;
    // rfind with position 0 matches at the start of the line alone; the added colon keeps a name
    // from matching a longer one that begins with it.
    for (const std::string& line : journal)
      if (only.empty() || line.rfind(only + ":", 0) == 0) out.push_back(line);
    // Empties everything, including lines of other windows that the filter left out of the result.
    journal.clear();
    return out;
  }

  // Set by BuildTestGroup and null in tests that build their own scene.
  TestGroup* group = nullptr;
  RecWnd<1>* a = nullptr;
  RecWnd<2>* b = nullptr;
  RecWnd<3>* c = nullptr;
  RecWnd<4>* d = nullptr;
};

using Lines = std::vector<std::string>;

TEST_F(WindowTest, UnregisteredOrBaseClassesAreLoggedAndGiveNothing) {
  BuildTestGroup();
  log().Clear();
  // The base class itself is no registered window, so the lookup goes by exact class and does not
  // fall back to some derived one.
  EXPECT_EQ(UIMgr::OpenWnd<UIWindowEntity>(), nullptr);
  EXPECT_EQ(UIMgr::CloseWnd<PauseWnd>(), nullptr);
  EXPECT_EQ(UIMgr::OpenGroup<UIGroupEntity>(), nullptr);
  EXPECT_EQ(UIMgr::CloseGroup<InGameGroup>(), nullptr);
  EXPECT_EQ(log().texts(eng::LogLevel::Info),
            (Lines{"当前不包含 UIWindowEntity", "当前不包含 PauseWnd", "当前不包含 UIGroupEntity",
                   "当前不包含 InGameGroup"}));
  // Positive control: the same calls return the registered objects when the class is known.
  EXPECT_EQ(UIMgr::OpenWnd<RecWnd<2>>(), b);
  EXPECT_EQ(UIMgr::CloseGroup<TestGroup>(), group);
}

TEST_F(WindowTest, GroupStartUpRegistersEveryWindowHidesThemAndShowsItsOpenWindows) {
  BuildTestGroup();
  // Registration initialises every window, the inactive C and the nested D included; only A, shown
  // by the group, is then created (OnInit again) and activated (OnShow).
  EXPECT_EQ(Take(), (Lines{"A:OnInit", "B:OnInit", "D:OnInit", "C:OnInit", "A:OnInit", "A:OnShow"}));
  ASSERT_EQ(group->windowArr.size(), 4u);
  EXPECT_EQ(group->windowArr[0].get(), a);
  EXPECT_EQ(group->windowArr[1].get(), b);
  EXPECT_EQ(group->windowArr[2].get(), d);
  EXPECT_EQ(group->windowArr[3].get(), c);
  for (UIWindowEntity* w : std::vector<UIWindowEntity*>{a, b, c, d}) {
    EXPECT_EQ(w->CurrentGroup(), group) << w->WindowName();
    // B and D were active when built, so their hidden state shows that the group switched them
    // off.
    EXPECT_EQ(w->Visible(), w == a) << w->WindowName();
    EXPECT_EQ(w->object()->activeSelf(), w == a) << w->WindowName();
  }
  // The machine is picked up from the window's object when there is one; anim stays empty
  // otherwise and the window then skips its transitions.
  EXPECT_TRUE(a->anim);
  EXPECT_FALSE(b->anim);
  EXPECT_TRUE(group->Visible());
  auto* canvas = group->GetComponent<eng::Canvas>();
  EXPECT_TRUE(canvas->useOwnSortingOrder);
  EXPECT_EQ(canvas->sortingOrder, 0);
  // The group moves to the survivor scene, so it and its windows outlast the scene that built
  // them.
  EXPECT_EQ(group->object()->scene(), &world().survivorScene());
  EXPECT_EQ(UIMgr::OpenWnd<RecWnd<4>>(), d);
}

TEST_F(WindowTest, InGameGroupOpensItsTwoWindowsItselfAndDrawsAboveTheMenu) {
  InGameGroup* inGame = nullptr;
  UIWindowEntity *inGameWnd = nullptr, *upgrade = nullptr, *pause = nullptr, *fly = nullptr;
  BuildScene([&](eng::Scene&) {
    SceneObject* g = SceneObject::Create("InGameGroup");
    g->AddComponent<eng::Canvas>();
    inGameWnd = AddWindow<InGameWnd>(g, "InGameWnd", false);
    upgrade = AddWindow<UpgradePlaneWnd>(g, "UpgradePlaneWnd", false);
    pause = AddWindow<PauseWnd>(g, "PauseWnd", false);
    AddWindow<ResultWnd>(g, "ResultWnd", false);
    AddWindow<ControllerWnd>(g, "ControllerWnd", false);
    fly = AddWindow<FlyWnd>(g, "FlyWnd", false);
    inGame = g->AddComponent<InGameGroup>();  // OpenWindowArr left empty
  });
  // 200 against the 0 that TestGroup gets: the higher sorting order puts this group's canvas on
  // top.
  EXPECT_EQ(inGame->GetComponent<eng::Canvas>()->sortingOrder, 200);
  EXPECT_TRUE(inGameWnd->Visible());
  EXPECT_TRUE(upgrade->Visible());
  EXPECT_FALSE(pause->Visible());
  EXPECT_FALSE(fly->Visible());

  // A later showing resets the window set.
  UIMgr::OpenWnd<PauseWnd>();
  UIMgr::OpenWnd<FlyWnd>();
  UIMgr::CloseWnd<UpgradePlaneWnd>();
  // The group was not closed in between: OpenGroup restores the set even when the group is already
  // showing.
  UIMgr::OpenGroup<InGameGroup>();
  EXPECT_TRUE(upgrade->Visible());
  EXPECT_FALSE(pause->object()->activeSelf());
  EXPECT_FALSE(fly->object()->activeSelf());
}

TEST_F(WindowTest, WindowWithoutMachineOpensAndClosesAtOnce) {
  BuildTestGroup();
  // Discards the start-up lines so the journal holds just what the calls below cause.
  Take();
  // Opening the hidden window: the outer OnShow activates the object, whose activation runs OnShow
  // again (after the creation's OnInit).
  EXPECT_EQ(UIMgr::OpenWnd<RecWnd<2>>(), b);
  EXPECT_EQ(Take(), (Lines{"B:OnShow", "B:OnInit", "B:OnShow"}));
  EXPECT_TRUE(b->Visible());
  EXPECT_TRUE(b->object()->activeInHierarchy());
  // The object is already active, so there is no activation to run the hook a second time.
  UIMgr::OpenWnd<RecWnd<2>>();  // already shown: one OnShow
  EXPECT_EQ(Take(), (Lines{"B:OnShow"}));

  EXPECT_EQ(UIMgr::CloseWnd<RecWnd<2>>(), b);
  EXPECT_FALSE(b->Visible());
  EXPECT_FALSE(b->object()->activeSelf());
  // Long enough for a transition to end if one had been started.
  TickFor(1.0f);
  EXPECT_EQ(Take("B"), (Lines{"B:OnHide"}));  // no OnOpenFinish or OnHideFinish ever
  UIMgr::CloseWnd<RecWnd<2>>();            // already hidden: nothing changes
  EXPECT_FALSE(b->object()->activeSelf());
}

TEST_F(WindowTest, WindowWithMachineFinishesItsTransitionsThroughTheHookStates) {
  BuildTestGroup();
  Take();
  eng::AnimMachine* machine = a->anim.get();
  // The group opened A during start-up, so its opening transition is already playing.
  EXPECT_EQ(machine->currentStateName(), "OnShow");
  // The extra 0.1 s carries the machine past the end of the clip and into its empty state, where
  // it is switched off.
  TickFor(ui_content::kWindowAnimSeconds + 0.1f);
  EXPECT_EQ(Take(), (Lines{"A:OnOpenFinish", "A:OnEnterEmpty"}));
  EXPECT_FALSE(machine->enabled());  // off between transitions

  EXPECT_EQ(UIMgr::CloseWnd<RecWnd<1>>(), a);
  EXPECT_TRUE(a->Visible());  // until the machine reaches the OnUIClose state
  EXPECT_TRUE(machine->enabled());
  EXPECT_EQ(machine->currentStateName(), "OnHide");
  // Half a clip in, the window must still be on screen; the next wait brings the total to one and
  // a half clips, safely past the end.
  TickFor(ui_content::kWindowAnimSeconds / 2);
  EXPECT_TRUE(a->object()->activeSelf());
  TickFor(ui_content::kWindowAnimSeconds);
  EXPECT_FALSE(a->Visible());
  EXPECT_FALSE(a->object()->activeSelf());
  EXPECT_EQ(Take(), (Lines{"A:OnHide", "A:OnHideFinish"}));
  // The next showing starts from the full look.
  EXPECT_FLOAT_EQ(a->GetComponent<eng::CanvasGroup>()->alpha, 1.0f);
  EXPECT_FLOAT_EQ(a->object()->localScale().x, 1.0f);

  // Opening it again runs OnShow twice; the second play of "OnShow" replaces the first before the
  // machine advances, so the open finishes once.
  UIMgr::OpenWnd<RecWnd<1>>();
  // No OnInit between the two, unlike B's first opening: A had already been created when the group
  // started.
  EXPECT_EQ(Take(), (Lines{"A:OnShow", "A:OnShow"}));
  EXPECT_EQ(machine->currentStateName(), "OnShow");
  TickFor(ui_content::kWindowAnimSeconds + 0.1f);
  EXPECT_EQ(Take(), (Lines{"A:OnOpenFinish", "A:OnEnterEmpty"}));
  EXPECT_TRUE(a->Visible());
}

TEST_F(WindowTest, ClosingTheGroupHidesEveryWindowAtOnceAndShowingItShowsOnlyItsOpenWindows) {
  BuildTestGroup();
  // B is opened before D because D lies below it and would otherwise be active without showing.
  UIMgr::OpenWnd<RecWnd<2>>();
  UIMgr::OpenWnd<RecWnd<4>>();
  Take();
  UIMgr::CloseGroup<TestGroup>();
  EXPECT_FALSE(group->Visible());
  EXPECT_FALSE(group->object()->activeSelf());
  for (UIWindowEntity* w : std::vector<UIWindowEntity*>{a, b, c, d}) {
    EXPECT_FALSE(w->Visible()) << w->WindowName();
    EXPECT_FALSE(w->object()->activeSelf()) << w->WindowName();
  }
  TickFor(0.5f);
  // Closing a group bypasses the windows' own closing: the flags and objects change directly, so
  // code that relies on OnHide is not run on this path.
  EXPECT_EQ(Take(), Lines{});  // no OnHide, no hide animation

  UIMgr::OpenGroup<TestGroup>();
  EXPECT_TRUE(group->object()->activeSelf());
  EXPECT_TRUE(a->object()->activeInHierarchy());
  EXPECT_FALSE(b->object()->activeSelf());
  EXPECT_FALSE(d->object()->activeSelf());
  // One OnShow for A, where OpenWnd on a hidden window causes two. B and D stay hidden although
  // they were open before the group was closed.
  EXPECT_EQ(Take(), (Lines{"A:OnShow"}));
}

TEST_F(WindowTest, DuplicateGroupRemovesItselfBeforeItsWindowsRunAnyHook) {
  // Registered as a build scene instead of built once, so that the same content can be loaded
  // twice.
  world().AddBuildScene("groups", [this](eng::Scene&) {
    SceneObject* g = SceneObject::Create("TestGroup");
    g->AddComponent<eng::Canvas>();
    AddWindow<RecWnd<1>>(g, "A", false);
    g->AddComponent<TestGroup>()->OpenWindowArr = {g->child(0)->GetComponent<RecWnd<1>>()};
  });
  world().LoadScene(0);
  UIWindowEntity* first = UIMgr::OpenWnd<RecWnd<1>>();
  ASSERT_NE(first, nullptr);
  Take();

  world().LoadScene(0);  // the scene's group again
  // Not even OnInit appears, so the second group steps aside before it registers or initialises
  // its window.
  EXPECT_EQ(Take(), Lines{});
  // The duplicate is counted after a frame, once its removal has been carried out.
  Tick();
  int groups = 0;
  // Both scenes are searched: the first group has moved to the survivor scene, while a leftover
  // duplicate would sit in the active one.
  for (eng::Scene* s : {&world().activeScene(), &world().survivorScene()})
    for (const auto& r : s->roots()) groups += r->name() == "TestGroup";
  EXPECT_EQ(groups, 1);
  // The registry still points to the first window, so the duplicate's removal did not take the
  // entry with it.
  EXPECT_EQ(UIMgr::OpenWnd<RecWnd<1>>(), first);
}

TEST_F(WindowTest, DuplicateWindowClassIsNotRegisteredButStaysWithItsGroup) {
  RecWnd<5>*first = nullptr, *second = nullptr;
  BuildScene([&](eng::Scene&) {
    SceneObject* g = SceneObject::Create("TestGroup");
    g->AddComponent<eng::Canvas>();
    first = AddWindow<RecWnd<5>>(g, "First", false);
    second = AddWindow<RecWnd<5>>(g, "Second", false);
    // The group is told to show the window that lost the class entry, which proves that
    // OpenWindowArr works on the objects and not through the registry.
    g->AddComponent<TestGroup>()->OpenWindowArr = {second};
  });
  // First's OnInit comes from registration. Second is skipped there and gets its one OnInit when
  // it is activated.
  EXPECT_EQ(Take(), (Lines{"First:OnInit", "Second:OnInit", "Second:OnShow"}));  // Second's only from creation
  EXPECT_EQ(UIMgr::CloseWnd<RecWnd<5>>(), first);
  EXPECT_NE(second->CurrentGroup(), nullptr);
  // No lookup by class could reach Second, so it is hidden through the group's own list of
  // windows.
  UIMgr::CloseGroup<TestGroup>();
  EXPECT_FALSE(second->object()->activeSelf());
}

TEST_F(WindowTest, UnregisteringRemovesTheClassEntryWhicheverWindowHoldsIt) {
  BuildTestGroup();
  SceneObject* loose = SceneObject::Create("Loose");
  auto* other = loose->AddComponent<RecWnd<2>>();  // never registered: B holds the class
  // Removal goes by class and does not compare objects: passing this stranger takes out the entry
  // that belongs to B.
  UIMgr::UnRegisterWindow(other);
  log().Clear();
  EXPECT_EQ(UIMgr::OpenWnd<RecWnd<2>>(), nullptr);
  // The logged name includes the template argument, so the instantiations stay distinguishable in
  // the log.
  EXPECT_EQ(log().Count(eng::LogLevel::Info, "当前不包含 RecWnd<2>"), 1);

  // Destroying the group takes its windows out of the registry.
  world().Destroy(group->object());
  // Destruction is completed by the frame; after it neither the group nor its windows may be found
  // by class.
  Tick();
  EXPECT_EQ(UIMgr::OpenWnd<RecWnd<1>>(), nullptr);
  EXPECT_EQ(UIMgr::OpenGroup<TestGroup>(), nullptr);
}

TEST_F(WindowTest, HookStatesWithoutWindowDoNothingAndAnimResetKeepsAnExistingMachine) {
  SceneObject* bare = SceneObject::Create("Bare");
  bare->AddComponent<eng::CanvasGroup>();
  // The game's window machine on an object without any window component, so its hook states find
  // nobody to notify.
  auto* machine = bare->AddComponent<eng::AnimMachine>(ui_content::WindowAnimAsset());
  machine->Play("OnShow");
  TickFor(ui_content::kWindowAnimSeconds + 0.1f);
  // The machine itself still runs through to its resting state; the missing window does not hold
  // it up.
  EXPECT_EQ(machine->currentStateName(), "Empty");
  EXPECT_TRUE(machine->enabled());  // no window switched it off

  BuildScene([](eng::Scene&) {
    SceneObject* g = SceneObject::Create("MenuGroup");
    g->AddComponent<eng::Canvas>();
    AddWindow<PauseWnd>(g, "PauseWnd", true);
    AddWindow<FlyWnd>(g, "FlyWnd", false);
    g->AddComponent<MenuGroup>();
  });
  // The argument true includes inactive objects. It is needed because the group hides both windows
  // at start-up and opens neither.
  auto* pause = world().FindAll<PauseWnd>(true).front();
  eng::AnimMachine* own = pause->anim.get();
  log().Clear();
  pause->HM_Reset();
  EXPECT_EQ(log().texts(eng::LogLevel::Info), Lines{"PauseWnd_Anim_已经初始化"});
  // The same pointer as before: a reset on a window that has its machine just logs and does not
  // replace it.
  EXPECT_EQ(pause->anim.get(), own);

  auto* fly = world().FindAll<FlyWnd>(true).front();
  // Precondition for the next step: FlyWnd was built without a machine, so AnimReset has to supply
  // one.
  ASSERT_FALSE(fly->anim);
  fly->AnimReset();
  ASSERT_TRUE(fly->anim);
  // The new machine sits on the window's own object, and anim refers to that same component.
  EXPECT_EQ(fly->anim.get(), fly->GetComponent<eng::AnimMachine>());
}

}  // namespace
