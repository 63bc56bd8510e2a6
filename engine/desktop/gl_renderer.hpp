#pragma once
// The desktop's drawing backend: OpenGL 3.3 core into the window's context.
//
// Each frame: the logical screen's box in the window (aspect kept, black bars outside) is cleared
// with the camera's background; the 3D scene is drawn from the main camera (opaque meshes sorted by
// mesh and material, the sky gradient behind them where the world's Environment asks for one, line
// strips as camera-facing bands, then blended meshes far to near), lit by the Environment's
// directional light plus ambient and faded by its fog; meshes wholly outside the camera's view are
// skipped. Then the UI draw list on top in screen space (images as rectangles of their colour, or
// the built-in round shapes, texts as glyph quads from the glyph cache, each cut to its clip
// rectangle), with the opacity the canvas groups give; then the frame is shown. With a render scale
// below 1 the 3D scene is drawn into an offscreen buffer of
// that fraction of the box's pixels and stretched over the box, each of its pixels a block of the
// window's, before the UI is drawn at the window's own resolution: the rasteriser's per-pixel work
// on the scene falls with the square of the scale while texts and shapes stay sharp. (A smoothing
// filter for the stretch would cost the software rasteriser more than the smaller scene saves.)
//
// Meshes go to the GPU once per Mesh::id() when their renderer is first active (in view or not;
// a renderer's far mesh with it)
// and are dropped when no renderer has had them for a few seconds; texts
// are glyph quads from one cache texture. Colours are written as given (no gamma conversion). No pictures are
// loaded on the desktop, so an image's sprite name is not looked up, and every text uses the UI
// font (FindUiFont) whatever its font name.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include <glm/glm.hpp>

#include "engine/desktop/gl_api.hpp"
#include "engine/desktop/glyph_atlas.hpp"
#include "engine/render/renderer.hpp"

struct SDL_Window;

namespace eng {

class DesktopWindow;
struct UiDrawItem;
struct UiArea;

// Pixels read back from a drawn frame: the logical screen's box, in drawable pixels.
struct Screenshot {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> rgba;  // rows bottom-up, 4 bytes per pixel

  bool empty() const { return rgba.empty(); }
  // Origin at the bottom left; (0, 0, 0, 0) outside.
  glm::u8vec4 At(int x, int y) const;
  // The pixel under a logical screen point of a `logical`-sized screen.
  glm::u8vec4 AtScreenPoint(glm::vec2 point, glm::ivec2 logical) const;
  // Writes a BMP file (for looking at a test's frame); false, logged, on failure.
  bool SaveBmp(const std::string& path) const;
  // Writes an 8-bit RGB PNG file, top row first; false, logged, on failure.
  bool SavePng(const std::string& path) const;
  // Reads a PNG file written by SavePng (or any 8-bit RGB/RGBA PNG); empty, logged, on failure.
  static Screenshot LoadPng(const std::string& path);
};

class GlRenderer final : public Renderer {
  struct Private {};

 public:
  // The default Environment's light: the way it travels, world space (from above, the left and
  // behind the camera), and its ambient and diffuse shares.
  static constexpr glm::vec3 kLightDirection{0.35f, -0.8f, 0.5f};
  static constexpr float kAmbient = 0.45f;  // light on faces turned away from it, 0..1
  static constexpr float kDiffuse = 0.55f;  // added on faces turned to it

  // What the last frame drew of the 3D scene.
  struct Stats {
    std::size_t drawCalls = 0;  // mesh parts and line bands
    std::size_t culled = 0;     // mesh renderers outside the view
    std::size_t triangles = 0;
    std::size_t uiDrawCalls = 0;  // batches of the UI
  };

  // Needs the window's context current (it is after DesktopWindow::Open). Null, with an error
  // logged, when an entry point is missing or a shader does not build. `fontPath` as FindUiFont.
  static std::unique_ptr<GlRenderer> Create(DesktopWindow& window, const std::string& fontPath = {});
  GlRenderer(Private, DesktopWindow& window);
  ~GlRenderer() override;
  GlRenderer(const GlRenderer&) = delete;
  GlRenderer& operator=(const GlRenderer&) = delete;

  void DrawFrame(World& world, const FrameView& view) override;

  // The share of the box's width and height the 3D scene is drawn at, clamped to [kMinRenderScale, 1];
  // 1 draws it straight into the window.
  static constexpr float kMinRenderScale = 0.25f;
  void SetRenderScale(float scale);
  float renderScale() const { return renderScale_; }

  // A line of the window's own (a replay's frame, time and speed), asked for as each frame is
  // drawn and drawn in the window's top left corner (over the bars or the game) after the frame is
  // read back for a screenshot: never part of the pictures. Empty text or no source: none.
  void SetOverlaySource(std::function<std::string()> source) { overlaySource_ = std::move(source); }
  // The text the last frame drawn showed.
  const std::string& overlayText() const { return overlay_; }

  // The next frame is read back (before it is shown) into lastCapture().
  void CaptureNextFrame() { captureNext_ = true; }
  const Screenshot& lastCapture() const { return capture_; }

  // The brightness factor a face with unit world normal `normal` is drawn with under `environment`.
  static float Lighting(const glm::vec3& normal, const Environment& environment = {});

  const Stats& lastStats() const { return stats_; }

  std::size_t gpuMeshCount() const { return meshes_.size(); }
  GlyphAtlas& glyphs() { return *glyphs_; }

 private:
  struct GpuMesh {
    GLuint vao = 0;
    GLuint vbo = 0;
    GLuint ebo = 0;
    std::uint64_t lastUsed = 0;
  };
  struct Part {
    const MeshDraw* draw;
    std::size_t submesh;
    float depth;  // distance in front of the camera (blended parts are drawn far to near)
    const GpuMesh* gpu;
  };
  struct MeshProgram {
    GLuint id = 0;
    GLint mvp = -1, model = -1, normalMatrix = -1, colour = -1, light = -1, lit = -1;
    GLint camera = -1, fog = -1, fogColour = -1, grid = -1, gridColour = -1;
    bool litNow = true;  // what its light uniform holds
  };
  struct SkyProgram {
    GLuint id = 0;
    GLint inverseViewProjection = -1, top = -1, horizon = -1, rows = -1;
  };
  struct UiProgram {
    GLuint id = 0;
    GLint projection = -1, texture = -1;
  };
  // The UI programs: plain rectangles, built-in shapes, glyphs.
  enum { kUiFlat, kUiShape, kUiGlyph, kUiProgramCount };
  // One corner of a UI quad: logical screen position, texture coordinate, colour, and the shape
  // (kind as BuiltinShape, size in drawable pixels).
  struct UiVertex {
    float x, y, u, v;
    float r, g, b, a;
    float kind, width, height;
  };
  // A program switch costs the software rasteriser far more than a draw (some 50 microseconds
  // against 8 for a draw of the same program), so the frame's UI is drawn in as few batches of one
  // program as the order of overlapping items allows: an item joins the first batch of its program
  // that comes at or after the last batch holding an earlier item it overlaps.
  struct UiBatch {
    int program;
    std::size_t first, count;  // vertices in uiOrdered_
    std::size_t filled;        // while they are copied there
  };
  // One item's vertices in uiVertices_ (the order they were added), the batch it joined and its
  // bounds on the logical screen.
  struct UiPiece {
    int batch;
    std::size_t first, count;
    glm::vec2 min, max;
  };

  bool Init(const std::string& fontPath);
  // Makes the offscreen buffer for a `box`-sized scene at renderScale_ (again when the size
  // changed); false, logged once, when the driver refuses it (the scene is then drawn unscaled).
  bool PrepareSceneBuffer(glm::ivec2 box);
  void ReleaseSceneBuffer();
  GLuint Compile(const char* name, const char* vertex, const char* fragment);
  GpuMesh* Upload(const Mesh& mesh, std::uint64_t frame);
  void DrawScene(const FrameView& view);
  void DrawSky(const Environment& environment, const glm::mat4& viewProjection);
  void DrawMeshPart(const Part& part, const glm::mat4& viewProjection);
  void SetLight(const Environment& environment, bool lit);
  // Makes the plain or the grid program current (mesh_).
  void UseMeshProgram(bool grid);
  void DrawLines(const FrameView& view, const glm::mat4& viewProjection, bool blendedPass);
  void DrawUi(World& world, const FrameView& view, float pixelsPerUnit);
  // Over the whole window, in its drawable pixels.
  void DrawOverlay(glm::ivec2 drawable);
  // Draws the UI vertices gathered (uiVertices_, uiPieces_, uiBatches_), on a screen of `screen`
  // units.
  void DrawUiBatches(glm::vec2 screen);
  // Append an item's vertices to the frame's UI vertices and give it its batch (AddPiece).
  // `clip` (logical screen, or null) cuts the quad, its texture coordinates with it.
  void AddQuad(glm::vec2 min, glm::vec2 max, const glm::vec4& colour, int shape, float pixelsPerUnit,
               const UiArea* clip);
  void AddText(const UiDrawItem& item, float pixelsPerUnit);
  void AddPiece(int program, std::size_t vertices);
  void Capture(int x, int y, int width, int height);
  void CheckErrors();
  void Release();

  GlApi gl_;
  SDL_Window* window_;
  std::weak_ptr<const void> context_;  // expires with the window's GL context
  MeshProgram meshPrograms_[2];  // plain, and with the ground's grid
  MeshProgram* mesh_ = &meshPrograms_[0];  // the one in use
  bool usedNow_ = false;                    // mesh_ is the GL program in use
  UiProgram uiPrograms_[kUiProgramCount];
  SkyProgram skyProgram_;
  GLuint skyVao_ = 0;
  Stats stats_;
  const Environment* environment_ = nullptr;  // of the frame being drawn
  std::unordered_map<std::uint64_t, GpuMesh> meshes_;
  GLuint lineVao_ = 0, lineVbo_ = 0;
  std::unique_ptr<GlyphAtlas> glyphs_;
  GLuint uiVao_ = 0, uiVbo_ = 0;
  std::vector<GlyphAtlas::Quad> glyphQuads_;  // reused every text
  std::vector<UiVertex> uiVertices_;          // reused every frame
  std::vector<UiVertex> uiOrdered_;           // the same, batch by batch
  std::vector<UiPiece> uiPieces_;
  std::vector<UiBatch> uiBatches_;
  glm::mat4 uiProjection_{0.0f};  // what the UI programs' projection uniforms hold
  // Reused every frame.
  std::vector<Part> opaque_;
  std::vector<Part> blended_;
  std::vector<glm::vec3> lineVertices_;
  float renderScale_ = 1.0f;
  GLuint sceneFbo_ = 0, sceneColour_ = 0, sceneDepth_ = 0;
  glm::ivec2 sceneSize_{0};
  bool sceneBufferFailed_ = false;
  bool captureNext_ = false;
  std::function<std::string()> overlaySource_;
  std::string overlay_;
  Screenshot capture_;
  bool errorLogged_ = false;
};

}  // namespace eng
