#include "engine/desktop/gl_renderer.hpp"

#include <SDL.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstddef>
#include <cstring>
#include <limits>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>

#include "engine/core/log.hpp"
#include "engine/core/scene_object.hpp"
#include "engine/desktop/desktop_window.hpp"
#include "engine/desktop/screen_fit.hpp"
#include "engine/ui/ui.hpp"

namespace eng {
namespace {

// Caches keep what was used in the last few seconds of frames and are swept now and then.
constexpr std::uint64_t kKeepFrames = 300;
constexpr std::uint64_t kSweepEvery = 60;

// Light, the material's colour and fog are worked out per vertex and the fragment shader only
// passes the colour on (the scene is faceted primitives; the software rasteriser pays for every
// instruction per pixel; its cost per pixel outweighs the one per triangle, which is why the grass
// is geometry cut into tiles). Materials with a grid use a second program built with GRID defined:
// its pattern, and so its fog, are worked out per pixel.
const char* const kMeshVertex = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec4 aColour;
uniform mat4 uMvp;
uniform mat4 uModel;
uniform mat3 uNormalMatrix;
uniform vec3 uToLight;
uniform vec2 uLight;  // ambient, diffuse; (1, 0) draws unlit
uniform vec4 uColour;
uniform vec3 uCamera;
uniform vec3 uFog;  // start, 1 / (end - start), on (1) or off (0)
uniform vec3 uFogColour;
out vec4 vColour;
#ifdef GRID
out vec3 vWorld;
#endif
void main() {
  float d = max(dot(normalize(uNormalMatrix * aNormal), uToLight), 0.0);
  vec3 lit = aColour.rgb * (uLight.x + uLight.y * d) * uColour.rgb;
  vec3 world = (uModel * vec4(aPosition, 1.0)).xyz;
#ifdef GRID
  vWorld = world;
  vColour = vec4(lit, aColour.a * uColour.a);
#else
  float f = clamp((distance(world, uCamera) - uFog.x) * uFog.y, 0.0, 1.0) * uFog.z;
  vColour = vec4(mix(lit, uFogColour, f * f), aColour.a * uColour.a);
#endif
  gl_Position = uMvp * vec4(aPosition, 1.0);
}
)";

const char* const kMeshFragment = R"(
in vec4 vColour;
out vec4 oColour;
#ifdef GRID
in vec3 vWorld;
uniform vec3 uCamera;
uniform vec3 uFog;
uniform vec3 uFogColour;
uniform vec2 uGrid;  // spacing in metres, strength
uniform vec3 uGridColour;
#endif
void main() {
#ifdef GRID
  vec3 c = vColour.rgb;
  vec2 cell = vWorld.xz / uGrid.x;
  vec2 w = fwidth(cell);
  vec2 edge = abs(fract(cell - 0.5) - 0.5) / max(w, vec2(1e-4));
  float line = 1.0 - min(min(edge.x, edge.y), 1.0);
  // Lines thinner than a pixel fade instead of shimmering.
  line *= clamp(1.5 - max(w.x, w.y) * 4.0, 0.0, 1.0);
  // Alternate bands along the flight line, a cheap texture that shows speed.
  c *= 1.0 - 0.05 * mod(floor(cell.y), 2.0);
  c = mix(c, uGridColour, line * uGrid.y);
  float f = clamp((distance(vWorld, uCamera) - uFog.x) * uFog.y, 0.0, 1.0) * uFog.z;
  oColour = vec4(mix(c, uFogColour, f * f), vColour.a);
#else
  oColour = vColour;
#endif
}
)";

// The sky: a strip of kSkyRows bands over the whole screen at the far plane; each corner's view
// ray gives its elevation, and the colour is blended between corners (cheap per pixel).
constexpr int kSkyRows = 24;
const char* const kSkyVertex = R"(#version 330 core
uniform mat4 uInverseViewProjection;
uniform vec3 uTop;
uniform vec3 uHorizon;
uniform float uRows;
out vec3 vColour;
void main() {
  float row = float(gl_VertexID / 2);
  vec2 p = vec2((gl_VertexID % 2) == 0 ? -1.0 : 1.0, -1.0 + 2.0 * row / uRows);
  vec4 nearPoint = uInverseViewProjection * vec4(p, -1.0, 1.0);
  vec4 farPoint = uInverseViewProjection * vec4(p, 1.0, 1.0);
  vec3 direction = farPoint.xyz / farPoint.w - nearPoint.xyz / nearPoint.w;
  float up = max(normalize(direction).y, 0.0);
  vColour = mix(uHorizon, uTop, sqrt(up));
  gl_Position = vec4(p, 1.0, 1.0);
}
)";

const char* const kSkyFragment = R"(#version 330 core
in vec3 vColour;
out vec4 oColour;
void main() { oColour = vec4(vColour, 1.0); }
)";

// The rows of the sky's strip (0 at the bottom of the screen .. kSkyRows at the top) between which
// it is drawn: one band beyond each row with a corner above the horizon, as the sky's vertex shader
// works out the corners. False when no corner is above it (the camera looks down steeply).
bool SkyBands(const glm::mat4& inverseViewProjection, int& first, int& last) {
  first = kSkyRows + 1;
  last = -1;
  for (int row = 0; row <= kSkyRows; ++row) {
    const float y = -1.0f + 2.0f * static_cast<float>(row) / static_cast<float>(kSkyRows);
    for (const float x : {-1.0f, 1.0f}) {
      const glm::vec4 nearPoint = inverseViewProjection * glm::vec4(x, y, -1.0f, 1.0f);
      const glm::vec4 farPoint = inverseViewProjection * glm::vec4(x, y, 1.0f, 1.0f);
      const glm::vec3 direction = glm::vec3(farPoint) / farPoint.w - glm::vec3(nearPoint) / nearPoint.w;
      if (direction.y > 0.0f) {
        first = std::min(first, row);
        last = std::max(last, row);
      }
    }
  }
  if (last < 0) return false;
  first = std::max(first - 1, 0);
  last = std::min(last + 1, kSkyRows);
  return true;
}

// UI: every rectangle, shape and glyph of a frame goes into one vertex buffer and is drawn in runs
// of the same program; each program does only its own kind's work per pixel (the software
// rasteriser runs both sides of a branch).
const char* const kUiVertex = R"(#version 330 core
layout(location = 0) in vec2 aPosition;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColour;
layout(location = 3) in vec3 aShape;  // kind (1 circle, 2 ring, 3 rounded rectangle), size in pixels
uniform mat4 uProjection;
out vec2 vUv;
out vec4 vColour;
flat out vec3 vShape;
void main() {
  vUv = aUv;
  vColour = aColour;
  vShape = aShape;
  gl_Position = uProjection * vec4(aPosition, 0.0, 1.0);
}
)";

const char* const kUiFlatFragment = R"(#version 330 core
in vec4 vColour;
out vec4 oColour;
void main() { oColour = vColour; }
)";

// Glyphs: coverage in the red channel of the glyph cache.
const char* const kUiGlyphFragment = R"(#version 330 core
in vec2 vUv;
in vec4 vColour;
uniform sampler2D uTexture;
out vec4 oColour;
void main() { oColour = vec4(vColour.rgb, vColour.a * texture(uTexture, vUv).r); }
)";

// Built-in shapes are cut out of the quad by their distance field, a pixel of soft edge wide.
const char* const kUiShapeFragment = R"(#version 330 core
in vec2 vUv;
in vec4 vColour;
flat in vec3 vShape;
out vec4 oColour;
void main() {
  vec2 px = (vUv - 0.5) * vShape.yz;  // pixels from the centre
  float r = 0.5 * min(vShape.y, vShape.z);
  float d;
  if (vShape.x < 1.5) {
    d = length(px) - r;
  } else if (vShape.x < 2.5) {
    d = abs(length(px) - r * 0.88) - r * 0.12;
  } else {
    float corner = min(0.3 * min(vShape.y, vShape.z), 20.0);
    vec2 q = abs(px) - (0.5 * vShape.yz - corner);
    d = length(max(q, 0.0)) + min(max(q.x, q.y), 0.0) - corner;
  }
  oColour = vec4(vColour.rgb, vColour.a * clamp(0.5 - d, 0.0, 1.0));
}
)";

glm::vec3 ToLight(const glm::vec3& direction) { return -glm::normalize(direction); }

// The UI shader's shape for an image's sprite name.
int BuiltinShape(const std::string& sprite) {
  if (sprite == kSpriteCircle) return 1;
  if (sprite == kSpriteRing) return 2;
  if (sprite == kSpriteRounded) return 3;
  return 0;
}

const Environment& DefaultEnvironment() {
  static const Environment e;
  return e;
}

// The six planes of a view-projection's frustum (Gribb and Hartmann), as (normal, offset) with the
// inside where dot(normal, p) + offset >= 0.
std::array<glm::vec4, 6> FrustumPlanes(const glm::mat4& m) {
  const glm::mat4 t = glm::transpose(m);
  std::array<glm::vec4, 6> planes = {t[3] + t[0], t[3] - t[0], t[3] + t[1], t[3] - t[1], t[3] + t[2], t[3] - t[2]};
  for (glm::vec4& p : planes) p /= glm::length(glm::vec3(p));
  return planes;
}

// Whether a mesh's bounds moved by `model` may show: false only when wholly outside one plane.
bool MayShow(const std::array<glm::vec4, 6>& planes, const Mesh& mesh, const glm::mat4& model) {
  const glm::vec3 centre = 0.5f * (mesh.boundsMin() + mesh.boundsMax());
  const glm::vec3 half = 0.5f * (mesh.boundsMax() - mesh.boundsMin());
  const glm::vec3 worldCentre(model * glm::vec4(centre, 1.0f));
  const glm::mat3 linear(model);
  // Half extents of the moved box along the world axes.
  const glm::vec3 extent = glm::abs(linear[0]) * half.x + glm::abs(linear[1]) * half.y + glm::abs(linear[2]) * half.z;
  for (const glm::vec4& p : planes) {
    const glm::vec3 n(p);
    if (glm::dot(n, worldCentre) + p.w < -glm::dot(glm::abs(n), extent)) return false;
  }
  return true;
}

}  // namespace

// ---- screenshot ------------------------------------------------------------------------------

glm::u8vec4 Screenshot::At(int x, int y) const {
  if (x < 0 || y < 0 || x >= width || y >= height) return glm::u8vec4(0);
  const std::size_t i =
      (static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)) * 4;
  return {rgba[i], rgba[i + 1], rgba[i + 2], rgba[i + 3]};
}

glm::u8vec4 Screenshot::AtScreenPoint(glm::vec2 p, glm::ivec2 logical) const {
  if (logical.x <= 0 || logical.y <= 0) return glm::u8vec4(0);
  const int x = static_cast<int>(std::floor(p.x * static_cast<float>(width) / static_cast<float>(logical.x)));
  const int y = static_cast<int>(std::floor(p.y * static_cast<float>(height) / static_cast<float>(logical.y)));
  return At(std::clamp(x, 0, width - 1), std::clamp(y, 0, height - 1));
}

bool Screenshot::SaveBmp(const std::string& path) const {
  if (empty()) return false;
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_RGBA32);
  if (!s) {
    Log::Warning("desktop: cannot save " + path + " (" + SDL_GetError() + ")");
    return false;
  }
  const std::size_t row = static_cast<std::size_t>(width) * 4;
  for (int y = 0; y < height; ++y)  // files go top-down
    std::memcpy(
        static_cast<std::uint8_t*>(s->pixels) + static_cast<std::size_t>(y) * static_cast<std::size_t>(s->pitch),
        rgba.data() + static_cast<std::size_t>(height - 1 - y) * row, row);
  const bool ok = SDL_SaveBMP(s, path.c_str()) == 0;
  if (!ok) Log::Warning("desktop: cannot save " + path + " (" + SDL_GetError() + ")");
  SDL_FreeSurface(s);
  return ok;
}

// ---- set-up ----------------------------------------------------------------------------------

GlRenderer::GlRenderer(Private, DesktopWindow& window) : window_(window.sdlWindow()), context_(window.contextLife()) {
  blended_.reserve(64);
  lineVertices_.reserve(256);
  uiVertices_.reserve(6 * 512);
  uiOrdered_.reserve(6 * 512);
  uiPieces_.reserve(128);
  uiBatches_.reserve(16);
}

std::unique_ptr<GlRenderer> GlRenderer::Create(DesktopWindow& window, const std::string& fontPath) {
  auto r = std::make_unique<GlRenderer>(Private{}, window);
  if (!r->Init(fontPath)) return nullptr;
  return r;
}

GLuint GlRenderer::Compile(const char* name, const char* vertex, const char* fragment) {
  auto shader = [&](GLenum type, const char* source) -> GLuint {
    const GLuint s = gl_.CreateShader(type);
    gl_.ShaderSource(s, 1, &source, nullptr);
    gl_.CompileShader(s);
    GLint ok = GL_FALSE;
    gl_.GetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (ok != GL_TRUE) {
      char info[1024] = {};
      gl_.GetShaderInfoLog(s, sizeof info, nullptr, info);
      Log::Error(std::string("desktop: the ") + name + " shader does not compile: " + info);
      gl_.DeleteShader(s);
      return 0;
    }
    return s;
  };
  const GLuint vs = shader(GL_VERTEX_SHADER, vertex);
  const GLuint fs = shader(GL_FRAGMENT_SHADER, fragment);
  if (!vs || !fs) {
    if (vs) gl_.DeleteShader(vs);
    if (fs) gl_.DeleteShader(fs);
    return 0;
  }
  const GLuint p = gl_.CreateProgram();
  gl_.AttachShader(p, vs);
  gl_.AttachShader(p, fs);
  gl_.LinkProgram(p);
  gl_.DeleteShader(vs);
  gl_.DeleteShader(fs);
  GLint ok = GL_FALSE;
  gl_.GetProgramiv(p, GL_LINK_STATUS, &ok);
  if (ok != GL_TRUE) {
    char info[1024] = {};
    gl_.GetProgramInfoLog(p, sizeof info, nullptr, info);
    Log::Error(std::string("desktop: the ") + name + " shaders do not link: " + info);
    gl_.DeleteProgram(p);
    return 0;
  }
  return p;
}

bool GlRenderer::Init(const std::string& fontPath) {
  if (context_.expired()) {
    Log::Error("desktop: the renderer needs an open window");
    return false;
  }
  std::string missing;
  if (!gl_.Load(missing)) {
    Log::Error("desktop: OpenGL function " + missing + " is missing; OpenGL 3.3 core is needed");
    return false;
  }
  const std::string plain = "#version 330 core\n", grid = "#version 330 core\n#define GRID 1\n";
  meshPrograms_[0].id = Compile("mesh", (plain + kMeshVertex).c_str(), (plain + kMeshFragment).c_str());
  meshPrograms_[1].id = Compile("grid", (grid + kMeshVertex).c_str(), (grid + kMeshFragment).c_str());
  uiPrograms_[kUiFlat].id = Compile("UI", kUiVertex, kUiFlatFragment);
  uiPrograms_[kUiShape].id = Compile("UI shape", kUiVertex, kUiShapeFragment);
  uiPrograms_[kUiGlyph].id = Compile("UI text", kUiVertex, kUiGlyphFragment);
  skyProgram_.id = Compile("sky", kSkyVertex, kSkyFragment);
  if (!meshPrograms_[0].id || !meshPrograms_[1].id || !uiPrograms_[kUiFlat].id || !uiPrograms_[kUiShape].id ||
      !uiPrograms_[kUiGlyph].id || !skyProgram_.id) {
    Release();
    return false;
  }
  for (MeshProgram& p : meshPrograms_) {
    p.mvp = gl_.GetUniformLocation(p.id, "uMvp");
    p.normalMatrix = gl_.GetUniformLocation(p.id, "uNormalMatrix");
    p.colour = gl_.GetUniformLocation(p.id, "uColour");
    p.light = gl_.GetUniformLocation(p.id, "uToLight");
    p.lit = gl_.GetUniformLocation(p.id, "uLight");
    p.model = gl_.GetUniformLocation(p.id, "uModel");
    p.camera = gl_.GetUniformLocation(p.id, "uCamera");
    p.fog = gl_.GetUniformLocation(p.id, "uFog");
    p.fogColour = gl_.GetUniformLocation(p.id, "uFogColour");
    p.grid = gl_.GetUniformLocation(p.id, "uGrid");
    p.gridColour = gl_.GetUniformLocation(p.id, "uGridColour");
  }
  skyProgram_.inverseViewProjection = gl_.GetUniformLocation(skyProgram_.id, "uInverseViewProjection");
  skyProgram_.top = gl_.GetUniformLocation(skyProgram_.id, "uTop");
  skyProgram_.horizon = gl_.GetUniformLocation(skyProgram_.id, "uHorizon");
  skyProgram_.rows = gl_.GetUniformLocation(skyProgram_.id, "uRows");
  gl_.GenVertexArrays(1, &skyVao_);  // the sky's corners come from gl_VertexID
  for (UiProgram& p : uiPrograms_) {
    p.projection = gl_.GetUniformLocation(p.id, "uProjection");
    p.texture = gl_.GetUniformLocation(p.id, "uTexture");
  }

  // Line bands: positions only; the normal attribute stays at a constant (lighting is off for them).
  gl_.GenVertexArrays(1, &lineVao_);
  gl_.GenBuffers(1, &lineVbo_);
  gl_.BindVertexArray(lineVao_);
  gl_.BindBuffer(GL_ARRAY_BUFFER, lineVbo_);
  gl_.EnableVertexAttribArray(0);
  gl_.VertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(glm::vec3), nullptr);
  gl_.DisableVertexAttribArray(1);
  gl_.DisableVertexAttribArray(2);

  // UI: the frame's corners (UiVertex), six a quad, written once a frame.
  gl_.GenVertexArrays(1, &uiVao_);
  gl_.GenBuffers(1, &uiVbo_);
  gl_.BindVertexArray(uiVao_);
  gl_.BindBuffer(GL_ARRAY_BUFFER, uiVbo_);
  constexpr GLsizei uiStride = sizeof(UiVertex);
  gl_.EnableVertexAttribArray(0);
  gl_.VertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, uiStride, reinterpret_cast<const void*>(offsetof(UiVertex, x)));
  gl_.EnableVertexAttribArray(1);
  gl_.VertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, uiStride, reinterpret_cast<const void*>(offsetof(UiVertex, u)));
  gl_.EnableVertexAttribArray(2);
  gl_.VertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, uiStride, reinterpret_cast<const void*>(offsetof(UiVertex, r)));
  gl_.EnableVertexAttribArray(3);
  gl_.VertexAttribPointer(3, 3, GL_FLOAT, GL_FALSE, uiStride, reinterpret_cast<const void*>(offsetof(UiVertex, kind)));
  gl_.BindVertexArray(0);

  glyphs_ = std::make_unique<GlyphAtlas>(gl_, FindUiFont(fontPath));
  CheckErrors();
  return true;
}

void GlRenderer::SetRenderScale(float scale) {
  renderScale_ = std::isfinite(scale) ? std::clamp(scale, kMinRenderScale, 1.0f) : 1.0f;
  sceneBufferFailed_ = false;
}

bool GlRenderer::PrepareSceneBuffer(glm::ivec2 box) {
  if (sceneBufferFailed_) return false;
  const glm::ivec2 size(std::max(1, static_cast<int>(std::lround(static_cast<float>(box.x) * renderScale_))),
                        std::max(1, static_cast<int>(std::lround(static_cast<float>(box.y) * renderScale_))));
  if (sceneFbo_ && size == sceneSize_) return true;
  ReleaseSceneBuffer();
  gl_.GenFramebuffers(1, &sceneFbo_);
  gl_.GenRenderbuffers(1, &sceneColour_);
  gl_.GenRenderbuffers(1, &sceneDepth_);
  gl_.BindRenderbuffer(GL_RENDERBUFFER, sceneColour_);
  gl_.RenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, size.x, size.y);
  gl_.BindRenderbuffer(GL_RENDERBUFFER, sceneDepth_);
  gl_.RenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, size.x, size.y);
  gl_.BindRenderbuffer(GL_RENDERBUFFER, 0);
  gl_.BindFramebuffer(GL_FRAMEBUFFER, sceneFbo_);
  gl_.FramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, sceneColour_);
  gl_.FramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, sceneDepth_);
  const GLenum status = gl_.CheckFramebufferStatus(GL_FRAMEBUFFER);
  gl_.BindFramebuffer(GL_FRAMEBUFFER, 0);
  if (status != GL_FRAMEBUFFER_COMPLETE) {
    char code[16];
    std::snprintf(code, sizeof code, "0x%04X", status);
    Log::Error(std::string("desktop: the scaled scene's buffer is refused (") + code + "); drawing at full size");
    ReleaseSceneBuffer();
    sceneBufferFailed_ = true;
    return false;
  }
  sceneSize_ = size;
  return true;
}

void GlRenderer::ReleaseSceneBuffer() {
  if (sceneFbo_) gl_.DeleteFramebuffers(1, &sceneFbo_);
  if (sceneColour_) gl_.DeleteRenderbuffers(1, &sceneColour_);
  if (sceneDepth_) gl_.DeleteRenderbuffers(1, &sceneDepth_);
  sceneFbo_ = sceneColour_ = sceneDepth_ = 0;
  sceneSize_ = glm::ivec2(0);
}

void GlRenderer::Release() {
  if (context_.expired()) return;  // the context took its objects with it
  ReleaseSceneBuffer();
  glyphs_.reset();
  if (uiVbo_) gl_.DeleteBuffers(1, &uiVbo_);
  if (uiVao_) gl_.DeleteVertexArrays(1, &uiVao_);
  uiVbo_ = uiVao_ = 0;
  for (auto& [id, g] : meshes_) {
    gl_.DeleteBuffers(1, &g.vbo);
    gl_.DeleteBuffers(1, &g.ebo);
    gl_.DeleteVertexArrays(1, &g.vao);
  }
  meshes_.clear();
  if (lineVbo_) gl_.DeleteBuffers(1, &lineVbo_);
  if (lineVao_) gl_.DeleteVertexArrays(1, &lineVao_);
  for (MeshProgram& p : meshPrograms_)
    if (p.id) gl_.DeleteProgram(p.id), p.id = 0;
  for (UiProgram& p : uiPrograms_)
    if (p.id) gl_.DeleteProgram(p.id), p.id = 0;
  if (skyProgram_.id) gl_.DeleteProgram(skyProgram_.id);
  if (skyVao_) gl_.DeleteVertexArrays(1, &skyVao_);
  lineVbo_ = lineVao_ = skyVao_ = 0;
  skyProgram_.id = 0;
}

GlRenderer::~GlRenderer() {
  // Only the font handles are ours to free once the context has taken its textures with it.
  if (context_.expired() && glyphs_) glyphs_->Abandon();
  Release();
}

float GlRenderer::Lighting(const glm::vec3& normal, const Environment& e) {
  return e.ambient + e.diffuse * std::max(glm::dot(glm::normalize(normal), ToLight(e.lightDirection)), 0.0f);
}

// ---- frame -----------------------------------------------------------------------------------

void GlRenderer::DrawFrame(World& world, const FrameView& view) {
  if (context_.expired() || !window_) return;  // the window is gone: nothing to draw into
  glm::ivec2 drawable(0);
  SDL_GL_GetDrawableSize(window_, &drawable.x, &drawable.y);
  const ScreenBox box = FitScreen({view.width, view.height}, drawable);
  const int vx = static_cast<int>(std::lround(box.x)), vy = static_cast<int>(std::lround(box.y));
  const int vw = static_cast<int>(std::lround(box.width)), vh = static_cast<int>(std::lround(box.height));

  // Clearing is a pass over every pixel (the software rasteriser writes them one tile row at a
  // time): the black bars only when the box leaves some, the box once.
  gl_.Disable(GL_SCISSOR_TEST);
  gl_.Viewport(0, 0, drawable.x, drawable.y);
  if (vx > 0 || vy > 0 || vw < drawable.x || vh < drawable.y) {
    gl_.ClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    gl_.Clear(GL_COLOR_BUFFER_BIT);
  }
  if (vw > 0 && vh > 0) {
    // Scaled: the scene goes to the offscreen buffer, which then covers the whole box.
    const bool scaled = view.camera && renderScale_ < 1.0f && PrepareSceneBuffer({vw, vh});
    if (scaled) {
      gl_.BindFramebuffer(GL_FRAMEBUFFER, sceneFbo_);
      gl_.Disable(GL_SCISSOR_TEST);
      gl_.Viewport(0, 0, sceneSize_.x, sceneSize_.y);
    } else {
      gl_.Enable(GL_SCISSOR_TEST);
      gl_.Scissor(vx, vy, vw, vh);
      gl_.Viewport(vx, vy, vw, vh);
    }
    // Under a sky every pixel left uncovered at and below the horizon has the horizon's colour, so
    // the clear paints it and the sky is drawn only where it differs (DrawSky).
    const Environment* env = view.environment;
    const glm::vec3 clear = view.camera && env && env->sky ? env->skyHorizon : glm::vec3(view.background);
    gl_.ClearColor(clear.r, clear.g, clear.b, 1.0f);
    gl_.DepthMask(GL_TRUE);
    gl_.Clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    stats_ = {};
    if (view.camera) DrawScene(view);
    if (scaled) {
      gl_.BindFramebuffer(GL_READ_FRAMEBUFFER, sceneFbo_);
      gl_.BindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
      gl_.BlitFramebuffer(0, 0, sceneSize_.x, sceneSize_.y, vx, vy, vx + vw, vy + vh, GL_COLOR_BUFFER_BIT, GL_NEAREST);
      gl_.BindFramebuffer(GL_FRAMEBUFFER, 0);
      gl_.Enable(GL_SCISSOR_TEST);
      gl_.Scissor(vx, vy, vw, vh);
      gl_.Viewport(vx, vy, vw, vh);
    }
    DrawUi(world, view, static_cast<float>(vh) / static_cast<float>(std::max(view.height, 1)));
  }
  gl_.BindVertexArray(0);
  gl_.UseProgram(0);
  CheckErrors();
  if (captureNext_) {
    captureNext_ = false;
    Capture(vx, vy, vw, vh);
  }
  if (overlaySource_) overlay_ = overlaySource_();
  if (!overlay_.empty() && drawable.x > 0 && drawable.y > 0) {
    DrawOverlay(drawable);
    gl_.BindVertexArray(0);
    gl_.UseProgram(0);
    CheckErrors();
  }
  SDL_GL_SwapWindow(window_);

  if (view.frame % kSweepEvery == 0) {
    for (auto it = meshes_.begin(); it != meshes_.end();) {
      if (it->second.lastUsed + kKeepFrames < view.frame) {
        gl_.DeleteBuffers(1, &it->second.vbo);
        gl_.DeleteBuffers(1, &it->second.ebo);
        gl_.DeleteVertexArrays(1, &it->second.vao);
        it = meshes_.erase(it);
      } else {
        ++it;
      }
    }
  }
}

GlRenderer::GpuMesh* GlRenderer::Upload(const Mesh& mesh, std::uint64_t frame) {
  auto it = meshes_.find(mesh.id());
  if (it == meshes_.end()) {
    GpuMesh g;
    const auto& p = mesh.positions();
    const auto& n = mesh.normals();
    const auto& c = mesh.colours();
    std::vector<float> interleaved;
    interleaved.reserve(p.size() * 10);
    for (std::size_t i = 0; i < p.size(); ++i) {
      interleaved.insert(interleaved.end(), {p[i].x, p[i].y, p[i].z});
      const glm::vec3 normal = i < n.size() ? n[i] : glm::vec3(0, 1, 0);
      interleaved.insert(interleaved.end(), {normal.x, normal.y, normal.z});
      const glm::vec4 colour = i < c.size() ? c[i] : glm::vec4(1.0f);
      interleaved.insert(interleaved.end(), {colour.r, colour.g, colour.b, colour.a});
    }
    gl_.GenVertexArrays(1, &g.vao);
    gl_.GenBuffers(1, &g.vbo);
    gl_.GenBuffers(1, &g.ebo);
    gl_.BindVertexArray(g.vao);
    gl_.BindBuffer(GL_ARRAY_BUFFER, g.vbo);
    gl_.BufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(interleaved.size() * sizeof(float)), interleaved.data(),
                   GL_STATIC_DRAW);
    gl_.BindBuffer(GL_ELEMENT_ARRAY_BUFFER, g.ebo);
    gl_.BufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(mesh.indices().size() * sizeof(std::uint32_t)),
                   mesh.indices().data(), GL_STATIC_DRAW);
    constexpr GLsizei stride = 10 * sizeof(float);
    gl_.EnableVertexAttribArray(0);
    gl_.VertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, nullptr);
    gl_.EnableVertexAttribArray(1);
    gl_.VertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<const void*>(3 * sizeof(float)));
    gl_.EnableVertexAttribArray(2);
    gl_.VertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<const void*>(6 * sizeof(float)));
    // The buffers hold the mesh now; a merged mesh's arrays are made again should it come back
    // after the sweep.
    mesh.ReleaseVertexData();
    it = meshes_.emplace(mesh.id(), g).first;
  }
  it->second.lastUsed = frame;
  return &it->second;
}

void GlRenderer::SetLight(const Environment& e, bool lit) {
  mesh_->litNow = lit;
  if (lit) gl_.Uniform2f(mesh_->lit, e.ambient, e.diffuse);
  else gl_.Uniform2f(mesh_->lit, 1.0f, 0.0f);
}

void GlRenderer::UseMeshProgram(bool grid) {
  MeshProgram* p = &meshPrograms_[grid ? 1 : 0];
  if (p == mesh_ && usedNow_) return;
  mesh_ = p;
  usedNow_ = true;
  gl_.UseProgram(p->id);
}

void GlRenderer::DrawMeshPart(const Part& p, const glm::mat4& viewProjection) {
  const MeshDraw& d = *p.draw;
  const Submesh& part = d.mesh->submeshes()[p.submesh];
  if (part.indexCount == 0) return;
  const Material& m = d.renderer ? d.renderer->MaterialFor(p.submesh) : Material::Default();
  UseMeshProgram(m.gridSpacing > 0.0f);
  if (m.unlit == mesh_->litNow) SetLight(*environment_, !m.unlit);
  const glm::mat3 linear(d.model);
  const float det = glm::determinant(linear);
  // Mirrored objects turn their triangles around on screen.
  gl_.FrontFace(det < 0.0f ? GL_CW : GL_CCW);
  const glm::mat4 mvp = viewProjection * d.model;
  const glm::mat3 normalMatrix = glm::transpose(glm::inverse(linear));
  gl_.UniformMatrix4fv(mesh_->mvp, 1, GL_FALSE, glm::value_ptr(mvp));
  gl_.UniformMatrix4fv(mesh_->model, 1, GL_FALSE, glm::value_ptr(d.model));
  gl_.UniformMatrix3fv(mesh_->normalMatrix, 1, GL_FALSE, glm::value_ptr(normalMatrix));
  gl_.Uniform4f(mesh_->colour, m.colour.r, m.colour.g, m.colour.b, std::clamp(m.colour.a, 0.0f, 1.0f));
  if (m.gridSpacing > 0.0f) {
    gl_.Uniform2f(mesh_->grid, m.gridSpacing, std::clamp(m.gridColour.a, 0.0f, 1.0f));
    gl_.Uniform3f(mesh_->gridColour, m.gridColour.r, m.gridColour.g, m.gridColour.b);
  }
  gl_.BindVertexArray(p.gpu->vao);
  gl_.DrawElements(GL_TRIANGLES, static_cast<GLsizei>(part.indexCount), GL_UNSIGNED_INT,
                   reinterpret_cast<const void*>(static_cast<std::uintptr_t>(part.firstIndex) * sizeof(std::uint32_t)));
  ++stats_.drawCalls;
  stats_.triangles += part.indexCount / 3;
}

void GlRenderer::DrawSky(const Environment& e, const glm::mat4& viewProjection) {
  // Before the scene and without the depth test: only the bands that reach above the horizon
  // (below it the sky is the horizon's colour: the clear). Shading the few sky pixels the scenery
  // covers later costs the rasteriser less than testing every sky pixel's depth.
  const glm::mat4 inverse = glm::inverse(viewProjection);
  int first = 0, last = 0;
  if (!SkyBands(inverse, first, last)) return;
  gl_.UseProgram(skyProgram_.id);
  gl_.UniformMatrix4fv(skyProgram_.inverseViewProjection, 1, GL_FALSE, glm::value_ptr(inverse));
  gl_.Uniform3f(skyProgram_.top, e.skyTop.r, e.skyTop.g, e.skyTop.b);
  gl_.Uniform3f(skyProgram_.horizon, e.skyHorizon.r, e.skyHorizon.g, e.skyHorizon.b);
  gl_.Uniform1f(skyProgram_.rows, static_cast<float>(kSkyRows));
  gl_.Disable(GL_DEPTH_TEST);
  gl_.Disable(GL_CULL_FACE);
  gl_.BindVertexArray(skyVao_);
  gl_.DrawArrays(GL_TRIANGLE_STRIP, 2 * first, 2 * (last - first + 1));
  ++stats_.drawCalls;
  usedNow_ = false;  // the next mesh part puts its program back
}

void GlRenderer::DrawScene(const FrameView& view) {
  const Environment& env = view.environment ? *view.environment : DefaultEnvironment();
  environment_ = &env;
  const glm::mat4 viewProjection = view.projection * view.view;
  const glm::mat4 cameraToWorld = glm::inverse(view.view);
  const glm::vec3 cameraPosition(cameraToWorld[3]);
  const glm::vec3 cameraForward = -glm::vec3(cameraToWorld[2]);  // GL view space looks down -z
  const std::array<glm::vec4, 6> frustum = FrustumPlanes(viewProjection);

  // The frame's light, camera and fog in both mesh programs.
  const glm::vec3 toLight = ToLight(env.lightDirection);
  const float fogRange = env.fogEnd - env.fogStart;
  const glm::vec3 fogColour = env.sky ? env.skyHorizon : env.fogColour;
  for (bool grid : {true, false}) {
    usedNow_ = false;
    UseMeshProgram(grid);
    gl_.Uniform3f(mesh_->light, toLight.x, toLight.y, toLight.z);
    SetLight(env, true);
    gl_.Uniform3f(mesh_->camera, cameraPosition.x, cameraPosition.y, cameraPosition.z);
    gl_.Uniform3f(mesh_->fog, env.fogStart, env.fog() ? 1.0f / fogRange : 0.0f, env.fog() ? 1.0f : 0.0f);
    gl_.Uniform3f(mesh_->fogColour, fogColour.r, fogColour.g, fogColour.b);
  }
  gl_.Disable(GL_BLEND);
  if (env.sky) DrawSky(env, viewProjection);
  gl_.Enable(GL_DEPTH_TEST);
  gl_.DepthFunc(GL_LESS);
  gl_.Enable(GL_CULL_FACE);
  gl_.CullFace(GL_BACK);
  gl_.DepthMask(GL_TRUE);

  opaque_.clear();
  blended_.clear();
  for (const MeshDraw& d : view.meshes) {
    // An object scaled to nothing has no surface to show (and no normal matrix).
    if (std::fabs(glm::determinant(glm::mat3(d.model))) < 1e-12f) continue;
    // Every mesh of an active renderer goes to the GPU on its first frame, seen or not, and stays
    // while the renderer does: scenery coming into view later costs no upload (nor allocation).
    const GpuMesh* g = Upload(*d.mesh, view.frame);
    // Both of a renderer's meshes: the near one and the one it shows from afar.
    if (d.renderer) {
      const Mesh* other = d.renderer->mesh().get() == d.mesh ? d.renderer->farMesh().get() : d.renderer->mesh().get();
      if (other && other != d.mesh) Upload(*other, view.frame);
    }
    if (!MayShow(frustum, *d.mesh, d.model)) {
      ++stats_.culled;
      continue;
    }
    // Opaque parts go front to back by the far side of their bounds, so that a wide ground under
    // the camera comes after the trees that hide much of it; blended ones back to front by centre.
    const glm::vec3 centre(d.model * glm::vec4(0.5f * (d.mesh->boundsMin() + d.mesh->boundsMax()), 1.0f));
    const float radius = glm::length(glm::mat3(d.model) * (0.5f * (d.mesh->boundsMax() - d.mesh->boundsMin())));
    const float depth = glm::dot(centre - cameraPosition, cameraForward);
    for (std::size_t i = 0; i < d.mesh->submeshes().size(); ++i) {
      const Material& m = d.renderer ? d.renderer->MaterialFor(i) : Material::Default();
      if (m.colour.a <= 0.0f) continue;
      if (m.colour.a < 1.0f) blended_.push_back({&d, i, depth, g});
      else opaque_.push_back({&d, i, depth + radius, g});
    }
  }
  // Near to far, so hidden pixels fail the depth test before they are shaded (the software
  // rasteriser pays for every shaded pixel).
  std::sort(opaque_.begin(), opaque_.end(), [](const Part& a, const Part& b) { return a.depth < b.depth; });
  for (const Part& p : opaque_) DrawMeshPart(p, viewProjection);
  gl_.FrontFace(GL_CCW);

  DrawLines(view, viewProjection, false);

  if (!blended_.empty() || !view.lines.empty()) {
    gl_.Enable(GL_BLEND);
    gl_.BlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    gl_.DepthMask(GL_FALSE);
    DrawLines(view, viewProjection, true);
    usedNow_ = false;
    std::sort(blended_.begin(), blended_.end(), [](const Part& a, const Part& b) { return a.depth > b.depth; });
    for (const Part& p : blended_) DrawMeshPart(p, viewProjection);
    gl_.FrontFace(GL_CCW);
    gl_.DepthMask(GL_TRUE);
    gl_.Disable(GL_BLEND);
  }
  gl_.Disable(GL_CULL_FACE);
  gl_.Disable(GL_DEPTH_TEST);
}

void GlRenderer::DrawLines(const FrameView& view, const glm::mat4& viewProjection, bool blendedPass) {
  if (view.lines.empty()) return;
  const glm::mat4 cameraToWorld = glm::inverse(view.view);
  const glm::vec3 cameraPosition(cameraToWorld[3]);
  const glm::vec3 cameraRight(cameraToWorld[0]);
  UseMeshProgram(false);
  SetLight(*environment_, false);
  gl_.UniformMatrix4fv(mesh_->mvp, 1, GL_FALSE, glm::value_ptr(viewProjection));
  const glm::mat4 identity4(1.0f);
  gl_.UniformMatrix4fv(mesh_->model, 1, GL_FALSE, glm::value_ptr(identity4));
  const glm::mat3 identity(1.0f);
  gl_.UniformMatrix3fv(mesh_->normalMatrix, 1, GL_FALSE, glm::value_ptr(identity));
  gl_.VertexAttrib3f(1, 0.0f, 1.0f, 0.0f);  // unlit, but a unit normal keeps the light term finite
  gl_.VertexAttrib4f(2, 1.0f, 1.0f, 1.0f, 1.0f);
  gl_.Disable(GL_CULL_FACE);  // a band's winding depends on which way it runs
  gl_.BindVertexArray(lineVao_);
  gl_.BindBuffer(GL_ARRAY_BUFFER, lineVbo_);
  for (const LineDraw& l : view.lines) {
    const LineStripRenderer& r = *l.renderer;
    const float alpha = std::clamp(r.material.colour.a, 0.0f, 1.0f);
    if (alpha <= 0.0f || (alpha < 1.0f) != blendedPass) continue;
    const std::size_t n = r.points.size();
    const float half = std::max(r.width, 0.0f) * 0.5f;
    lineVertices_.clear();
    for (std::size_t i = 0; i < n; ++i) {
      const glm::vec3 p = r.WorldPoint(i);
      const glm::vec3 along = r.WorldPoint(std::min(i + 1, n - 1)) - r.WorldPoint(i > 0 ? i - 1 : 0);
      glm::vec3 side = glm::cross(along, cameraPosition - p);
      // Seen end-on (or a repeated point): any band across the view will do.
      side = glm::length(side) > 1e-8f ? glm::normalize(side) : cameraRight;
      lineVertices_.push_back(p - side * half);
      lineVertices_.push_back(p + side * half);
    }
    gl_.BufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(lineVertices_.size() * sizeof(glm::vec3)),
                   lineVertices_.data(), GL_STREAM_DRAW);
    gl_.Uniform4f(mesh_->colour, r.material.colour.r, r.material.colour.g, r.material.colour.b, alpha);
    gl_.DrawArrays(GL_TRIANGLE_STRIP, 0, static_cast<GLsizei>(lineVertices_.size()));
    ++stats_.drawCalls;
  }
  gl_.Enable(GL_CULL_FACE);
}

void GlRenderer::AddPiece(int program, std::size_t vertices) {
  const std::size_t first = uiVertices_.size() - vertices;
  glm::vec2 lo(std::numeric_limits<float>::max()), hi(std::numeric_limits<float>::lowest());
  for (std::size_t i = first; i < uiVertices_.size(); ++i) {
    lo = glm::min(lo, glm::vec2(uiVertices_[i].x, uiVertices_[i].y));
    hi = glm::max(hi, glm::vec2(uiVertices_[i].x, uiVertices_[i].y));
  }
  // Touching counts as overlapping: a soft edge or a rounded coordinate may share a pixel.
  int after = 0;
  for (const UiPiece& p : uiPieces_)
    if (p.batch >= after && p.min.x <= hi.x && lo.x <= p.max.x && p.min.y <= hi.y && lo.y <= p.max.y) after = p.batch;
  int batch = -1;
  for (int b = after; b < static_cast<int>(uiBatches_.size()); ++b)
    if (uiBatches_[static_cast<std::size_t>(b)].program == program) {
      batch = b;
      break;
    }
  if (batch < 0) {
    batch = static_cast<int>(uiBatches_.size());
    uiBatches_.push_back({program, 0, 0, 0});
  }
  uiBatches_[static_cast<std::size_t>(batch)].count += vertices;
  uiPieces_.push_back({batch, first, vertices, lo, hi});
}

namespace {
// Cuts the quad [min, max] to `clip`, moving the texture coordinates of its corners (uvAtMin at
// min, uvAtMax at max) along. False when nothing is left.
bool CropQuad(glm::vec2& min, glm::vec2& max, glm::vec2& uvAtMin, glm::vec2& uvAtMax, const UiArea& clip) {
  const glm::vec2 lo = glm::max(min, clip.min), hi = glm::min(max, clip.max);
  if (hi.x <= lo.x || hi.y <= lo.y) return false;
  const glm::vec2 size = max - min;
  const glm::vec2 uvSize = uvAtMax - uvAtMin;
  const glm::vec2 t0 = (lo - min) / size, t1 = (hi - min) / size;
  const glm::vec2 uv0 = uvAtMin + uvSize * t0, uv1 = uvAtMin + uvSize * t1;
  min = lo, max = hi, uvAtMin = uv0, uvAtMax = uv1;
  return true;
}
}  // namespace

void GlRenderer::AddQuad(glm::vec2 min, glm::vec2 max, const glm::vec4& c, int shape, float pixelsPerUnit,
                         const UiArea* clip) {
  const glm::vec2 pixels = (max - min) * pixelsPerUnit;
  const float kind = static_cast<float>(shape);
  // Texture rows are top-down: the top edge takes v = 0.
  glm::vec2 uv0(0.0f, 1.0f), uv1(1.0f, 0.0f);
  if (clip && !CropQuad(min, max, uv0, uv1, *clip)) return;
  const UiVertex a{min.x, min.y, uv0.x, uv0.y, c.r, c.g, c.b, c.a, kind, pixels.x, pixels.y};
  const UiVertex b{max.x, min.y, uv1.x, uv0.y, c.r, c.g, c.b, c.a, kind, pixels.x, pixels.y};
  const UiVertex d{max.x, max.y, uv1.x, uv1.y, c.r, c.g, c.b, c.a, kind, pixels.x, pixels.y};
  const UiVertex e{min.x, max.y, uv0.x, uv1.y, c.r, c.g, c.b, c.a, kind, pixels.x, pixels.y};
  uiVertices_.insert(uiVertices_.end(), {a, b, d, a, d, e});
  AddPiece(shape == 0 ? kUiFlat : kUiShape, 6);
}

void GlRenderer::AddText(const UiDrawItem& item, float pixelsPerUnit) {
  const auto& text = static_cast<const Text&>(*item.graphic);
  if (text.text.empty() || !glyphs_ || !glyphs_->ok()) return;
  const UiArea& r = item.screenRect;
  const int size = static_cast<int>(std::lround(static_cast<float>(text.fontSize) * item.scale.y * pixelsPerUnit));
  if (size <= 0) return;
  const int wrap = std::max(static_cast<int>(std::lround(r.width() * pixelsPerUnit)), 1);
  TextLineAlign line = TextLineAlign::Left;
  float col = 0.0f, row = 1.0f;  // where the text block sits: 0 left / bottom .. 1 right / top
  switch (text.alignment) {
    case TextAlignment::TopLeft:
      break;
    case TextAlignment::Top:
      line = TextLineAlign::Center, col = 0.5f;
      break;
    case TextAlignment::TopRight:
      line = TextLineAlign::Right, col = 1.0f;
      break;
    case TextAlignment::Left:
      row = 0.5f;
      break;
    case TextAlignment::Center:
      line = TextLineAlign::Center, col = 0.5f, row = 0.5f;
      break;
    case TextAlignment::Right:
      line = TextLineAlign::Right, col = 1.0f, row = 0.5f;
      break;
    case TextAlignment::BottomLeft:
      row = 0.0f;
      break;
    case TextAlignment::Bottom:
      line = TextLineAlign::Center, col = 0.5f, row = 0.0f;
      break;
    case TextAlignment::BottomRight:
      line = TextLineAlign::Right, col = 1.0f, row = 0.0f;
      break;
  }
  const glm::ivec2 block = glyphs_->Layout(text.text, size, wrap, line, glyphQuads_);
  if (glyphQuads_.empty()) return;
  // The block is in drawable pixels; the screen is in logical ones.
  const glm::vec2 extent(static_cast<float>(block.x) / pixelsPerUnit, static_cast<float>(block.y) / pixelsPerUnit);
  glm::vec2 min(r.min.x + (r.width() - extent.x) * col, r.min.y + (r.height() - extent.y) * row);
  // Whole drawable pixels keep the glyphs sharp.
  min = glm::round(min * pixelsPerUnit) / pixelsPerUnit;
  const float top = min.y + extent.y;
  const glm::vec4& c = item.color;
  std::size_t quads = 0;
  for (const GlyphAtlas::Quad& q : glyphQuads_) {
    glm::vec2 lo(min.x + q.min.x / pixelsPerUnit, top - q.max.y / pixelsPerUnit);
    glm::vec2 hi(min.x + q.max.x / pixelsPerUnit, top - q.min.y / pixelsPerUnit);
    // The glyph's top row is its texture's first: v runs down.
    glm::vec2 uvLo(q.uvMin.x, q.uvMax.y), uvHi(q.uvMax.x, q.uvMin.y);
    if (item.clipped && !CropQuad(lo, hi, uvLo, uvHi, item.clip)) continue;
    const UiVertex a{lo.x, hi.y, uvLo.x, uvHi.y, c.r, c.g, c.b, c.a, 0.0f, 0.0f, 0.0f};
    const UiVertex b{hi.x, hi.y, uvHi.x, uvHi.y, c.r, c.g, c.b, c.a, 0.0f, 0.0f, 0.0f};
    const UiVertex d{hi.x, lo.y, uvHi.x, uvLo.y, c.r, c.g, c.b, c.a, 0.0f, 0.0f, 0.0f};
    const UiVertex e{lo.x, lo.y, uvLo.x, uvLo.y, c.r, c.g, c.b, c.a, 0.0f, 0.0f, 0.0f};
    uiVertices_.insert(uiVertices_.end(), {a, b, d, a, d, e});
    ++quads;
  }
  if (quads > 0) AddPiece(kUiGlyph, 6 * quads);
}

void GlRenderer::DrawUi(World& world, const FrameView& view, float pixelsPerUnit) {
  auto* ui = world.FindSystem<UiEventSystem>();
  if (!ui) return;
  const UiDrawList& list = ui->BuildDrawList();
  if (list.items().empty()) return;
  uiVertices_.clear();
  uiPieces_.clear();
  uiBatches_.clear();
  for (const UiDrawItem& item : list.items()) {
    if (item.color.a <= 0.0f) continue;
    if (dynamic_cast<const Text*>(item.graphic)) {
      AddText(item, pixelsPerUnit);
      continue;
    }
    glm::vec2 min = item.screenRect.min, max = item.screenRect.max;
    int shape = 0;
    if (const auto* image = dynamic_cast<const Image*>(item.graphic)) {
      // No pictures are loaded on the desktop: an image shows as a rectangle of its colour, or as
      // one of the built-in shapes its sprite names.
      const float fill = std::clamp(image->fillAmount, 0.0f, 1.0f);
      if (image->fill == ImageFill::Horizontal) max.x = min.x + (max.x - min.x) * fill;
      if (image->fill == ImageFill::Vertical) max.y = min.y + (max.y - min.y) * fill;
      shape = BuiltinShape(image->sprite);
    }
    if (max.x <= min.x || max.y <= min.y) continue;
    AddQuad(min, max, item.color, shape, pixelsPerUnit, item.clipped ? &item.clip : nullptr);
  }
  if (uiBatches_.empty()) return;
  DrawUiBatches({static_cast<float>(view.width), static_cast<float>(view.height)});
  stats_.uiDrawCalls = uiBatches_.size();
}

void GlRenderer::DrawOverlay(glm::ivec2 drawable) {
  if (!glyphs_ || !glyphs_->ok()) return;
  // In drawable pixels, whatever the window's size: a small text that stays readable, wrapped in a
  // narrow window.
  constexpr int kSize = 14;
  constexpr float kMargin = 6.0f, kPad = 4.0f;
  const int wrap = std::max(drawable.x - static_cast<int>(2.0f * (kMargin + kPad)), 1);
  const glm::ivec2 block = glyphs_->Layout(overlay_, kSize, wrap, TextLineAlign::Left, glyphQuads_);
  if (glyphQuads_.empty()) return;
  gl_.Disable(GL_SCISSOR_TEST);
  gl_.Viewport(0, 0, drawable.x, drawable.y);
  uiVertices_.clear();
  uiPieces_.clear();
  uiBatches_.clear();
  const glm::vec2 extent(static_cast<float>(block.x), static_cast<float>(block.y));
  const float left = kMargin + kPad;
  const float top = static_cast<float>(drawable.y) - (kMargin + kPad);
  {
    // A dark plate under the text.
    const float x0 = left - kPad, x1 = left + extent.x + kPad, y0 = top - extent.y - kPad, y1 = top + kPad;
    const UiVertex a{x0, y0, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 0.6f, 0.0f, 0.0f, 0.0f};
    const UiVertex b{x1, y0, 1.0f, 1.0f, 0.0f, 0.0f, 0.0f, 0.6f, 0.0f, 0.0f, 0.0f};
    const UiVertex d{x1, y1, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.6f, 0.0f, 0.0f, 0.0f};
    const UiVertex e{x0, y1, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.6f, 0.0f, 0.0f, 0.0f};
    uiVertices_.insert(uiVertices_.end(), {a, b, d, a, d, e});
    AddPiece(kUiFlat, 6);
  }
  for (const GlyphAtlas::Quad& q : glyphQuads_) {
    const float x0 = left + q.min.x, x1 = left + q.max.x;
    const float y0 = top - q.max.y, y1 = top - q.min.y;
    const UiVertex a{x0, y1, q.uvMin.x, q.uvMin.y, 1.0f, 1.0f, 1.0f, 1.0f, 0.0f, 0.0f, 0.0f};
    const UiVertex b{x1, y1, q.uvMax.x, q.uvMin.y, 1.0f, 1.0f, 1.0f, 1.0f, 0.0f, 0.0f, 0.0f};
    const UiVertex d{x1, y0, q.uvMax.x, q.uvMax.y, 1.0f, 1.0f, 1.0f, 1.0f, 0.0f, 0.0f, 0.0f};
    const UiVertex e{x0, y0, q.uvMin.x, q.uvMax.y, 1.0f, 1.0f, 1.0f, 1.0f, 0.0f, 0.0f, 0.0f};
    uiVertices_.insert(uiVertices_.end(), {a, b, d, a, d, e});
  }
  AddPiece(kUiGlyph, 6 * glyphQuads_.size());
  DrawUiBatches(drawable);
}

void GlRenderer::DrawUiBatches(glm::vec2 screen) {
  // Batch by batch, each batch's items in the order they came.
  std::size_t next = 0;
  for (UiBatch& b : uiBatches_) {
    b.first = b.filled = next;
    next += b.count;
  }
  uiOrdered_.resize(uiVertices_.size());
  for (const UiPiece& p : uiPieces_) {
    UiBatch& b = uiBatches_[static_cast<std::size_t>(p.batch)];
    std::copy_n(uiVertices_.begin() + static_cast<std::ptrdiff_t>(p.first), p.count,
                uiOrdered_.begin() + static_cast<std::ptrdiff_t>(b.filled));
    b.filled += p.count;
  }
  gl_.Disable(GL_DEPTH_TEST);
  gl_.Disable(GL_CULL_FACE);
  gl_.Enable(GL_BLEND);
  gl_.BlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  const glm::mat4 projection = glm::ortho(0.0f, screen.x, 0.0f, screen.y, -1.0f, 1.0f);
  if (projection != uiProjection_) {  // switching programs to set it is not free
    uiProjection_ = projection;
    for (UiProgram& p : uiPrograms_) {
      gl_.UseProgram(p.id);
      gl_.UniformMatrix4fv(p.projection, 1, GL_FALSE, glm::value_ptr(projection));
      if (p.texture >= 0) gl_.Uniform1i(p.texture, 0);
    }
  }
  gl_.ActiveTexture(GL_TEXTURE0);
  if (glyphs_) gl_.BindTexture(GL_TEXTURE_2D, glyphs_->texture());
  gl_.BindVertexArray(uiVao_);
  gl_.BindBuffer(GL_ARRAY_BUFFER, uiVbo_);
  gl_.BufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(uiOrdered_.size() * sizeof(UiVertex)), uiOrdered_.data(),
                 GL_STREAM_DRAW);
  for (const UiBatch& b : uiBatches_) {
    gl_.UseProgram(uiPrograms_[b.program].id);
    gl_.DrawArrays(GL_TRIANGLES, static_cast<GLint>(b.first), static_cast<GLsizei>(b.count));
  }
  gl_.Disable(GL_BLEND);
}

void GlRenderer::Capture(int x, int y, int width, int height) {
  capture_.width = std::max(width, 0);
  capture_.height = std::max(height, 0);
  capture_.rgba.assign(static_cast<std::size_t>(capture_.width) * static_cast<std::size_t>(capture_.height) * 4, 0);
  if (capture_.rgba.empty()) return;
  gl_.ReadBuffer(GL_BACK);
  gl_.PixelStorei(GL_PACK_ALIGNMENT, 1);
  gl_.ReadPixels(x, y, width, height, GL_RGBA, GL_UNSIGNED_BYTE, capture_.rgba.data());
  CheckErrors();
}

void GlRenderer::CheckErrors() {
  for (int i = 0; i < 16; ++i) {  // a lost context can report errors forever
    const GLenum e = gl_.GetError();
    if (e == GL_NO_ERROR) return;
    if (!errorLogged_) {
      errorLogged_ = true;
      char code[16];
      std::snprintf(code, sizeof code, "0x%04X", e);
      Log::Error(std::string("desktop: OpenGL error ") + code + " (reported once)");
    }
  }
}

}  // namespace eng
