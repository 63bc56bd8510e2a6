// The screens' theme: the shipped file names every colour and size the screens ask for, a name a
// theme lacks is reported and drawn in the fallback, a broken theme file is refused naming the file
// and the field, and one palette entry colours every object that names it.
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "game/ads/ad_trace_panel.hpp"
#include "game/content/cycle_content.hpp"
#include "game/content/theme.hpp"
#include "game/content/ui_content.hpp"
#include "game/compliance/privacy_wnd.hpp"
#include "tests/game/screens/cycle_fixture.hpp"

namespace {

namespace fs = std::filesystem;
using cycle_testing::CycleTest;

std::string ShippedAssets() { return std::string(GLIDER_SOURCE_DIR) + "/assets"; }

std::string ShippedThemeText() {
  std::ifstream in(ShippedAssets() + "/UI/Theme.json");
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

class ThemeTest : public CycleTest {
 protected:
  // A theme folder of its own holding `text` as the theme, every other asset from the shipped folder.
  void UseTheme(const std::string& text) {
    const fs::path folder = fs::path(dataDir()) / "theme-assets";
    fs::create_directories(folder / "UI");
    std::ofstream(folder / "UI" / "Theme.json") << text;
    eng::Resources::SetAssetFolder(folder.string());
    eng::Resources::SetFallbackAssetFolder(ShippedAssets());
    eng::Resources::Unload(theme::kThemePath);
  }
  // The shipped theme with `from` replaced by `to` (which must be found).
  void UseShippedThemeWith(const std::string& from, const std::string& to) {
    std::string text = ShippedThemeText();
    const auto at = text.find(from);
    ASSERT_NE(at, std::string::npos) << from;
    text.replace(at, from.size(), to);
    UseTheme(text);
  }
  // Every screen once: the three scenes, the privacy window, the chest, a prompt dialog, the
  // loading window, the advert trace panel.
  void BuildEveryScreen() {
    InstallAds();
    world().LoadScene(0);
    TickFor(0.5f);
    ORV::PrivacyWnd::Instance()->ShowPrivacy();
    Tick();
    world().LoadScene(1);
    TickFor(0.5f);
    TreasureWnd::Instance()->OpenTreasureNoLimit();
    Tick();
    eng::Resources::LoadTemplate(ui_content::kHudWndPath);
    eng::Resources::LoadTemplate(ui_content::kLoadingWndPath);
    ORV::ADFrame::AdTracePanel::Make();
    LoadPlay();
  }
  std::vector<std::string> ThemeErrors() {
    std::vector<std::string> out;
    for (const std::string& line : log().texts(eng::LogLevel::Error))
      if (line.find("theme") != std::string::npos || line.find("Theme") != std::string::npos) out.push_back(line);
    return out;
  }
  std::string ThemeErrorText() {
    std::string all;
    for (const std::string& line : ThemeErrors()) all += line + "\n";
    return all;
  }
  static glm::vec4 ImageColour(const char* name, eng::SceneObject* root) {
    eng::SceneObject* o = root ? root->Find(name) : nullptr;
    EXPECT_NE(o, nullptr) << name;
    auto* image = o ? o->GetComponent<eng::Image>() : nullptr;
    EXPECT_NE(image, nullptr) << name;
    return image ? image->color : glm::vec4(-1.0f);
  }
};

TEST_F(ThemeTest, TheShippedThemeNamesEveryColourAndSizeTheScreensUse) {
  BuildEveryScreen();
  EXPECT_TRUE(ThemeErrors().empty()) << ThemeErrorText();
  const theme::ThemeAsset& t = theme::Current();
  EXPECT_EQ(t.referenceResolution, glm::vec2(1080.0f, 1920.0f));
  // One orange: every button style that is orange names the same entry.
  for (const char* style : {"primary", "consent", "dialog"}) EXPECT_EQ(t.Button(style).background, "accent") << style;
}

// A name the theme lacks is reported naming the theme and the name, and drawn in the fallback.
TEST_F(ThemeTest, AScreenBuiltWithAThemeLackingANameReportsItAndDrawsTheFallback) {
  struct Case {
    std::string entry;       // removed from the shipped theme
    std::string reported;    // what the log names
  };
  for (const Case& c : {Case{R"({"name": "sky", "rgba": [0.45, 0.7, 0.95, 1.0]},)", R"(no colour named "sky")"},
                        Case{R"({"name": "display", "size": 120},)", R"(no font size named "display")"}}) {
    SCOPED_TRACE(c.reported);
    // A fresh game for each case: the menu group is kept across scene loads.
    Reset();
    ResetWorld();
    RegisterGameContent(world());
    UseShippedThemeWith(c.entry, "");
    log().Clear();
    InstallAds();
    world().LoadScene(1);
    TickFor(0.2f);
    const std::vector<std::string> errors = ThemeErrors();
    ASSERT_EQ(errors.size(), 1u) << (errors.empty() ? "" : errors.front());
    EXPECT_NE(errors.front().find("UI/Theme"), std::string::npos) << errors.front();
    EXPECT_NE(errors.front().find(c.reported), std::string::npos) << errors.front();
    eng::SceneObject* menu = world().FindByName("MenuWnd");
    if (c.reported.find("sky") != std::string::npos)
      EXPECT_EQ(ImageColour("Background", menu), theme::kMissingColour);
    else
      EXPECT_EQ(menu->Find("Title")->GetComponent<eng::Text>()->fontSize, theme::kMissingFontSize);
  }
}

// A broken theme file is refused naming the file and the field; the screens still build, in the
// fallback colours.
TEST_F(ThemeTest, ABrokenThemeIsRefusedNamingTheFileAndTheField) {
  struct Case {
    std::string from, to;
    std::string field;
  };
  const std::vector<Case> cases = {
      {R"("rgba": [0.98, 0.62, 0.14, 1.0])", R"("rgba": "orange")", "rgba"},
      {R"("rgba": [0.98, 0.62, 0.14, 1.0])", R"("rgba": [0.98, 0.62, 0.14])", "rgba"},
      {R"("rgba": [0.98, 0.62, 0.14, 1.0])", R"("rgba": [1.5, 0.62, 0.14, 1.0])", "rgba"},
      {R"("referenceResolution": [1080, 1920])", R"("referenceResolution": [1080])", "referenceResolution"},
      {R"({"name": "title", "size": 64})", R"({"name": "title", "size": "big"})", "size"},
      {R"("fontSize": "button"})", R"("fontSize": "huge"})", "fontSize"},
      {R"("background": "accent")", R"("background": "orange")", "background"},
      {R"("fontSizes")", R"("fontSize")", "fontSize"},
      {R"({"name": "text", "rgba")", R"({"name": "accent", "rgba")", "name"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.to);
    UseShippedThemeWith(c.from, c.to);
    log().Clear();
    const theme::ThemeAsset& t = theme::Current();
    EXPECT_TRUE(t.palette.empty()) << "a broken theme is not used";
    bool named = false;
    for (const std::string& line : log().texts(eng::LogLevel::Error))
      named = named || (line.find("Theme.json") != std::string::npos && line.find(c.field) != std::string::npos);
    EXPECT_TRUE(named) << (log().texts(eng::LogLevel::Error).empty() ? "nothing logged"
                                                                     : log().texts(eng::LogLevel::Error).front());
  }
  // The menu still builds, drawn in the fallback.
  InstallAds();
  world().LoadScene(1);
  TickFor(0.2f);
  EXPECT_EQ(ImageColour(cycle_content::kMenuStartButtonName, world().FindByName("MenuWnd")), theme::kMissingColour);
}

TEST_F(ThemeTest, AMissingThemeIsReportedOnceAndTheScreensDrawTheFallback) {
  // Every shipped asset but the theme.
  const fs::path folder = fs::path(dataDir()) / "no-theme";
  fs::copy(ShippedAssets(), folder, fs::copy_options::recursive);
  fs::remove(folder / "UI" / "Theme.json");
  eng::Resources::SetAssetFolder(folder.string());
  eng::Resources::Unload(theme::kThemePath);
  InstallAds();
  world().LoadScene(1);
  TickFor(0.2f);
  int missing = 0;
  for (const std::string& line : ThemeErrors()) missing += line.find("could not be loaded") != std::string::npos;
  EXPECT_EQ(missing, 1);
  EXPECT_EQ(ImageColour("Background", world().FindByName("MenuWnd")), theme::kMissingColour);
}

// One entry changed: the menu's start button, the pause button and the result window's buttons
// follow it; the objects that name other entries keep their colours.
TEST_F(ThemeTest, ChangingAPaletteEntryChangesEveryObjectThatNamesIt) {
  const glm::vec4 violet{0.5f, 0.25f, 0.75f, 1.0f};
  UseShippedThemeWith(R"({"name": "accent", "rgba": [0.98, 0.62, 0.14, 1.0]})",
                      R"({"name": "accent", "rgba": [0.5, 0.25, 0.75, 1.0]})");
  InstallAds();
  world().LoadScene(1);
  TickFor(0.2f);
  EXPECT_EQ(ImageColour(cycle_content::kMenuStartButtonName, world().FindByName("MenuWnd")), violet);
  EXPECT_EQ(ImageColour("Background", world().FindByName("MenuWnd")), glm::vec4(0.45f, 0.7f, 0.95f, 1.0f));

  LoadPlay();
  eng::SceneObject* group = world().FindByName("InGameGroup");
  ASSERT_NE(group, nullptr);
  EXPECT_EQ(ImageColour("ResultWnd/Panel/RestartBtn", group), violet);
  EXPECT_EQ(ImageColour("ResultWnd/Panel/RewardDoubleBtn", group), violet);
  EXPECT_EQ(ImageColour("InGameWnd/PauseBtn", group), violet);
  EXPECT_EQ(ImageColour("PauseWnd/Panel/ContinueGameBtn", group), glm::vec4(0.3f, 0.75f, 0.35f, 1.0f));
  EXPECT_TRUE(ThemeErrors().empty()) << ThemeErrorText();
}

}  // namespace
