// The start scene (build index 0): the entry object with its eight platform children, and the
// agreement page on the child "Canvas".
//
//   GameEntry                      GameEntry; the root the page keeps across the scene change (mysdk)
//   ├ Canvas                       Canvas, UIComponent
//   │ ├ AdvisePage                 pag_Advise: looks 0 generic, 1 VIVO, 2 HUAWEI, then the official
//   │ │                            images (the vendor's name), the wait line, the advisory lines and
//   │ │                            the age markers "8", "12", "16"
//   │ ├ ProtocolPage               pag_Protocol: Mask (rt_mask) > Content (rt_content) > texts,
//   │ │                            Buttons (pag_btn: BtnOk, BtnNo), BtnClose
//   │ └ HwLoginPage                pag_hwlogin: BtnEnter, BtnExit
//   ├ CommonSDK  VIVOSDK  OPPOSDK  HUAWEISDK  OhayooSDK  XiaoMiSDK  SceneMgr
//   StartAll                       Canvas above the agreement page, StartAll (InAdvise): the one way in
//   └ StartAllPanel
//     ├ advise                     the advisory: advice, "company", "accession", "age" > "8" "12" "16"
//     └ YS                         the privacy page: "Scroll View" > Viewport > Content > "Text",
//                                  "ysok", "ysno", "ysknow" (the last inactive: it stores consent
//                                  without entering the game)
// The template "UI/Wnd/PrivacyWnd": the shared privacy window (PrivacyWnd), not placed.
#include <string>

#include "engine/ui/ui.hpp"
#include "game/ads/ad_asset_types.hpp"
#include "game/compliance/privacy_wnd.hpp"
#include "game/compliance/start_all.hpp"
#include "game/content/content.hpp"
#include "game/content/theme.hpp"
#include "game/platform/common_sdk_component.hpp"
#include "game/platform/game_entry.hpp"
#include "game/platform/huawei_sdk_component.hpp"
#include "game/platform/ohayoo_sdk_component.hpp"
#include "game/platform/oppo_sdk_component.hpp"
#include "game/platform/scene_component.hpp"
#include "game/platform/ui_component.hpp"
#include "game/platform/vivo_sdk_component.hpp"
#include "game/platform/xiaomi_sdk_component.hpp"
#include "game/screens/shine_image.hpp"

namespace {

using eng::SceneObject;

using theme::Colour;
using theme::FontSize;

constexpr const char* kAdviceText =
    "健康游戏忠告\n抵制不良游戏，拒绝盗版游戏。\n注意自我保护，谨防受骗上当。\n适度游戏益脑，沉迷游戏伤身。\n"
    "合理安排时间，享受健康生活。";

// The generic agreement text: "@Pararm1" becomes the host's company, "@Pararm2" its contact number.
constexpr const char* kProtocolText =
    "用户协议与隐私政策\n\n欢迎使用本游戏。本游戏由@Pararm1提供运营服务。在开始游戏前，请仔细阅读并充分理解"
    "《用户协议》与《隐私政策》的全部内容。我们仅在提供服务所必需的范围内处理您的信息，不会向第三方出售您的"
    "个人信息。\n\n如您对本协议或您的个人信息有任何疑问，请联系@Pararm1客服，QQ：@Pararm2。";

// A rectangle filling its parent with `inset` canvas units on every side.
eng::UiRect* Fill(SceneObject& o, float inset = 0.0f) {
  auto* r = o.AddComponent<eng::UiRect>();
  r->anchorMin = {0.0f, 0.0f};
  r->anchorMax = {1.0f, 1.0f};
  r->sizeDelta = {-2.0f * inset, -2.0f * inset};
  return r;
}

// A rectangle of `size` whose centre sits at `center`, a fraction of the parent (0,0 bottom left).
eng::UiRect* Place(SceneObject& o, glm::vec2 center, glm::vec2 size) {
  auto* r = o.AddComponent<eng::UiRect>();
  r->anchorMin = r->anchorMax = center;
  r->sizeDelta = size;
  return r;
}

SceneObject* Panel(const std::string& name, SceneObject* parent, const char* color) {
  SceneObject* o = SceneObject::Create(name, parent);
  Fill(*o);
  o->AddComponent<eng::Image>()->color = Colour(color);
  return o;
}

eng::Text* Label(SceneObject& o, const std::string& text, std::string_view fontSize, eng::TextAlignment alignment,
                 const char* color = "ink") {
  auto* t = o.AddComponent<eng::Text>();
  t->text = text;
  t->fontSize = FontSize(fontSize);
  t->alignment = alignment;
  t->color = Colour(color);
  t->raycastTarget = false;
  return t;
}

SceneObject* TextObject(const std::string& name, SceneObject* parent, glm::vec2 center, glm::vec2 size,
                        const std::string& text, const char* fontSize,
                        eng::TextAlignment alignment = eng::TextAlignment::Center) {
  SceneObject* o = SceneObject::Create(name, parent);
  Place(*o, center, size);
  Label(*o, text, fontSize, alignment);
  return o;
}

eng::Button* ButtonObject(const std::string& name, SceneObject* parent, glm::vec2 center, const std::string& caption) {
  SceneObject* o = SceneObject::Create(name, parent);
  Place(*o, center, {360.0f, 120.0f});
  const theme::ButtonStyle& look = theme::Button("consent");
  o->AddComponent<eng::Image>()->color = Colour(look.background);
  auto* button = o->AddComponent<eng::Button>();
  SceneObject* text = SceneObject::Create("Text", o);
  Fill(*text);
  Label(*text, caption, look.fontSize, eng::TextAlignment::Center, look.text.c_str());
  return button;
}

// The advisory page: three looks, the five official images, the advice, the rights-holder and
// registration lines and the age markers.
SceneObject* BuildAdvisePage(SceneObject* canvas, ORV::UIComponent& page) {
  SceneObject* advise = SceneObject::Create("AdvisePage", canvas);
  Fill(*advise);
  // One clean paper for every channel: the vendor shows by its name, not by a tinted page.
  Panel("Look", advise, "paper");
  Panel("VivoLook", advise, "paper")->SetActive(false);
  Panel("HuaweiLook", advise, "paper")->SetActive(false);

  struct Official {
    const char* name;
    const char* caption;
  };
  for (const Official& o : {Official{"oppoImage", "OPPO"}, Official{"vivoImage", "VIVO"},
                            Official{"hwImage", "HUAWEI"}, Official{"ohayooImage", "Ohayoo"},
                            Official{"xiaomiImage", "XiaoMi"}}) {
    SceneObject* image = SceneObject::Create(o.name, advise);
    Place(*image, {0.5f, 0.78f}, {480.0f, 200.0f});
    image->AddComponent<eng::Image>()->color = Colour("clear");  // the name alone, no box
    SceneObject* caption = SceneObject::Create("Caption", image);
    Fill(*caption);
    Label(*caption, o.caption, "title", eng::TextAlignment::Center);
    image->SetActive(false);
  }

  // The wait for the store's services and the game: a bar running along a thin line.
  SceneObject* line = SceneObject::Create("WaitLine", advise);
  Place(*line, {0.5f, 0.7f}, {480.0f, 10.0f});
  line->AddComponent<eng::Image>()->color = Colour("paperLine");
  line->AddComponent<eng::RectClip>();
  SceneObject* bar = SceneObject::Create("Bar", line);
  eng::UiRect* barRect = Place(*bar, {0.0f, 0.5f}, {120.0f, 10.0f});
  barRect->anchoredPosition.x = -60.0f;
  bar->AddComponent<eng::Image>()->color = Colour("accent");
  auto* run = bar->AddComponent<ShineImage>();
  run->distanceToRight = 600.0f;
  run->speed = 400.0f;

  TextObject("Advice", advise, {0.5f, 0.5f}, {900.0f, 420.0f}, kAdviceText, "button");

  SceneObject* company = TextObject("Company", advise, {0.5f, 0.18f}, {960.0f, 60.0f}, "", "note");
  TextObject("Accession", company, {0.5f, -0.6f}, {960.0f, 60.0f}, "", "note");

  SceneObject* age = SceneObject::Create("age", advise);
  Place(*age, {0.88f, 0.92f}, {140.0f, 170.0f});
  for (const char* marker : {"8", "12", "16"}) {
    SceneObject* m = SceneObject::Create(marker, age);
    Fill(*m);
    m->AddComponent<eng::Image>()->color = Colour("ageMark");
    SceneObject* text = SceneObject::Create("Text", m);
    Fill(*text);
    Label(*text, std::string(marker) + "+", "heading", eng::TextAlignment::Center, "text");
  }

  page.pag_Advise = advise;
  page.adviseComp = company;
  page.age = age;
  return advise;
}

// The agreement panel: the scrolled texts, agree and disagree, close.
void BuildProtocolPage(SceneObject* canvas, ORV::UIComponent& page) {
  SceneObject* protocol = Panel("ProtocolPage", canvas, "shadeDeep");
  SceneObject* sheet = SceneObject::Create("Sheet", protocol);
  Place(*sheet, {0.5f, 0.5f}, {960.0f, 1400.0f});
  sheet->AddComponent<eng::Image>()->color = Colour("sheet");

  SceneObject* mask = SceneObject::Create("Mask", sheet);
  eng::UiRect* maskRect = Fill(*mask, 40.0f);
  maskRect->sizeDelta.y -= 200.0f;
  maskRect->anchoredPosition.y = 100.0f;
  SceneObject* content = SceneObject::Create("Content", mask);
  eng::UiRect* contentRect = Fill(*content);

  SceneObject* generic = SceneObject::Create("Text", content);
  Fill(*generic);
  eng::Text* text = Label(*generic, kProtocolText, "caption", eng::TextAlignment::TopLeft);

  struct VendorText {
    const char* name;
    const char* vendor;
  };
  for (const VendorText& v : {VendorText{"oppopro", "OPPO"}, VendorText{"vivopro", "VIVO"},
                              VendorText{"huaweipro", "HUAWEI"}, VendorText{"ohayoopro", "Ohayoo"},
                              VendorText{"xiaomipro", "XiaoMi"}}) {
    SceneObject* o = SceneObject::Create(v.name, content);
    Fill(*o);
    Label(*o,
          std::string("用户协议与隐私政策（") + v.vendor +
              " 版）\n\n本游戏通过应用商店的服务完成登录、支付与广告展示，相关信息的处理适用应用商店的"
              "隐私政策。请在开始游戏前仔细阅读《用户协议》与《隐私政策》。",
          "caption", eng::TextAlignment::TopLeft);
    o->SetActive(false);
  }

  SceneObject* buttons = SceneObject::Create("Buttons", sheet);
  Place(*buttons, {0.5f, 0.0f}, {960.0f, 200.0f})->pivot = {0.5f, 0.0f};
  eng::Button* ok = ButtonObject("BtnOk", buttons, {0.72f, 0.5f}, "同意");
  eng::Button* no = ButtonObject("BtnNo", buttons, {0.28f, 0.5f}, "不同意");
  eng::Button* close = ButtonObject("BtnClose", sheet, {0.5f, 0.07f}, "关闭");
  close->object()->SetActive(false);

  page.pag_Protocol = protocol;
  page.rt_mask = maskRect;
  page.rt_content = contentRect;
  page.text_protocol = text;
  page.pag_btn = buttons;
  page.btn_ok = ok;
  page.btn_no = no;
  page.btn_close = close;
}

// The HUAWEI login retry page, shown when the account login fails.
void BuildLoginPage(SceneObject* canvas, ORV::UIComponent& page) {
  SceneObject* login = Panel("HwLoginPage", canvas, "shadeDeep");
  SceneObject* sheet = SceneObject::Create("Sheet", login);
  Place(*sheet, {0.5f, 0.5f}, {900.0f, 600.0f});
  sheet->AddComponent<eng::Image>()->color = Colour("sheet");
  TextObject("Tip", sheet, {0.5f, 0.7f}, {820.0f, 200.0f}, "帐号登录失败，请重新登录后进入游戏。", "button");
  // The buttons are the page's direct children, where the page looks for them.
  ButtonObject("BtnEnter", login, {0.68f, 0.42f}, "重新登录");
  ButtonObject("BtnExit", login, {0.32f, 0.42f}, "退出游戏");
  login->SetActive(false);
  page.pag_hwlogin = login;
}

// The privacy text of both privacy pages; "COMPANY" becomes the company of the ad parameters.
constexpr const char* kPrivacyText =
    "隐私政策\n\n欢迎使用本游戏。本游戏由COMPANY开发并运营。我们深知个人信息对您的重要性，"
    "会尽力保护您的个人信息安全。\n\n一、我们收集的信息：为统计游戏的使用情况，我们会在您的设备上生成"
    "一个随机标识，并记录游戏进度与广告展示次数；我们不读取设备的硬件标识。\n\n二、第三方服务：游戏内的"
    "广告与登录由应用商店的服务提供，相关信息的处理适用其隐私政策。\n\n三、您的权利：您可随时在游戏内"
    "注销帐号，注销后游戏内的所有数据将被清除。\n\n如有疑问，请联系COMPANY。\n\n点击“同意”即表示您已阅读"
    "并同意本隐私政策。";

constexpr int kStartPageSortingOrder = 200;  // above the agreement page (100)

// The privacy sheet: title, the scrolled text ("Scroll View" > Viewport > Content > "Text") and
// the accept, decline and acknowledge buttons. Returns the text.
eng::Text* BuildPrivacySheet(SceneObject* page, eng::Button** ok, eng::Button** no, eng::Button** know) {
  SceneObject* sheet = SceneObject::Create("Sheet", page);
  Place(*sheet, {0.5f, 0.5f}, {960.0f, 1500.0f});
  sheet->AddComponent<eng::Image>()->color = Colour("sheet");
  TextObject("Title", sheet, {0.5f, 0.95f}, {900.0f, 80.0f}, "用户隐私保护提示", "subtitle");
  SceneObject* scroll = SceneObject::Create("Scroll View", page);
  Place(*scroll, {0.5f, 0.53f}, {880.0f, 1100.0f});
  SceneObject* viewport = SceneObject::Create("Viewport", scroll);
  Fill(*viewport);
  SceneObject* content = SceneObject::Create("Content", viewport);
  Fill(*content);
  SceneObject* text = SceneObject::Create("Text", content);
  Fill(*text);
  eng::Text* privacy = Label(*text, kPrivacyText, "caption", eng::TextAlignment::TopLeft);
  // Some 50 units above the sheet's bottom edge (at 0.109 of the page).
  *ok = ButtonObject("ysok", page, {0.72f, 0.165f}, "同意");
  *no = ButtonObject("ysno", page, {0.28f, 0.165f}, "不同意");
  *know = ButtonObject("ysknow", page, {0.5f, 0.165f}, "知道了");
  (*know)->object()->SetActive(false);
  return privacy;
}

// The start page of the start scene.
void BuildConsentPage() {
  SceneObject* root = SceneObject::Create("StartAll");
  auto* c = root->AddComponent<eng::Canvas>();
  c->sortingOrder = kStartPageSortingOrder;
  c->referenceSize = theme::ReferenceSize();
  c->matchHeight = 0.5f;
  root->AddComponent<eng::UiRect>();
  auto* page = root->AddComponent<ORV::StartAll>();
  page->InAdvise = true;

  SceneObject* panel = SceneObject::Create("StartAllPanel", root);
  Fill(*panel);
  page->StartAllPanel = panel;

  SceneObject* advise = Panel("advise", panel, "paper");
  TextObject("Advice", advise, {0.5f, 0.55f}, {900.0f, 420.0f}, kAdviceText, "button");
  TextObject("company", advise, {0.5f, 0.18f}, {960.0f, 60.0f}, "", "note");
  TextObject("accession", advise, {0.5f, 0.14f}, {960.0f, 60.0f}, "", "note");
  SceneObject* age = SceneObject::Create("age", advise);
  Place(*age, {0.88f, 0.92f}, {140.0f, 170.0f});
  for (const char* marker : {"8", "12", "16"}) {
    SceneObject* m = SceneObject::Create(marker, age);
    Fill(*m);
    m->AddComponent<eng::Image>()->color = Colour("ageMark");
    SceneObject* text = SceneObject::Create("Text", m);
    Fill(*text);
    Label(*text, std::string(marker) + "+", "heading", eng::TextAlignment::Center, "text");
  }

  SceneObject* ys = Panel("YS", panel, "shadeDark");
  eng::Button *ok = nullptr, *no = nullptr, *know = nullptr;
  BuildPrivacySheet(ys, &ok, &no, &know);
  ys->SetActive(false);
}

// The shared privacy window: the panel sits inside the window's object, so hiding the object
// after a choice hides the panel too.
void BuildPrivacyWnd(SceneObject& root) {
  root.AddComponent<eng::UiRect>();
  auto* c = root.AddComponent<eng::Canvas>();
  c->sortingOrder = kStartPageSortingOrder;
  c->referenceSize = theme::ReferenceSize();
  c->matchHeight = 0.5f;
  auto* wnd = root.AddComponent<ORV::PrivacyWnd>();
  SceneObject* panel = Panel("Panel", &root, "shadeDark");
  eng::Button *ok = nullptr, *no = nullptr, *know = nullptr;
  wnd->ysText = BuildPrivacySheet(panel, &ok, &no, &know);
  wnd->StartAllPanel = panel;
  wnd->ysok = ok;
  wnd->ysno = no;
  wnd->ysknow = know;
  root.SetActive(false);  // shown by ShowPrivacy
}

}  // namespace

void RegisterStartTemplates() {
  // The start scene's page reads the ad parameters; the ad manager reads both assets later.
  ORV::ADFrame::RegisterAdAssetTypes();
  eng::Resources::AddTemplate(ORV::PrivacyWnd::kTemplatePath, BuildPrivacyWnd);
}

void BuildStartScene(eng::Scene&) {
  SceneObject* entry = SceneObject::Create("GameEntry");
  entry->AddComponent<ORV::GameEntry>();

  SceneObject* canvas = SceneObject::Create("Canvas", entry);
  auto* c = canvas->AddComponent<eng::Canvas>();
  c->sortingOrder = 100;  // above every window while the game scene loads behind it
  c->referenceSize = theme::ReferenceSize();
  c->matchHeight = 0.5f;
  canvas->AddComponent<eng::UiRect>();
  auto* page = canvas->AddComponent<ORV::UIComponent>();
  page->mysdk = entry;
  BuildAdvisePage(canvas, *page);
  BuildProtocolPage(canvas, *page);
  BuildLoginPage(canvas, *page);

  SceneObject::Create("CommonSDK", entry)->AddComponent<ORV::CommonSDKComponent>();
  SceneObject::Create("VIVOSDK", entry)->AddComponent<ORV::VIVOSDKComponent>();
  SceneObject::Create("OPPOSDK", entry)->AddComponent<ORV::OPPOSDKComponent>();
  SceneObject::Create("HUAWEISDK", entry)->AddComponent<ORV::HUAWEISDKComponent>();
  SceneObject::Create("OhayooSDK", entry)->AddComponent<ORV::OhayooSDKComponent>();
  SceneObject::Create("XiaoMiSDK", entry)->AddComponent<ORV::XiaoMiSDKComponent>();
  SceneObject::Create("SceneMgr", entry)->AddComponent<ORV::SceneComponent>();
  BuildConsentPage();
}
