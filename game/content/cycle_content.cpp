// The game cycle's screens: what the player sees between flights and how each button is wired.
//
// Layout units are those of the group canvases (1080 x 1920 reference, y up, anchors 0..1).
#include "game/content/cycle_content.hpp"
#include "game/content/ui_content.hpp"
#include "game/content/theme.hpp"

#include <string>
#include <utility>
#include <vector>

#include <glm/glm.hpp>

#include "engine/core/resources.hpp"
#include "engine/physics/physics.hpp"
#include "engine/render/render.hpp"
#include "engine/ui/layout_check.hpp"
#include "engine/ui/ui.hpp"
#include "game/economy/currency_add_btn.hpp"
#include "game/economy/currency_mgr.hpp"
#include "game/economy/data_so.hpp"
#include "game/economy/in_come_text.hpp"
#include "game/economy/upgrade_btn.hpp"
#include "game/gameplay/distance_text.hpp"
#include "game/gameplay/finish_pos.hpp"
#include "game/gameplay/finish_text.hpp"
#include "game/screens/pause_btn.hpp"
#include "game/screens/shine_image.hpp"
#include "game/screens/treasure_wnd.hpp"
#include "game/ui/type_name.hpp"
#include "game/ui/windows.hpp"
#if __has_include("game/economy/currency_text.hpp")
#include "game/economy/currency_text.hpp"
// Set only when the currency label's header exists. Without it the amounts below are plain labels
// that keep the value read when they were built.
#define GLIDER_HAS_CURRENCY_TEXT 1
#endif

namespace cycle_content {

namespace {

using eng::SceneObject;

using theme::Colour;
using theme::FontSize;
using ui_content::Label;
using ui_content::Place;

// Makes the object's rectangle fill its parent (the rectangle it has, or a new one).
void Fill(SceneObject& o) {
  // Reusing the rectangle lets a Panel made with any size be stretched afterwards.
  // anchoredPosition is left alone, so a rectangle placed off zero would fill its parent but stay
  // shifted; the panels passed in here are all placed at zero.
  auto* rect = o.GetComponent<eng::UiRect>();
  if (!rect) rect = o.AddComponent<eng::UiRect>();
  rect->anchorMin = {0.0f, 0.0f};
  rect->anchorMax = {1.0f, 1.0f};
  rect->sizeDelta = {0.0f, 0.0f};
}


// Returns the image, not the object; callers reach the object through it to add children or
// behaviours. raycastTarget keeps its default here, so purely decorative panels have to switch it
// off themselves.
eng::Image* Panel(SceneObject& parent, const char* name, glm::vec2 anchor, glm::vec2 position, glm::vec2 size,
                  glm::vec4 color) {
  SceneObject* o = SceneObject::Create(name, &parent);
  Place(*o, anchor, position, size);
  auto* image = o->AddComponent<eng::Image>();
  image->color = color;
  return image;
}

// A button of a theme style; `fontSize` names a size that replaces the style's ("" keeps it).
eng::Button* MakeButton(SceneObject& parent, const char* name, glm::vec2 anchor, glm::vec2 position, glm::vec2 size,
                        std::string text, std::string_view fontSize = "", std::string_view style = "primary") {
  // The style supplies background, text colour and default font size. With "large" and "positive",
  // for example, the colours come from "positive" and only the size is replaced.
  const theme::ButtonStyle& look = theme::Button(style);
  // The image and the button share one object, and the caption is a child called "Text" with the
  // button's full size. An empty text still creates that child.
  eng::Image* image = Panel(parent, name, anchor, position, size, Colour(look.background));
  auto* button = image->object()->AddComponent<eng::Button>();
  Label(*image->object(), "Text", glm::vec2(0.5f), glm::vec2(0.0f), size, std::move(text),
        FontSize(fontSize.empty() ? std::string_view(look.fontSize) : fontSize))
      ->color = Colour(look.text);
  return button;
}

// Finds a window by the rule that its object is named after its class. The result is null when the
// child is missing and also when the child exists without the behaviour, so the window behaviours
// must be attached before content is added.
template <class W>
W* WindowOf(SceneObject& group) {
  SceneObject* o = group.Find(ClassNameOf<W>());
  return o ? o->GetComponent<W>() : nullptr;
}

// A currency's amount with its "+" top-up button.
void CurrencySlot(SceneObject& parent, const char* name, CurrencyType type, glm::vec2 anchor, glm::vec2 position,
                  const char* caption, const char* color) {
  // Opaque, so the scenery never runs through the amounts.
  eng::Image* back = Panel(parent, name, anchor, position, glm::vec2(320.0f, 90.0f), Colour("slot"));
  SceneObject& slot = *back->object();
  Label(slot, "Caption", glm::vec2(0.0f, 0.5f), glm::vec2(55.0f, 0.0f), glm::vec2(100.0f, 80.0f), caption, FontSize("caption"))->color = Colour(color);
  // The label starts with the stored amount, so it is right from the first frame even before
  // anything updates it.
  eng::Text* amount = Label(slot, "Amount", glm::vec2(0.5f), glm::vec2(0.0f, 0.0f), glm::vec2(160.0f, 80.0f),
                            std::to_string(CurrencyMgr::GetCurrency(type)), FontSize("amount"));
#ifdef GLIDER_HAS_CURRENCY_TEXT
  // The behaviour sits on the label's own object and is told which label to write and which
  // currency to show.
  auto* shown = amount->object()->AddComponent<CurrencyText>();
  shown->text = amount;
  shown->type = type;
  shown->updateType = TextUpdateType::Instant;
#else
  (void)amount;
#endif
  // The button carries the slot's currency type, so one behaviour class serves all three slots.
  eng::Button* add = MakeButton(slot, "AddBtn", glm::vec2(1.0f, 0.5f), glm::vec2(-40.0f, 0.0f), glm::vec2(70.0f, 70.0f),
                                "+", "large", "positive");
  add->object()->AddComponent<CurrencyAddBtn>()->type = type;
}

// Chooses the cost table for a track. There is no default case, so a compiler that warns about
// switches can point out a newly added type; a value outside the enum falls through to null.
const Data_SO* CostTable(UpgradeType type) {
  switch (type) {
    case UpgradeType::Slingshot: return eng::Resources::Load<Data_SO>(Data_SO::kSlingShotPath);
    case UpgradeType::Engine: return eng::Resources::Load<Data_SO>(Data_SO::kEnginePath);
    case UpgradeType::Income: return eng::Resources::Load<Data_SO>(Data_SO::kIncomePath);
  }
  return nullptr;
}

// One track's button: name, level, price (paying look) or "免费升级" (video look), five pips.
void AddUpgradeButton(SceneObject& window, UpgradeType type, const char* title, float x) {
  const glm::vec2 size(320.0f, 330.0f);
  // The caption is left empty because the title, level and price get labels of their own below.
  // The object's name comes from UpgradeButtonName, which lets other code find the button by the
  // same function.
  eng::Button* button = MakeButton(window, UpgradeButtonName(type), glm::vec2(0.5f, 0.0f), glm::vec2(x, 620.0f), size,
                                   "", "", "upgrade");
  SceneObject& o = *button->object();
  auto* upgrade = o.AddComponent<UpgradeBtn>();
  // The behaviour is added first and its references are filled in as the widgets are built, so
  // each widget it works with has to be stored in its field here. One left out would stay at the
  // field's default.
  upgrade->upgradeType = type;
  upgrade->btn = button;
  upgrade->upgradeData = CostTable(type);

  // The labels and pips hang from the button's top edge, so their y offsets are negative: title at
  // -45, level at -110, pips at -165. The price and the free offer are measured up from the bottom
  // edge instead.
  Label(o, "Title", glm::vec2(0.5f, 1.0f), glm::vec2(0.0f, -45.0f), glm::vec2(300.0f, 60.0f), title, FontSize("large"));
  Label(o, "LevelCaption", glm::vec2(0.5f, 1.0f), glm::vec2(-40.0f, -110.0f), glm::vec2(120.0f, 50.0f), "等级", FontSize("caption"));
  upgrade->levelText =
      Label(o, "LevelText", glm::vec2(0.5f, 1.0f), glm::vec2(50.0f, -110.0f), glm::vec2(100.0f, 50.0f), "1", FontSize("amount"));

  // The pips: lit up to the level within its band of five.
  upgrade->levelSprite = {"UI/Upgrade/PipOn", Colour("gold")};
  // Each state pairs a sprite path with a colour. The pips below are created in the unlit colour.
  upgrade->nomalSprite = {"UI/Upgrade/PipOff", Colour("pipOff")};
  // The x offsets run -100, -50, 0, 50, 100, which centres the row; pips 36 wide leave gaps of 14.
  // They are pushed left to right, so index 0 is the leftmost pip and the order of levelImages
  // must stay that way.
  for (int i = 0; i < 5; ++i) {
    eng::Image* pip = Panel(o, ("Pip" + std::to_string(i)).c_str(), glm::vec2(0.5f, 1.0f),
                            glm::vec2(-100.0f + 50.0f * static_cast<float>(i), -165.0f), glm::vec2(36.0f, 24.0f),
                            upgrade->nomalSprite.color);
    // A press on a pip has to reach the upgrade button behind it.
    pip->raycastTarget = false;
    upgrade->levelImages.push_back(pip);
  }

  // Paying look: the price. Free look: the video offer, drawn over it when the price is too high.
  SceneObject* pay = SceneObject::Create("UpgradeGroup", &o);
  // Same anchor, offset and size as the free look further down: the two occupy one spot and are
  // told apart by the alpha of their canvas groups.
  Place(*pay, glm::vec2(0.5f, 0.0f), glm::vec2(0.0f, 70.0f), glm::vec2(300.0f, 100.0f));
  upgrade->upgradeBtnGroup = pay->AddComponent<eng::CanvasGroup>();
  Label(*pay, "Coin", glm::vec2(0.0f, 0.5f), glm::vec2(60.0f, 0.0f), glm::vec2(90.0f, 80.0f), "金币", FontSize("note"))->color =
      Colour("gold");
  upgrade->costText = Label(*pay, "CostText", glm::vec2(0.5f), glm::vec2(35.0f, 0.0f), glm::vec2(200.0f, 80.0f), "", FontSize("large"));

  // This group covers the whole button but has no image or text of its own here; it exists for its
  // canvas group.
  SceneObject* ad = SceneObject::Create("AdUpgradeGroup", &o);
  Fill(*ad);
  upgrade->adUpgradeBtnGroup = ad->AddComponent<eng::CanvasGroup>();
  // Both advert groups start at alpha 0 while the paying group's alpha is left as it is, so a new
  // button does not show the video offer until the upgrade behaviour raises it.
  upgrade->adUpgradeBtnGroup->alpha = 0.0f;

  SceneObject* freeLook = SceneObject::Create("AdUpgradeFreeGroup", &o);
  Place(*freeLook, glm::vec2(0.5f, 0.0f), glm::vec2(0.0f, 70.0f), glm::vec2(300.0f, 100.0f));
  upgrade->adUpgradeFreeBtnCanvasGroup = freeLook->AddComponent<eng::CanvasGroup>();
  upgrade->adUpgradeFreeBtnCanvasGroup->alpha = 0.0f;
  eng::Image* freeBack = Panel(*freeLook, "Back", glm::vec2(0.5f), glm::vec2(0.0f), glm::vec2(290.0f, 90.0f), Colour("positive"));
  // The backing lies over the lower part of the button and would otherwise take presses meant for
  // it.
  freeBack->raycastTarget = false;
  Label(*freeLook, "Text", glm::vec2(0.5f), glm::vec2(0.0f), glm::vec2(290.0f, 90.0f), "▶ 免费升级", FontSize("amount"));
}

// Columns 350 apart with buttons 320 wide leave gaps of 30. The row is 1020 units wide in all,
// which fits the 1080 reference width; a wider button or a fourth column would not fit without a
// new spacing.
void AddUpgradeContent(UpgradePlaneWnd& window) {
  SceneObject& w = *window.object();
  AddUpgradeButton(w, UpgradeType::Slingshot, "弹弓", -350.0f);
  AddUpgradeButton(w, UpgradeType::Engine, "引擎", 0.0f);
  AddUpgradeButton(w, UpgradeType::Income, "收入", 350.0f);
  // Below the start-fly button: above the buttons it would sit on the plane.
  eng::Text* income = Label(w, "InComeText", glm::vec2(0.5f, 0.0f), glm::vec2(0.0f, 95.0f), glm::vec2(600.0f, 130.0f),
                            "收入倍数\n1.1×", FontSize("large"));
  // The behaviour is given the label on its own object. The multiplier in the text above is only
  // what shows until that label is rewritten.
  income->object()->AddComponent<InComeText>()->incomeText = income;
}

// The slots use the same spacing as the upgrade buttons, 350 apart and 320 wide, so the two rows
// line up in columns. All three hang from the top edge.
void AddCurrencyContent(CurrencyWnd& window) {
  SceneObject& w = *window.object();
  CurrencySlot(w, "CoinSlot", CurrencyType::Coin, glm::vec2(0.5f, 1.0f), glm::vec2(-350.0f, -70.0f), "金币",
               "gold");
  CurrencySlot(w, "PowerSlot", CurrencyType::Power, glm::vec2(0.5f, 1.0f), glm::vec2(0.0f, -70.0f), "体力",
               "power");
  CurrencySlot(w, "DiamondSlot", CurrencyType::Diamond, glm::vec2(0.5f, 1.0f), glm::vec2(350.0f, -70.0f), "钻石",
               "diamond");
}

void AddInGameContent(InGameWnd& window) {
  SceneObject& w = *window.object();
  // The name is a shared constant because the scripted player and the tests look the button up by
  // it.
  eng::Button* pause = MakeButton(w, kPauseButtonName, glm::vec2(1.0f, 1.0f), glm::vec2(-90.0f, -200.0f),
                                  glm::vec2(140.0f, 100.0f), "暂停");
  pause->object()->AddComponent<PauseBtn>()->button = pause;
  eng::Text* metres = Label(w, "DistanceText", glm::vec2(0.0f, 1.0f), glm::vec2(160.0f, -200.0f),
                            glm::vec2(280.0f, 80.0f), "0 米", FontSize("large"));
  // Label and behaviour share an object, and the behaviour still needs the explicit reference to
  // know which text to write.
  metres->object()->AddComponent<DistanceText>()->distanceText = metres;
}

void AddPauseContent(PauseWnd& window) {
  SceneObject& w = *window.object();
  // The reference size given here is replaced at once by Fill, so the shade follows the window's
  // real size on screens of another shape. It is created before the panel so that the panel is
  // drawn over it.
  eng::Image* shade = Panel(w, "Shade", glm::vec2(0.5f), glm::vec2(0.0f), theme::ReferenceSize(),
                            Colour("shade"));
  Fill(*shade->object());
  eng::Image* panel = Panel(w, "Panel", glm::vec2(0.5f), glm::vec2(0.0f), glm::vec2(760.0f, 820.0f), Colour("panel"));
  SceneObject& p = *panel->object();
  Label(p, "Title", glm::vec2(0.5f, 1.0f), glm::vec2(0.0f, -100.0f), glm::vec2(600.0f, 110.0f), "暂停", FontSize("title"));
  // The buttons are only created and stored in the window's fields here; no click handler is
  // attached. They sit 170 apart and are 130 high, which leaves 40 between them.
  window.returnToMainMenuButton = MakeButton(p, "ReturnToMainMenuBtn", glm::vec2(0.5f, 1.0f), glm::vec2(0.0f, -280.0f),
                                             glm::vec2(520.0f, 130.0f), "返回主菜单");
  window.restartGameButton = MakeButton(p, "RestartGameBtn", glm::vec2(0.5f, 1.0f), glm::vec2(0.0f, -450.0f),
                                        glm::vec2(520.0f, 130.0f), "重新开始");
  window.continueGameButton = MakeButton(p, "ContinueGameBtn", glm::vec2(0.5f, 1.0f), glm::vec2(0.0f, -620.0f),
                                         glm::vec2(520.0f, 130.0f), "继续游戏", "", "positive");
}

void AddResultContent(ResultWnd& window) {
  // The panel is not made here: it must already be a child of the result window. Without it the
  // function returns before adding anything, so the window has neither distance nor reward text.
  SceneObject* panel = window.object()->Find("Panel");
  if (!panel) return;
  Label(*panel, "DistanceCaption", glm::vec2(0.5f, 1.0f), glm::vec2(-150.0f, -250.0f), glm::vec2(260.0f, 90.0f),
        "飞行距离", FontSize("large"));
  eng::Text* metres = Label(*panel, "DistanceText", glm::vec2(0.5f, 1.0f), glm::vec2(150.0f, -250.0f),
                            glm::vec2(300.0f, 90.0f), "0 米", FontSize("value"));
  metres->object()->AddComponent<DistanceText>()->distanceText = metres;
  Label(*panel, "RewardCaption", glm::vec2(0.5f, 1.0f), glm::vec2(-150.0f, -360.0f), glm::vec2(260.0f, 90.0f),
        "奖励金币", FontSize("large"));
  eng::Text* coins = Label(*panel, "RewardText", glm::vec2(0.5f, 1.0f), glm::vec2(150.0f, -360.0f),
                           glm::vec2(300.0f, 90.0f), "0", FontSize("value"));
  coins->color = Colour("gold");
  // The reward reuses the distance behaviour to write a number into a label. showMeters is turned
  // off because the figure is a count of coins.
  auto* reward = coins->object()->AddComponent<DistanceText>();
  reward->distanceText = coins;
  reward->showMeters = false;
}

}  // namespace

// Used both to name the buttons and to find them, so the two cannot drift apart. The results are
// string literals and stay valid for the whole run. The last return covers values outside the
// enum.
const char* UpgradeButtonName(UpgradeType type) {
  switch (type) {
    case UpgradeType::Slingshot: return "UpgradeBtn_Slingshot";
    case UpgradeType::Engine: return "UpgradeBtn_Engine";
    case UpgradeType::Income: return "UpgradeBtn_Income";
  }
  return "UpgradeBtn";
}

// Children are created from back to front: sky, hill, texts, then the start button. Moving the sky
// later would put it over the rest. The start button is returned so that the caller can wire it;
// no click handler is attached here.
eng::Button* AddMenuWindowContent(SceneObject& w) {
  // A zero size is enough, since Fill stretches the rectangle over the window straight away.
  eng::Image* sky = Panel(w, "Background", glm::vec2(0.5f), glm::vec2(0.0f), glm::vec2(0.0f), Colour("sky"));
  Fill(*sky->object());
  sky->raycastTarget = false;
  // At 1400 units the hill is 320 wider than the reference width, so its sides stay out of view on
  // somewhat wider screens too.
  Panel(w, "Hill", glm::vec2(0.5f, 0.0f), glm::vec2(0.0f, 250.0f), glm::vec2(1400.0f, 500.0f),
        Colour("hill"))->raycastTarget = false;
  Label(w, "Title", glm::vec2(0.5f, 1.0f), glm::vec2(0.0f, -420.0f), glm::vec2(1000.0f, 200.0f), "弹弓飞机", FontSize("display"));
  Label(w, "Subtitle", glm::vec2(0.5f, 1.0f), glm::vec2(0.0f, -570.0f), glm::vec2(1000.0f, 90.0f),
        "拉开弹弓, 飞得更远, 赚取金币升级", FontSize("lead"));
  // "金币 1000": the caption, and the amount as a currency label that follows the store.
  SceneObject* coinLine = SceneObject::Create("CoinLine", &w);
  Place(*coinLine, glm::vec2(0.5f, 1.0f), glm::vec2(0.0f, -720.0f), glm::vec2(700.0f, 80.0f));
  // Caption and amount are both 340 wide with centres 352 apart, which leaves a gap of 12. The
  // caption is aligned right and the amount left, so the words stay next to each other however
  // many digits the amount has.
  eng::Text* coinCaption = Label(*coinLine, "Caption", glm::vec2(0.5f), glm::vec2(-176.0f, 0.0f), glm::vec2(340.0f, 80.0f),
                                 "金币", FontSize("large"));
  coinCaption->alignment = eng::TextAlignment::Right;
  coinCaption->color = Colour("goldLight");
  eng::Text* coins = Label(*coinLine, "CoinText", glm::vec2(0.5f), glm::vec2(176.0f, 0.0f), glm::vec2(340.0f, 80.0f),
                           std::to_string(CurrencyMgr::GetCurrency(CurrencyType::Coin)), FontSize("large"));
  coins->alignment = eng::TextAlignment::Left;
  // Copied from the caption, so a change of colour there carries over to the number.
  coins->color = coinCaption->color;
#ifdef GLIDER_HAS_CURRENCY_TEXT
  auto* shownCoins = coins->object()->AddComponent<CurrencyText>();
  shownCoins->text = coins;
  shownCoins->type = CurrencyType::Coin;
  shownCoins->updateType = TextUpdateType::Instant;
#endif
  eng::Button* start = MakeButton(w, kMenuStartButtonName, glm::vec2(0.5f, 0.0f), glm::vec2(0.0f, 620.0f),
                                  glm::vec2(600.0f, 180.0f), "开始游戏", "title");
  // The shine: a light bar sweeping across the start button, cut to the button.
  start->object()->AddComponent<eng::RectClip>();
  // The bar starts 40 units left of the button's left edge, where the clip hides it. It is a child
  // of the button because the clip works on what lies beneath the button's object.
  eng::Image* shine = Panel(*start->object(), "Shine", glm::vec2(0.0f, 0.5f), glm::vec2(-40.0f, 0.0f),
                            glm::vec2(40.0f, 170.0f), Colour("shine"));
  shine->raycastTarget = false;
  shine->object()->AddComponent<eng::LayoutOverlapAllowed>();  // it sweeps over the caption
  auto* sweep = shine->object()->AddComponent<ShineImage>();
  // The button's width of 600 plus 40 on either side, so the bar can leave the clip on the right
  // as it entered on the left.
  sweep->distanceToRight = 680.0f;
  sweep->speed = 400.0f;
  return start;
}

// Each window is handled on its own: one that is missing is skipped silently and the others still
// get their widgets. Nothing checks for widgets already present, so a second call on the same
// group would add a second set.
void AddCycleWindowContent(SceneObject& inGameGroup) {
  if (auto* w = WindowOf<UpgradePlaneWnd>(inGameGroup)) AddUpgradeContent(*w);
  if (auto* w = WindowOf<CurrencyWnd>(inGameGroup)) AddCurrencyContent(*w);
  if (auto* w = WindowOf<InGameWnd>(inGameGroup)) AddInGameContent(*w);
  if (auto* w = WindowOf<PauseWnd>(inGameGroup)) AddPauseContent(*w);
  if (auto* w = WindowOf<ResultWnd>(inGameGroup)) AddResultContent(*w);
}

// Fills in a template's root, which brings its own canvas and so does not need a window group as
// parent. The overlay's parts are children of the root, and those the behaviour works with are
// handed to it at the end.
void BuildTreasureTemplate(SceneObject& root) {
  root.AddComponent<eng::UiRect>();
  auto* canvas = root.AddComponent<eng::Canvas>();
  canvas->sortingOrder = kTreasureSortingOrder;
  canvas->referenceSize = theme::ReferenceSize();
  canvas->matchHeight = 0.5f;
  // Covers the screen and takes the presses meant for the windows under it.
  eng::Image* shade = Panel(root, "Shade", glm::vec2(0.5f), glm::vec2(0.0f), glm::vec2(0.0f), Colour("shadeDeep"));
  Fill(*shade->object());
  auto* wnd = root.AddComponent<TreasureWnd>();

  Label(root, "Title", glm::vec2(0.5f), glm::vec2(0.0f, 520.0f), glm::vec2(900.0f, 120.0f), "幸运宝箱", FontSize("hero"));
  eng::Image* chest = Panel(root, "Treasure", glm::vec2(0.5f), glm::vec2(0.0f, 200.0f), glm::vec2(360.0f, 280.0f),
                            Colour("chest"));
  chest->raycastTarget = false;
  Panel(*chest->object(), "Lid", glm::vec2(0.5f, 1.0f), glm::vec2(0.0f, -50.0f), glm::vec2(380.0f, 100.0f),
        Colour("chestLid"))->raycastTarget = false;
  Label(root, "Hint", glm::vec2(0.5f), glm::vec2(0.0f, -60.0f), glm::vec2(900.0f, 80.0f), "快速点击按钮打开宝箱", FontSize("large"));

  eng::Image* slider = Panel(root, "Slider", glm::vec2(0.5f), glm::vec2(0.0f, -180.0f), glm::vec2(600.0f, 50.0f),
                             Colour("bar"));
  slider->raycastTarget = false;
  // The fill starts with no width. Anchor and pivot are both on the bar's left edge, so a larger
  // sizeDelta.x extends it to the right only: 300 would cover the left half of the 600-wide bar,
  // and 600 all of it.
  SceneObject* fill = SceneObject::Create("Hander", slider->object());
  auto* fillRect = fill->AddComponent<eng::UiRect>();
  fillRect->anchorMin = fillRect->anchorMax = glm::vec2(0.0f, 0.5f);
  fillRect->pivot = glm::vec2(0.0f, 0.5f);  // grows to the right
  fillRect->sizeDelta = glm::vec2(0.0f, 50.0f);
  auto* hander = fill->AddComponent<eng::Image>();
  hander->color = Colour("barFill");
  hander->raycastTarget = false;

  // The behaviour gets the bar as well as the fill, along with both buttons. No click handler is
  // attached here.
  wnd->slider = slider;
  wnd->hander = hander;
  wnd->open = MakeButton(root, "OpenBtn", glm::vec2(0.5f), glm::vec2(0.0f, -360.0f), glm::vec2(480.0f, 150.0f), "打开宝箱", "heading");
  wnd->closeButton = MakeButton(root, "CloseBtn", glm::vec2(1.0f, 1.0f), glm::vec2(-90.0f, -200.0f),
                                glm::vec2(110.0f, 110.0f), "X", "", "neutral");
}

// Creates two root objects, the line with its trigger and looks, and a canvas for the label. The
// plane itself is not changed; it is only passed on to the label's behaviour.
void BuildFinishLine(SceneObject& plane) {
  const float ground = -20.0f;
  SceneObject* line = SceneObject::Create(kFinishLineName);
  // Adding 20 to a ground level of -20 puts the line's centre at height 0. Being a trigger, its
  // collider reports the plane's passage without stopping it.
  line->SetPosition(glm::vec3(0.0f, ground + 20.0f, kFinishDistance));
  // The trigger spans the valley's width and the whole height a flight reaches.
  auto* trigger = line->AddComponent<eng::BoxCollider>(glm::vec3(120.0f, 80.0f, 1.0f));
  trigger->SetTrigger(true);
  line->AddComponent<FinishPos>();

  // Looks: two posts, a banner between them, a stripe on the ground.
  const eng::Material post{"FinishPost", glm::vec4(0.95f, 0.95f, 0.95f, 1.0f)};
  const eng::Material banner{"FinishBanner", glm::vec4(0.9f, 0.15f, 0.15f, 1.0f)};
  // Positions are in world space: each one carries the full finish distance although the parent
  // already stands there. Taken as offsets from the parent, 175 would count twice and the parts
  // would end up at 350.
  auto solid = [line](const char* name, glm::vec3 position, glm::vec3 scale, const eng::Material& look) {
    SceneObject* o = SceneObject::Create(name, line);
    o->SetPosition(position);
    o->SetLocalScale(scale);
    o->AddComponent<eng::MeshRenderer>(eng::MeshShape::Box, std::vector<eng::Material>{look});
  };
  // A post 20 high is centred 10 above the ground, so its foot is at -20 and its top at 0. The
  // posts stand at -15 and 15, which is the 30-unit width of the banner between them.
  solid("PostLeft", glm::vec3(-15.0f, ground + 10.0f, kFinishDistance), glm::vec3(0.8f, 20.0f, 0.8f), post);
  solid("PostRight", glm::vec3(15.0f, ground + 10.0f, kFinishDistance), glm::vec3(0.8f, 20.0f, 0.8f), post);
  solid("Banner", glm::vec3(0.0f, ground + 19.0f, kFinishDistance), glm::vec3(30.0f, 2.5f, 0.4f), banner);
  solid("Stripe", glm::vec3(0.0f, ground + 0.05f, kFinishDistance), glm::vec3(60.0f, 0.1f, 2.0f), banner);

  // The label, on a canvas of the play scene (it goes with the scene).
  SceneObject* canvasObject = SceneObject::Create("FinishHud");
  canvasObject->AddComponent<eng::UiRect>();
  auto* canvas = canvasObject->AddComponent<eng::Canvas>();
  // Lies between the sorting orders 0 and 200 of the window groups, so the label is drawn over the
  // first and under the second.
  canvas->sortingOrder = 140;
  canvas->referenceSize = theme::ReferenceSize();
  canvas->matchHeight = 0.5f;
  // Twice as wide as the longest label: its centre is kept a quarter of the width from the screen's
  // edges, so the text, centred in it, stays whole on screen.
  eng::Text* label = Label(*canvasObject, kFinishLabelName, glm::vec2(0.0f, 0.0f), glm::vec2(0.0f),
                           glm::vec2(kFinishLabelWidth, 70.0f), "", FontSize("body"));
  label->color = Colour("finishLabel");
  // The label follows the stripe on the ground, which the chase camera sees on the way in; the
  // banner's height is above the top of the screen for a low flight, where it would sit on the bars.
  SceneObject* mark = SceneObject::Create("FinishMark", line);
  // Again a world position, at ground level. As a child of the line, the mark goes away together
  // with it.
  mark->SetPosition(glm::vec3(0.0f, ground, kFinishDistance));
  auto* text = mark->AddComponent<FinishText>();
  // The behaviour links the two roots: it sits on the mark in the world, writes to the label on
  // the canvas and keeps the plane's address, so the plane has to stay alive while the label is in
  // use.
  text->uiText = label;
  text->player = &plane;
}

}  // namespace cycle_content
