// The desktop window under a private virtual X server: a frame drawn by the GL renderer read back
// pixel by pixel, window events arriving as Input on the logical screen, and the real-time loop.
#include <SDL.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>

#include "engine/audio/audio.hpp"
#include "engine/desktop/desktop.hpp"
#include "engine/input/input.hpp"
#include "engine/render/render.hpp"
#include "engine/testing/fixture.hpp"
#include "engine/ui/ui.hpp"
#include "engine/testing/virtual_display.hpp"

namespace {

using desktoptest::ScopedEnv;
using desktoptest::VirtualDisplay;
using eng::DesktopWindow;
using eng::GlRenderer;
using eng::Input;
using eng::SceneObject;

class DesktopTest : public eng::testing::WorldTest {
 protected:
  static void SetUpTestSuite() {
    xvfb_ = desktoptest::FindXvfb();
    if (xvfb_.empty()) return;
    display_ = new VirtualDisplay();
    if (!display_->Start(xvfb_, startError_)) {
      delete display_;
      display_ = nullptr;
    }
  }
  static void TearDownTestSuite() {
    delete display_;
    display_ = nullptr;
  }

  void SetUp() override {
    WorldTest::SetUp();
    if (xvfb_.empty()) GTEST_SKIP() << "Xvfb is not installed (scripts/bootstrap installs it)";
    ASSERT_NE(display_, nullptr) << startError_;
    env_.emplace_back(std::make_unique<ScopedEnv>("DISPLAY", display_->name().c_str()));
    env_.emplace_back(std::make_unique<ScopedEnv>("SDL_VIDEODRIVER", "x11"));
    env_.emplace_back(std::make_unique<ScopedEnv>("SDL_AUDIODRIVER", "dummy"));
  }
  void TearDown() override {
    WorldTest::TearDown();
    env_.clear();
  }

  // A renderer for the window, drawing the world's frames (null, logged, when it cannot start).
  GlRenderer* InstallRenderer(DesktopWindow& window) {
    auto renderer = GlRenderer::Create(window);
    if (!renderer) return nullptr;
    return static_cast<GlRenderer*>(world().GetSystem<eng::RenderSystem>().SetRenderer(std::move(renderer)));
  }

  std::string LogText() {
    std::string s;
    for (const auto& l : log().lines()) s += l.text + "\n";
    return s;
  }

  // Lets the new window's own events (mapping, focus, the pointer) arrive and drops them, and
  // moves the server's pointer off the window, so only the test's events reach Input.
  static void Settle() {
    SDL_WarpMouseGlobal(0, 0);
    for (int i = 0; i < 10; ++i) {
      SDL_PumpEvents();
      SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
      SDL_Delay(10);
    }
  }

  static inline std::string xvfb_;
  static inline std::string startError_;
  static inline VirtualDisplay* display_ = nullptr;
  std::vector<std::unique_ptr<ScopedEnv>> env_;
};

SceneObject* UiBox(const std::string& name, SceneObject* parent, glm::vec2 corner, glm::vec2 size) {
  SceneObject* o = SceneObject::Create(name, parent);
  auto* r = o->AddComponent<eng::UiRect>();
  r->anchorMin = r->anchorMax = r->pivot = {0, 0};
  r->anchoredPosition = corner;
  r->sizeDelta = size;
  return o;
}

int Diff(glm::u8vec4 a, glm::vec3 expected) {
  const glm::ivec3 e(glm::round(expected * 255.0f));
  return std::max({std::abs(a.r - e.r), std::abs(a.g - e.g), std::abs(a.b - e.b)});
}

TEST_F(DesktopTest, DrawsTheSceneFromTheCameraAndTheUiOnTop) {
  auto window = DesktopWindow::Open(world(), {});
  ASSERT_TRUE(window) << LogText();
  // The 1080 x 1920 logical screen at half size fits the 1280 x 1024 server; the world keeps its size.
  EXPECT_EQ(window->size(), glm::ivec2(540, 960));
  EXPECT_EQ(world().screenWidth(), 1080);
  EXPECT_NE(window->glVersion().find("Core Profile"), std::string::npos) << window->glVersion();
  GlRenderer* gl = InstallRenderer(*window);
  ASSERT_TRUE(gl) << LogText();
  if (std::filesystem::exists("/usr/share/fonts/truetype/wqy/wqy-microhei.ttc")) {
    EXPECT_EQ(gl->glyphs().fontPath(), "/usr/share/fonts/truetype/wqy/wqy-microhei.ttc");
  }

  const glm::vec3 background(0.1f, 0.1f, 0.1f);
  const glm::vec3 red(0.9f, 0.2f, 0.1f);
  const glm::vec3 green(0.1f, 0.8f, 0.2f);
  const glm::vec3 yellow(0.9f, 0.8f, 0.1f);
  BuildScene([&](eng::Scene&) {
    auto* cam = SceneObject::Create("Camera")->AddComponent<eng::Camera>();
    cam->background = glm::vec4(background, 1.0f);
    // A box 4 units ahead: its near face turns to the camera and to the light.
    SceneObject* box = SceneObject::Create("Box");
    box->SetPosition({0, 0, 4});
    box->AddComponent<eng::MeshRenderer>(eng::MeshShape::Box, std::vector{eng::Material{"Red", glm::vec4(red, 1)}});
    // A band across the view below the box, 1.5 units down at depth 4 (unlit).
    auto* line = SceneObject::Create("Aim")->AddComponent<eng::LineStripRenderer>();
    line->points = {{-1, -1.5f, 4}, {0, -1.5f, 4}, {1, -1.5f, 4}};
    line->width = 0.2f;
    line->material.colour = glm::vec4(yellow, 1);
    SceneObject* canvas = SceneObject::Create("Canvas");
    canvas->AddComponent<eng::Canvas>();
    canvas->AddComponent<eng::UiRect>();
    UiBox("Panel", canvas, {100, 100}, {200, 200})->AddComponent<eng::Image>()->color = glm::vec4(green, 1);
    UiBox("Veil", canvas, {700, 100}, {200, 200})->AddComponent<eng::Image>()->color = {1, 1, 1, 0.5f};
    auto* text = UiBox("Title", canvas, {100, 1600}, {880, 200})->AddComponent<eng::Text>();
    text->text = "你好，世界";
    text->fontSize = 96;
    text->alignment = eng::TextAlignment::Center;
    text->color = {1, 1, 1, 1};
  });
  gl->CaptureNextFrame();
  Tick();
  const eng::Screenshot& shot = gl->lastCapture();
  ASSERT_EQ(shot.width, 540);
  ASSERT_EQ(shot.height, 960);
  if (const char* dir = std::getenv("GLIDER_SAVE_FRAMES")) shot.SaveBmp(std::string(dir) + "/desktop_frame.bmp");

  const glm::ivec2 logical(1080, 1920);
  struct Probe {
    const char* what;
    glm::vec2 at;  // logical screen point
    glm::vec3 colour;
  };
  const Probe probes[] = {
      {"lit near face of the box", {540, 960}, red * GlRenderer::Lighting({0, 0, -1})},
      {"background below the box", {540, 550}, background},
      {"line band", {540, 960 - 1.5f / (4 * std::tan(glm::radians(30.0f))) * 960}, yellow},
      {"opaque image", {200, 200}, green},
      {"half-transparent image over the background", {800, 200}, glm::mix(background, glm::vec3(1), 0.5f)},
  };
  for (const Probe& p : probes) {
    SCOPED_TRACE(p.what);
    EXPECT_LE(Diff(shot.AtScreenPoint(p.at, logical), p.colour), 3);
  }
  // The Chinese text shows as white glyph pixels in its rectangle (nothing when the font fails).
  int white = 0;
  for (int y = 1600; y < 1800; y += 2)
    for (int x = 100; x < 980; x += 2) {
      const glm::u8vec4 c = shot.AtScreenPoint({x, y}, logical);
      if (c.r > 200 && c.g > 200 && c.b > 200) ++white;
    }
  EXPECT_GT(white, 200) << LogText();
  EXPECT_EQ(gl->gpuMeshCount(), 1u);
  EXPECT_FALSE(log().Contains("OpenGL error")) << LogText();

  world().GetSystem<eng::RenderSystem>().SetRenderer(nullptr);
}

TEST_F(DesktopTest, ARenderScaleDrawsTheSceneCoarserAndTheUiAtTheWindowsResolution) {
  auto window = DesktopWindow::Open(world(), {});
  ASSERT_TRUE(window) << LogText();
  GlRenderer* gl = InstallRenderer(*window);
  ASSERT_TRUE(gl) << LogText();
  EXPECT_EQ(gl->renderScale(), 1.0f);

  const glm::vec3 background(0.1f, 0.1f, 0.1f);
  const glm::vec3 red(0.9f, 0.2f, 0.1f);
  BuildScene([&](eng::Scene&) {
    auto* cam = SceneObject::Create("Camera")->AddComponent<eng::Camera>();
    cam->background = glm::vec4(background, 1.0f);
    SceneObject* box = SceneObject::Create("Box");
    box->SetPosition({0, 0, 4});
    box->SetEulerAngles({0, 30, 20});  // slanted edges: no frame of whole pixels by chance
    box->AddComponent<eng::MeshRenderer>(eng::MeshShape::Box, std::vector{eng::Material{"Red", glm::vec4(red, 1)}});
    SceneObject* canvas = SceneObject::Create("Canvas");
    canvas->AddComponent<eng::Canvas>();
    canvas->AddComponent<eng::UiRect>();
    UiBox("Panel", canvas, {101, 101}, {201, 201})->AddComponent<eng::Image>()->color = {0.1f, 0.8f, 0.2f, 1};
    UiBox("Ring", canvas, {700, 100}, {200, 200})->AddComponent<eng::Image>()->sprite = eng::kSpriteRing;
    auto* text = UiBox("Title", canvas, {100, 1600}, {880, 200})->AddComponent<eng::Text>();
    text->text = "你好，世界 123";
    text->fontSize = 96;
    text->alignment = eng::TextAlignment::Center;
    text->color = {1, 1, 1, 1};
  });
  auto draw = [&](float scale) {
    gl->SetRenderScale(scale);
    gl->CaptureNextFrame();
    Tick();
    return gl->lastCapture();
  };
  const eng::Screenshot full = draw(1.0f);
  const eng::Screenshot half = draw(0.5f);
  const eng::Screenshot again = draw(1.0f);
  if (const char* dir = std::getenv("GLIDER_SAVE_FRAMES")) half.SaveBmp(std::string(dir) + "/render_scale_half.bmp");
  ASSERT_EQ(half.width, 540);
  ASSERT_EQ(half.height, 960);
  EXPECT_EQ(again.rgba, full.rgba) << "back at 1 the scene is drawn straight into the window again";

  // In window pixels (the 1080 x 1920 screen at half size): the UI's rectangles, which sit on the
  // plain background, come out the same pixel for pixel at either scale: sharp.
  struct Area {
    const char* what;
    glm::ivec2 min, max;
  };
  const Area ui[] = {{"panel", {45, 45}, {156, 156}}, {"ring", {345, 45}, {455, 155}}, {"text", {45, 795}, {495, 905}}};
  for (const Area& a : ui) {
    SCOPED_TRACE(a.what);
    int differing = 0;
    for (int y = a.min.y; y < a.max.y; ++y)
      for (int x = a.min.x; x < a.max.x; ++x) differing += full.At(x, y) != half.At(x, y);
    EXPECT_EQ(differing, 0);
  }
  // The scene at half resolution comes in blocks of 2 x 2 window pixels, at full resolution not.
  auto brokenBlocks = [](const eng::Screenshot& shot) {
    int broken = 0;
    for (int y = 240; y < 720; y += 2)
      for (int x = 120; x < 420; x += 2) {
        const glm::u8vec4 c = shot.At(x, y);
        broken += c != shot.At(x + 1, y) || c != shot.At(x, y + 1) || c != shot.At(x + 1, y + 1);
      }
    return broken;
  };
  EXPECT_GT(brokenBlocks(full), 20);
  EXPECT_EQ(brokenBlocks(half), 0);
  const glm::ivec2 logical(1080, 1920);
  EXPECT_LE(Diff(half.AtScreenPoint({540, 960}, logical), glm::vec3(full.AtScreenPoint({540, 960}, logical)) / 255.0f),
            1)
      << "the same colours, only coarser";
  EXPECT_LE(Diff(half.AtScreenPoint({540, 300}, logical), background), 1);

  // Out-of-range scales are clamped; one that is not a number draws at full resolution.
  gl->SetRenderScale(0.01f);
  EXPECT_EQ(gl->renderScale(), GlRenderer::kMinRenderScale);
  gl->SetRenderScale(std::nanf(""));
  EXPECT_EQ(gl->renderScale(), 1.0f);
  gl->SetRenderScale(3.0f);
  EXPECT_EQ(gl->renderScale(), 1.0f);
  EXPECT_FALSE(log().Contains("OpenGL error")) << LogText();
  EXPECT_FALSE(log().Contains("refused")) << LogText();
  world().GetSystem<eng::RenderSystem>().SetRenderer(nullptr);
}

TEST_F(DesktopTest, SkyFogVertexColoursRoundShapesAndCulling) {
  auto window = DesktopWindow::Open(world(), {});
  ASSERT_TRUE(window) << LogText();
  GlRenderer* gl = InstallRenderer(*window);
  ASSERT_TRUE(gl) << LogText();
  eng::Environment& env = world().GetSystem<eng::RenderSystem>().environment();
  env.sky = true;
  env.skyTop = {0.0f, 0.2f, 1.0f};
  env.skyHorizon = {1.0f, 1.0f, 1.0f};
  env.fogStart = 10.0f;
  env.fogEnd = 20.0f;

  const glm::vec3 red(0.9f, 0.2f, 0.1f), green(0.1f, 0.8f, 0.2f);
  eng::Material unlit{"Unlit", glm::vec4(1.0f)};
  unlit.unlit = true;
  std::vector<std::shared_ptr<const eng::Mesh>> merged;
  const auto box = [&](const char* name, glm::vec3 at, float size, glm::vec3 colour) {
    eng::MeshBuilder b;  // the colour comes from the vertices, the material is white
    b.Add(eng::MeshShape::Box, eng::Placement(glm::vec3(0), {}, glm::vec3(size)), glm::vec4(colour, 1.0f));
    SceneObject* o = SceneObject::Create(name);
    o->SetPosition(at);
    merged.push_back(b.Build(name));
    o->AddComponent<eng::MeshRenderer>(merged.back(), std::vector{unlit});
  };
  BuildScene([&](eng::Scene&) {
    SceneObject::Create("Camera")->AddComponent<eng::Camera>();
    box("Near", {-1.2f, 0.0f, 5.0f}, 1.0f, red);      // inside the fog's start: its own colour
    box("Far", {0.0f, 0.0f, 40.0f}, 4.0f, red);       // past the fog's end: the horizon's colour
    box("Behind", {0.0f, 0.0f, -10.0f}, 1.0f, red);   // culled
    box("Aside", {100.0f, 0.0f, 5.0f}, 1.0f, red);    // culled
    SceneObject* canvas = SceneObject::Create("Canvas");
    canvas->AddComponent<eng::Canvas>();
    canvas->AddComponent<eng::UiRect>();
    auto* disc = UiBox("Disc", canvas, {100, 1400}, {200, 200})->AddComponent<eng::Image>();
    disc->color = glm::vec4(green, 1);
    disc->sprite = eng::kSpriteCircle;
    auto* ring = UiBox("Ring", canvas, {700, 1400}, {200, 200})->AddComponent<eng::Image>();
    ring->color = glm::vec4(green, 1);
    ring->sprite = eng::kSpriteRing;
  });
  gl->CaptureNextFrame();
  Tick();
  const eng::Screenshot& shot = gl->lastCapture();
  ASSERT_FALSE(shot.empty());
  if (const char* dir = std::getenv("GLIDER_SAVE_FRAMES")) shot.SaveBmp(std::string(dir) + "/desktop_sky.bmp");
  EXPECT_EQ(gl->lastStats().culled, 2u);
  // The drawn boxes' vertex arrays were made for their buffers and freed once there; the culled
  // ones' were never made.
  for (const auto& mesh : merged) EXPECT_FALSE(mesh->vertexDataMade()) << mesh->name();

  // The top row looks 30 degrees up (half the vertical field of view): sqrt(sin 30) of the way up.
  const glm::vec3 top = glm::mix(env.skyHorizon, env.skyTop, std::sqrt(std::sin(glm::radians(29.9f))));
  const glm::ivec2 logical(1080, 1920);
  struct Probe {
    const char* what;
    glm::vec2 at;
    glm::vec3 colour;
    int tolerance;
  };
  const Probe probes[] = {
      {"near box in its vertex colour, unlit, unfogged", {140, 960}, red, 3},
      {"far box fogged into the horizon", {540, 960}, env.skyHorizon, 3},
      {"sky at the top", {540, 1918}, top, 8},
      {"sky below the horizon", {540, 4}, env.skyHorizon, 3},
      {"disc centre", {200, 1500}, green, 3},
      {"ring rim", {700 + 100 + 88, 1500}, green, 3},
  };
  for (const Probe& p : probes) {
    SCOPED_TRACE(p.what);
    EXPECT_LE(Diff(shot.AtScreenPoint(p.at, logical), p.colour), p.tolerance);
  }
  // The disc leaves its rectangle's corners to the sky; the ring leaves its middle.
  EXPECT_GT(Diff(shot.AtScreenPoint({104, 1404}, logical), green), 40);
  EXPECT_GT(Diff(shot.AtScreenPoint({800, 1500}, logical), green), 40);
  EXPECT_FALSE(log().Contains("OpenGL error")) << LogText();
  world().GetSystem<eng::RenderSystem>().SetRenderer(nullptr);
}

TEST_F(DesktopTest, UiIsDrawnInBatchesOfOneProgramKeepingOverlapsInOrder) {
  auto window = DesktopWindow::Open(world(), {});
  ASSERT_TRUE(window) << LogText();
  GlRenderer* gl = InstallRenderer(*window);
  ASSERT_TRUE(gl) << LogText();
  const glm::vec3 green(0.1f, 0.8f, 0.2f), white(1.0f), red(0.9f, 0.2f, 0.1f), blue(0.1f, 0.2f, 0.9f);
  BuildScene([&](eng::Scene&) {
    SceneObject::Create("Camera")->AddComponent<eng::Camera>()->background = glm::vec4(0, 0, 0, 1);
    SceneObject* canvas = SceneObject::Create("Canvas");
    canvas->AddComponent<eng::Canvas>();
    canvas->AddComponent<eng::UiRect>();
    const auto image = [&](const char* name, glm::vec2 at, glm::vec2 size, glm::vec3 colour, const char* sprite) {
      auto* i = UiBox(name, canvas, at, size)->AddComponent<eng::Image>();
      i->color = glm::vec4(colour, 1);
      if (sprite) i->sprite = sprite;
    };
    image("Panel", {100, 100}, {400, 400}, green, nullptr);
    image("Disc", {200, 200}, {200, 200}, white, eng::kSpriteCircle);  // over the panel
    image("Mark", {260, 260}, {80, 80}, red, nullptr);                 // over the disc: after it
    image("Apart", {700, 100}, {200, 200}, blue, nullptr);             // overlaps nothing
    image("Dot", {700, 700}, {200, 200}, white, eng::kSpriteCircle);   // overlaps nothing
  });
  gl->CaptureNextFrame();
  Tick();
  const eng::Screenshot& shot = gl->lastCapture();
  ASSERT_FALSE(shot.empty());
  // Panel and Apart, Disc and Dot, then Mark: three draws for two programs.
  EXPECT_EQ(gl->lastStats().uiDrawCalls, 3u);
  const glm::ivec2 logical(1080, 1920);
  EXPECT_LE(Diff(shot.AtScreenPoint({300, 300}, logical), red), 3);
  EXPECT_LE(Diff(shot.AtScreenPoint({300, 220}, logical), white), 3);
  EXPECT_LE(Diff(shot.AtScreenPoint({120, 120}, logical), green), 3);
  EXPECT_LE(Diff(shot.AtScreenPoint({800, 200}, logical), blue), 3);
  EXPECT_LE(Diff(shot.AtScreenPoint({800, 800}, logical), white), 3);
  world().GetSystem<eng::RenderSystem>().SetRenderer(nullptr);
}

// A clip rectangle cuts the images and texts below it at its edge: a bar sliding past a button's
// end stops there, a disc half outside shows its inside half, a text runs out at the edge.
TEST_F(DesktopTest, AClipRectangleCutsWhatIsDrawnBelowItAtItsEdge) {
  auto window = DesktopWindow::Open(world(), {});
  ASSERT_TRUE(window) << LogText();
  GlRenderer* gl = InstallRenderer(*window);
  ASSERT_TRUE(gl) << LogText();
  const glm::vec3 black(0.0f), orange(0.95f, 0.65f, 0.2f), white(1.0f);
  BuildScene([&](eng::Scene&) {
    SceneObject::Create("Camera")->AddComponent<eng::Camera>()->background = glm::vec4(0, 0, 0, 1);
    SceneObject* canvas = SceneObject::Create("Canvas");
    canvas->AddComponent<eng::Canvas>();
    canvas->AddComponent<eng::UiRect>();
    SceneObject* button = UiBox("Button", canvas, {200, 200}, {400, 200});
    button->AddComponent<eng::Image>()->color = glm::vec4(orange, 1);
    button->AddComponent<eng::RectClip>();
    UiBox("Shine", button, {360, 20}, {100, 160})->AddComponent<eng::Image>()->color = glm::vec4(white, 1);
    auto* disc = UiBox("Disc", button, {-60, 40}, {120, 120})->AddComponent<eng::Image>();
    disc->color = glm::vec4(white, 1);
    disc->sprite = eng::kSpriteCircle;
    auto* text = UiBox("Text", button, {300, 500}, {400, 100})->AddComponent<eng::Text>();
    text->text = "XXXX";  // wholly above the button: cut away
    text->fontSize = 80;
    text->color = glm::vec4(white, 1);
  });
  gl->CaptureNextFrame();
  Tick();
  const eng::Screenshot& shot = gl->lastCapture();
  ASSERT_FALSE(shot.empty());
  const glm::ivec2 logical(1080, 1920);
  EXPECT_LE(Diff(shot.AtScreenPoint({580, 300}, logical), white), 3);   // the shine inside the button
  EXPECT_LE(Diff(shot.AtScreenPoint({630, 300}, logical), black), 3);   // and not past its end
  EXPECT_LE(Diff(shot.AtScreenPoint({220, 300}, logical), white), 3);   // the disc's inside half
  EXPECT_LE(Diff(shot.AtScreenPoint({180, 300}, logical), black), 3);   // its outside half cut
  EXPECT_LE(Diff(shot.AtScreenPoint({400, 300}, logical), orange), 3);  // the button itself
  int lit = 0;
  for (int x = 500; x < 900; x += 4)
    for (int y = 700; y < 800; y += 4) lit += Diff(shot.AtScreenPoint({x, y}, logical), black) > 3;
  EXPECT_EQ(lit, 0);  // the text outside the clip left no pixel
  world().GetSystem<eng::RenderSystem>().SetRenderer(nullptr);
}

TEST_F(DesktopTest, TheGlyphCacheLaysTextOutAndDrawsEachCharacterOnce) {
  auto window = DesktopWindow::Open(world(), {});
  ASSERT_TRUE(window) << LogText();
  auto gl = GlRenderer::Create(*window);
  ASSERT_TRUE(gl) << LogText();
  eng::GlyphAtlas& atlas = gl->glyphs();
  if (!atlas.ok()) GTEST_SKIP() << "no UI font installed";
  std::vector<eng::GlyphAtlas::Quad> quads;
  const glm::ivec2 one = atlas.Layout("12 米", 40, 0, eng::TextLineAlign::Left, quads);
  EXPECT_EQ(quads.size(), 3u);  // the space has no picture
  const std::size_t cached = atlas.glyphCount();
  EXPECT_EQ(cached, 4u);
  // A running count reuses the characters it has: nothing new is drawn.
  const glm::ivec2 two = atlas.Layout("21 米", 40, 0, eng::TextLineAlign::Left, quads);
  EXPECT_EQ(atlas.glyphCount(), cached);
  EXPECT_EQ(two, one);
  EXPECT_LT(quads[0].max.x, quads[1].min.x + 1.0f);  // left to right

  struct Case {
    const char* what;
    const char* text;
    int wrapInGlyphs;  // the wrap width in the width of one Chinese character (0: none)
    eng::TextLineAlign align;
    int lines;
  };
  const Case cases[] = {
      {"one line", "一二三四", 0, eng::TextLineAlign::Left, 1},
      {"a line break", "一二\n三四", 0, eng::TextLineAlign::Left, 2},
      {"wrapped before the overflowing character", "一二三四五", 2, eng::TextLineAlign::Left, 3},
      {"centred lines", "一二三\n四", 0, eng::TextLineAlign::Center, 2},
  };
  atlas.Layout("一", 40, 0, eng::TextLineAlign::Left, quads);
  const float glyph = quads.at(0).max.x - quads.at(0).min.x;
  const glm::ivec2 single = atlas.Layout("一", 40, 0, eng::TextLineAlign::Left, quads);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const int wrap = c.wrapInGlyphs > 0 ? static_cast<int>(c.wrapInGlyphs * single.x + single.x / 2) : 0;
    const glm::ivec2 block = atlas.Layout(c.text, 40, wrap, c.align, quads);
    EXPECT_EQ(block.y, c.lines * single.y);
    if (wrap > 0) {
      EXPECT_LE(block.x, wrap);
    }
    if (c.align == eng::TextLineAlign::Center) {
      // "四" sits under the middle of "一二三".
      const eng::GlyphAtlas::Quad& last = quads.back();
      EXPECT_NEAR(0.5f * (last.min.x + last.max.x), 0.5f * static_cast<float>(block.x), glyph);
      EXPECT_GT(last.min.y, quads.front().min.y);
    }
  }
}

TEST_F(DesktopTest, WindowEventsBecomeInputOnTheLogicalScreen) {
  auto window = DesktopWindow::Open(world(), {});
  ASSERT_TRUE(window) << LogText();
  ASSERT_EQ(window->size(), glm::ivec2(540, 960));
  Settle();
  Input& input = Input::Of(world());
  auto push = [&](SDL_Event e) {
    ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError();
  };
  auto mouse = [&](Uint32 type, int x, int y, Uint32 which = 0) {
    SDL_Event e{};
    e.type = type;
    if (type == SDL_MOUSEMOTION) {
      e.motion.windowID = window->windowId();
      e.motion.which = which;
      e.motion.x = x, e.motion.y = y;
    } else {
      e.button.windowID = window->windowId();
      e.button.which = which;
      e.button.button = SDL_BUTTON_LEFT;
      e.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
      e.button.x = x, e.button.y = y;
    }
    push(e);
  };
  auto frame = [&] {
    window->PumpEvents();
    Tick();
  };

  // Window point (135, 240) of a 540 x 960 window: its pixel centre, doubled, y from the bottom.
  mouse(SDL_MOUSEBUTTONDOWN, 135, 240);
  frame();
  ASSERT_EQ(input.touchCount(), 1);
  EXPECT_EQ(input.GetTouch(0).fingerId, Input::kMouseTouchId);
  EXPECT_EQ(input.GetTouch(0).phase, eng::TouchPhase::Began);
  EXPECT_EQ(input.GetTouch(0).position, glm::vec2(271, 1439));
  EXPECT_TRUE(input.GetMouseButtonDown(eng::MouseButton::Left));

  mouse(SDL_MOUSEMOTION, 269, 479);
  mouse(SDL_MOUSEMOTION, 0, 0, SDL_TOUCH_MOUSEID);  // made up by SDL from a finger: not the mouse
  frame();
  ASSERT_EQ(input.touchCount(), 1);
  EXPECT_EQ(input.GetTouch(0).phase, eng::TouchPhase::Moved);
  EXPECT_EQ(input.GetTouch(0).position, glm::vec2(539, 961));
  EXPECT_EQ(input.mousePosition(), glm::vec2(539, 961));

  mouse(SDL_MOUSEBUTTONUP, 269, 479);
  frame();
  ASSERT_EQ(input.touchCount(), 1);
  EXPECT_EQ(input.GetTouch(0).phase, eng::TouchPhase::Ended);

  // A finger: normalised window coordinates, its own touch id.
  SDL_Event finger{};
  finger.type = SDL_FINGERDOWN;
  finger.tfinger.touchId = 1;
  finger.tfinger.fingerId = 77;
  finger.tfinger.x = 0.25f;
  finger.tfinger.y = 0.75f;
  push(finger);
  frame();
  ASSERT_EQ(input.touchCount(), 1);
  EXPECT_EQ(input.GetTouch(0).fingerId, 0);
  EXPECT_EQ(input.GetTouch(0).position, glm::vec2(270, 480));

  // Keys by position; a repeat is no new press.
  SDL_Event key{};
  key.type = SDL_KEYDOWN;
  key.key.windowID = window->windowId();
  key.key.state = SDL_PRESSED;
  key.key.keysym.scancode = SDL_SCANCODE_W;
  push(key);
  frame();
  EXPECT_TRUE(input.GetKeyDown(eng::Key::W));
  EXPECT_EQ(input.GetAxis("Vertical"), 1.0f);
  key.key.repeat = 1;
  push(key);
  frame();
  EXPECT_FALSE(input.GetKeyDown(eng::Key::W));
  EXPECT_TRUE(input.GetKey(eng::Key::W));

  SDL_Event close{};
  close.type = SDL_WINDOWEVENT;
  close.window.windowID = window->windowId();
  close.window.event = SDL_WINDOWEVENT_CLOSE;
  push(close);
  window->PumpEvents();
  EXPECT_TRUE(world().quitRequested());
}

TEST_F(DesktopTest, RunDesktopRunsRealFramesUntilTheGameQuitsAndHandsTheBackendsBack) {
  BuildScene([](eng::Scene&) { SceneObject::Create("Camera")->AddComponent<eng::Camera>(); });
  eng::DesktopOptions options;
  options.maxFrames = 3;
  int calls = 0;
  EXPECT_EQ(eng::RunDesktop(world(), options, [&] { ++calls; }), 0) << LogText();
  EXPECT_EQ(world().frameCount(), 3u);
  EXPECT_EQ(calls, 3);
  EXPECT_GT(world().deltaTime(), 0.0f);
  EXPECT_LE(world().deltaTime(), 0.1f);

  // Again, with a new window, until the game quits in its fifth frame.
  EXPECT_EQ(eng::RunDesktop(world(), {}, [&] { if (world().frameCount() == 5) world().Quit(); }), 0) << LogText();
  EXPECT_EQ(world().frameCount(), 5u);
  EXPECT_NE(dynamic_cast<eng::NullRenderer*>(&world().GetSystem<eng::RenderSystem>().renderer()), nullptr);
  EXPECT_NE(dynamic_cast<eng::NullAudioBackend*>(&world().GetSystem<eng::AudioSystem>().backend()), nullptr);
}

// A pacing that holds at the end (a replay's): one frame a pass until the game quits, then the
// window stays with its last frame, drawn again as the overlay changes, until it is closed.
class HoldingPacing final : public eng::FramePacing {
 public:
  explicit HoldingPacing(eng::World& world) : world_(world) {}
  int FramesNow(double) override { return 1; }
  void BeforeFrame() override {}
  std::string Title() override {
    if (world_.quitRequested() && ++heldPasses == 12) {
      // The player closes the window.
      SDL_Event close{};
      close.type = SDL_QUIT;
      SDL_PushEvent(&close);
    }
    return "held";
  }
  std::string Overlay() override {
    return world_.quitRequested() ? "at the end " + std::to_string(heldPasses) : "frame " + std::to_string(world_.frameCount());
  }
  bool HoldWhenDone() override { return true; }
  int heldPasses = 0;

 private:
  eng::World& world_;
};

TEST_F(DesktopTest, APacingThatHoldsKeepsTheWindowOnItsLastFrameUntilClosed) {
  BuildScene([](eng::Scene&) {
    SceneObject::Create("Camera")->AddComponent<eng::Camera>();
    SceneObject* canvas = SceneObject::Create("Canvas");
    canvas->AddComponent<eng::Canvas>();
    canvas->AddComponent<eng::UiRect>();
    UiBox("Corner", canvas, {0, 1700}, {600, 220})->AddComponent<eng::Image>()->color = {0.2f, 0.6f, 0.9f, 1};
  });
  HoldingPacing pacing(world());
  eng::DesktopOptions options;
  options.pacing = &pacing;
  options.audio = false;
  auto runner = eng::DesktopRunner::Create(world(), options);
  ASSERT_TRUE(runner) << LogText();
  EXPECT_EQ(runner->Run([&] { if (world().frameCount() == 5) world().Quit(); }), 5u);
  EXPECT_EQ(world().frameCount(), 5u) << "no frame runs while held";
  EXPECT_EQ(pacing.heldPasses, 12);
  // The last frame was drawn again while held, saying so.
  EXPECT_TRUE(runner->renderer().overlayText().starts_with("at the end ")) << runner->renderer().overlayText();

  // The overlay is drawn after the picture is read back: screenshots never hold it.
  GlRenderer& gl = runner->renderer();
  auto draw = [&] {
    gl.CaptureNextFrame();
    world().GetSystem<eng::RenderSystem>().Render(world());
    return gl.lastCapture().rgba;
  };
  gl.SetOverlaySource([] { return std::string("frame 5/5  0.1 s\nx1  paused at the end"); });
  const std::vector<std::uint8_t> with = draw();
  gl.SetOverlaySource(nullptr);
  const std::vector<std::uint8_t> without = draw();
  ASSERT_FALSE(with.empty());
  EXPECT_TRUE(with == without);
}

// No X server behind DISPLAY: a clear error and a failing exit code, no crash.
using NoDisplayTest = eng::testing::WorldTest;

// The error names the display that is not there, whether SDL was told its driver or chose one.
TEST_F(NoDisplayTest, RunDesktopWithoutADisplayLogsAndFails) {
  for (const char* driver : {"x11", static_cast<const char*>(nullptr)}) {
    SCOPED_TRACE(driver ? driver : "SDL's choice");
    log().Clear();
    ScopedEnv display("DISPLAY", ":65000");
    ScopedEnv wayland("WAYLAND_DISPLAY", nullptr);
    ScopedEnv video("SDL_VIDEODRIVER", driver);
    EXPECT_EQ(eng::RunDesktop(world(), {}), 1);
    const std::vector<std::string> errors = log().texts(eng::LogLevel::Error);
    ASSERT_EQ(errors.size(), 1u) << log().lines().size();
    EXPECT_EQ(errors[0].rfind("desktop: cannot open the display (DISPLAY=:65000; ", 0), 0u) << errors[0];
    EXPECT_NE(errors[0].find("); run with --headless"), std::string::npos) << errors[0];
    EXPECT_EQ(world().frameCount(), 0u);
  }
}

}  // namespace
