// Prompt dialogs: filling, self-closing, buttons, reuse by queue and by title, the fade routine.
#include <string>
#include <vector>

#include "engine/input/input.hpp"
#include "engine/testing/fixture.hpp"
#include "engine/ui/ui.hpp"
#include "game/content/content.hpp"
#include "game/ui/hud_mgr.hpp"

namespace {

using Lines = std::vector<std::string>;

// Every test here shows dialogs through HUDMgr::ShowHUD and judges them by the returned HUDWnd, by
// the order of the lines the message callbacks push into events, and by simulated time.
class HudTest : public eng::testing::WorldTest {
 protected:
  void SetUp() override {
    WorldTest::SetUp();
    // ShowHUD depends on these templates: without them it logs an error and returns null, as
    // HudWithoutTemplatesTest checks.
    RegisterUiTemplates();
  }

  // A message whose four actions write to `events`.
  HUDMessage Recorded(std::string title, std::string content) {
    // The callbacks capture the fixture, so several recorded messages write into one journal, and
    // a test clears it once the showing itself is no longer of interest.
    HUDMessage m(std::move(title), std::move(content));
    m.ShowAction = [this] { events.push_back("show"); };
    m.ConfirmAction = [this] { events.push_back("confirm"); };
    m.CancelAction = [this] { events.push_back("cancel"); };
    m.HideAction = [this] { events.push_back("hide"); };
    return m;
  }

  // A press and release on the middle of the button, through the pointer routing.
  void Click(eng::Button* button) {
    const glm::vec2 at = button->GetComponent<eng::UiRect>()->screenRect().center();
    eng::Input::Get().BeginTouch(0, at);
    // The press gets a frame of its own before the release, so the routing sees two separate
    // states instead of a touch that began and ended between frames.
    Tick();
    eng::Input::Get().EndTouch(0);
    Tick();
  }

  // Reads the dialog's own active flag, which closing clears; the state of its parent plays no
  // part.
  static bool Shown(const HUDWnd* wnd) { return wnd->object()->activeSelf(); }

  Lines events;
};

TEST_F(HudTest, DefaultMessageShowsWithoutButtonsAndClosesItselfAfterOneAndAHalfSeconds) {
  // Built without Recorded so that title, content, button texts and size keep their defaults,
  // which the checks below pin down.
  HUDMessage m;
  m.ShowAction = [this] { events.push_back("show"); };
  m.HideAction = [this] { events.push_back("hide"); };
  HUDWnd* wnd = HUDMgr::ShowHUD(m);
  ASSERT_NE(wnd, nullptr);
  EXPECT_EQ(wnd->titleText->text, "提示");
  EXPECT_EQ(wnd->contentText->text, "提示内容");
  EXPECT_EQ(wnd->confirmText->text, "确认");
  EXPECT_EQ(wnd->cancelText->text, "取消");
  EXPECT_FLOAT_EQ(wnd->object()->localScale().x, 1.0f);
  EXPECT_FALSE(wnd->closeBtn->object()->activeSelf());
  EXPECT_FALSE(wnd->confirmBtn->object()->activeSelf());
  EXPECT_FALSE(wnd->cancleBtn->object()->activeSelf());
  EXPECT_TRUE(Shown(wnd));
  EXPECT_EQ(wnd->object()->parent(), HUDMgr::hudParent().get());
  // The parent of the dialogs lives in the survivor scene, not in the active one.
  EXPECT_EQ(HUDMgr::hudParent()->scene(), &world().survivorScene());
  EXPECT_EQ(events, Lines{"show"});

  // 1.4 s is just short of the 1.5 s limit; the further 0.2 s makes 1.6 s and crosses it.
  // HideAction runs on this self-close too.
  TickFor(1.4f);
  EXPECT_TRUE(Shown(wnd));
  TickFor(0.2f);
  EXPECT_FALSE(Shown(wnd));
  EXPECT_EQ(events, (Lines{"show", "hide"}));
}

TEST_F(HudTest, ScaleIsHalfTheSizeValue) {
  const std::vector<std::pair<Scale, float>> cases = {{Scale::Small, 0.5f}, {Scale::Middle, 1.0f}, {Scale::Big, 1.5f}};
  for (const auto& [size, expected] : cases) {
    // The three messages share the default title and no time passes between them, so the dialog on
    // screen is reused. The scale therefore has to be written at each showing, not just when the
    // dialog is created.
    HUDMessage m;
    m.Scale = size;
    HUDWnd* wnd = HUDMgr::ShowHUD(m);
    EXPECT_FLOAT_EQ(wnd->object()->localScale().y, expected) << static_cast<int>(size);
  }
}

TEST_F(HudTest, DialogThatMayNotCloseStaysWithoutButtonsAndKeepsItsButtonsActions) {
  HUDMessage stuck = Recorded("锁定", "不会关闭");
  stuck.CloseEnable = false;
  HUDWnd* wnd = HUDMgr::ShowHUD(stuck);
  // Twice the normal 1.5 s, so a close that was merely late would still be noticed.
  TickFor(3.0f);
  EXPECT_TRUE(Shown(wnd));

  HUDMessage withButtons = Recorded("按钮", "确认后也不关闭");
  withButtons.BtnShow = true;
  withButtons.CloseEnable = false;
  HUDWnd* buttons = HUDMgr::ShowHUD(withButtons);
  // The first dialog is still on screen under another title, so the second message must get a
  // dialog of its own.
  ASSERT_NE(buttons, wnd);
  // Drops the two show entries, one from each message, leaving the click as the sole source of new
  // lines.
  events.clear();
  Click(buttons->confirmBtn.get());
  EXPECT_EQ(events, Lines{"confirm"});  // no close, so no HideAction
  EXPECT_TRUE(Shown(buttons));
  TickFor(2.0f);  // with buttons there is no self-close
  EXPECT_TRUE(Shown(buttons));
}

TEST_F(HudTest, ConfirmAndCancelCloseTheDialogBeforeTheirActionAndTheCloseButtonNeedsEnabling) {
  struct Case {
    const char* press;
    Lines expected;
  };
  // The expected order is the point: hide comes before the button's own action, so an action that
  // opens another dialog runs when this one is already closed.
  for (const Case& c : {Case{"confirm", {"hide", "confirm"}}, Case{"cancel", {"hide", "cancel"}}}) {
    HUDMessage m = Recorded("询问", c.press);
    m.BtnShow = true;
    HUDWnd* wnd = HUDMgr::ShowHUD(m);
    events.clear();
    Click(std::string(c.press) == "confirm" ? wnd->confirmBtn.get() : wnd->cancleBtn.get());
    EXPECT_EQ(events, c.expected) << c.press;
    EXPECT_FALSE(Shown(wnd)) << c.press;
  }

  HUDMessage m = Recorded("询问", "关闭按钮");
  m.BtnShow = true;
  HUDWnd* wnd = HUDMgr::ShowHUD(m);
  events.clear();
  Click(wnd->closeBtn.get());  // CloseBtnEnable false: the press does nothing
  EXPECT_TRUE(Shown(wnd));
  // The flag takes effect through the second ShowHUD. The title is the same and the dialog is
  // still up, so wnd remains the dialog to click.
  m.CloseBtnEnable = true;
  HUDMgr::ShowHUD(m);
  Click(wnd->closeBtn.get());
  EXPECT_FALSE(Shown(wnd));
  // The first click adds nothing, the second showing adds show and the working click adds hide.
  // The close button runs neither ConfirmAction nor CancelAction.
  EXPECT_EQ(events, (Lines{"show", "hide"}));
}

TEST_F(HudTest, SameTitleReusesTheDialogOnScreenAndDifferentTitlesStackWithTheLatestOnTop) {
  HUDWnd* first = HUDMgr::ShowHUD(HUDMessage("金币", "第一条"));
  HUDWnd* again = HUDMgr::ShowHUD(HUDMessage("金币", "第二条"));
  EXPECT_EQ(again, first);
  EXPECT_EQ(first->contentText->text, "第二条");
  // One child under the parent proves that the second message filled the existing dialog and
  // created no hidden extra.
  EXPECT_EQ(HUDMgr::hudParent()->childCount(), 1u);

  HUDWnd* other = HUDMgr::ShowHUD(HUDMessage("体力", "另一条"));
  ASSERT_NE(other, first);
  EXPECT_TRUE(Shown(first));
  EXPECT_TRUE(Shown(other));
  // The later dialog draws above the earlier one; showing the earlier again brings it back on top.
  auto drawIndex = [](eng::World& w, const eng::Text* text) {
    // The list is rebuilt on each call because the draw order changes between the two comparisons;
    // a higher index is drawn later and so lies on top.
    eng::UiDrawList list;
    list.Build(w);
    for (std::size_t i = 0; i < list.items().size(); ++i)
      if (list.items()[i].graphic == text) return static_cast<int>(i);
    return -1;
  };
  EXPECT_GT(drawIndex(world(), other->contentText.get()), drawIndex(world(), first->contentText.get()));
  HUDMgr::ShowHUD(HUDMessage("金币", "第三条"));
  EXPECT_GT(drawIndex(world(), first->contentText.get()), drawIndex(world(), other->contentText.get()));
}

TEST_F(HudTest, ClosedDialogAtTheHeadOfTheQueueIsReusedForAnotherTitleAndStillFoundByItsOwn) {
  HUDMessage a("A", "first");
  a.BtnShow = true;
  HUDWnd* madeForA = HUDMgr::ShowHUD(a);
  // Closing puts the dialog into promptQueue, from where the next message with an unknown title
  // can take it.
  madeForA->CloseWnd();

  HUDMessage b("B", "second");
  b.BtnShow = true;
  HUDWnd* forB = HUDMgr::ShowHUD(b);
  EXPECT_EQ(forB, madeForA);  // it headed the queue and was closed
  EXPECT_TRUE(HUDMgr::promptQueue().empty());
  // Reuse changes the content but not the map: the dialog stays filed under A, the title it was
  // created for, and B gets no entry.
  EXPECT_EQ(HUDMgr::PromptWndDict().count("B"), 0u);

  // On screen, and out of the queue: the next A finds it through the map and replaces its content.
  HUDWnd* forA = HUDMgr::ShowHUD(HUDMessage("A", "third"));
  EXPECT_EQ(forA, madeForA);
  EXPECT_EQ(forA->titleText->text, "A");
  EXPECT_EQ(forA->contentText->text, "third");
  EXPECT_EQ(HUDMgr::hudParent()->childCount(), 1u);
}

TEST_F(HudTest, ReshowingDoesNotPostponeTheFirstScheduledClose) {
  HUDWnd* wnd = HUDMgr::ShowHUD(HUDMessage("提示", "一"));
  TickFor(1.0f);
  HUDMgr::ShowHUD(HUDMessage("提示", "二"));
  // 1.0 + 0.4 = 1.4 s after the first showing, so the dialog is still up; the next 0.15 s brings
  // it to 1.55 s. Had the second showing restarted the clock, it would stay until 2.5 s.
  TickFor(0.4f);
  EXPECT_TRUE(Shown(wnd));
  TickFor(0.15f);
  EXPECT_FALSE(Shown(wnd));  // 1.5 s after the first showing
}

TEST_F(HudTest, FadeRoutineLowersOpacityEachFrameThenHidesOnce) {
  HUDMessage m = Recorded("淡出", "内容");
  m.BtnShow = true;
  HUDWnd* wnd = HUDMgr::ShowHUD(m);
  events.clear();
  // Starting the routine already runs its first step: alpha is 0.95 before any Tick, and each
  // later frame takes off another 0.05.
  wnd->StartRoutine(wnd->OnHideAnimation());
  EXPECT_TRUE(wnd->isFading);
  EXPECT_FLOAT_EQ(wnd->ThisGroup()->alpha, 0.95f);
  Tick();
  EXPECT_NEAR(wnd->ThisGroup()->alpha, 0.90f, 1e-5f);
  // From 0.90 down to 0.1 takes about 16 steps, so 30 frames are more than enough, and the surplus
  // shows that hide is not raised again.
  Tick(30);
  EXPECT_FALSE(wnd->isFading);
  EXPECT_FALSE(Shown(wnd));
  // The fade stops at a threshold near 0.1 and does not run down to zero, so the hidden dialog
  // keeps a small positive alpha.
  EXPECT_LE(wnd->ThisGroup()->alpha, 0.1f);
  EXPECT_GT(wnd->ThisGroup()->alpha, 0.0f);
  EXPECT_EQ(events, Lines{"hide"});

  // Without a canvas group the dialog just goes.
  HUDWnd* plain = HUDMgr::ShowHUD(HUDMessage("无组", "内容"));
  world().Destroy(plain->GetComponent<eng::CanvasGroup>());
  // The frame lets the destruction take effect before the dialog's stored pointer is cleared and
  // the routine is started.
  Tick();
  plain->thisGroup = nullptr;
  plain->StartRoutine(plain->OnHideAnimation());
  EXPECT_FALSE(Shown(plain));
}

// Uses the plain world fixture, so RegisterUiTemplates is not called and each template can be
// missing in turn.
class HudWithoutTemplatesTest : public eng::testing::WorldTest {};

TEST_F(HudWithoutTemplatesTest, MissingTemplatesAreLoggedAndNothingIsShown) {
  EXPECT_EQ(HUDMgr::ShowHUD(HUDMessage()), nullptr);
  // With the window template present the second call gets one step further and fails on the parent
  // instead, which gives the two different error lines below.
  eng::Resources::AddTemplate("UI/Wnd/HUDWnd", [](eng::SceneObject& root) { root.AddComponent<HUDWnd>(); });
  EXPECT_EQ(HUDMgr::ShowHUD(HUDMessage()), nullptr);
  EXPECT_EQ(log().texts(eng::LogLevel::Error), (Lines{"没有获取到 HUD 预制体", "没有获取到 HUD Parent"}));
}

}  // namespace
