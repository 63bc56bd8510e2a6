#pragma once
// The drawing backend behind the render system, and the null backend for headless runs and tests.
//
// Each frame the render system gathers a FrameView (the main camera's matrices and, for a backend
// that draws meshes, every active, enabled renderer with its world matrix) and hands it to the
// backend. A backend draws the 3D
// items from the camera, then its screen-space layers (the desktop's OpenGL backend draws the UI
// canvases it finds in the world), then presents.
#include <cstdint>
#include <span>
#include <vector>

#include <glm/glm.hpp>

#include "engine/core/object.hpp"
#include "engine/render/camera.hpp"
#include "engine/render/mesh.hpp"
#include "engine/render/mesh_renderer.hpp"

namespace eng {

class World;

// The light, sky and fog of the world, set by the scene (RenderSystem::environment()). The defaults
// are a plain light with no sky and no fog: the camera's background fills the screen.
struct Environment {
  glm::vec3 lightDirection{0.35f, -0.8f, 0.5f};  // the way light travels, world space
  float ambient = 0.45f;                          // light on faces turned away from it, 0..1
  float diffuse = 0.55f;                          // added on faces turned to it
  // A gradient from `skyHorizon` (at and below the horizon) to `skyTop` (straight up) behind the
  // scene instead of the camera's flat background.
  bool sky = false;
  glm::vec3 skyTop{0.25f, 0.5f, 0.9f};
  glm::vec3 skyHorizon{0.75f, 0.85f, 0.95f};
  // Surfaces fade into `fogColour` from fogStart to fogEnd metres from the camera; fogEnd <= fogStart
  // turns fog off. With a sky, fog takes the horizon's colour so far hills melt into it.
  float fogStart = 0.0f;
  float fogEnd = 0.0f;
  glm::vec3 fogColour{0.75f, 0.85f, 0.95f};

  bool fog() const { return fogEnd > fogStart; }
};

struct MeshDraw {
  const MeshRenderer* renderer = nullptr;  // materials: renderer->MaterialFor(submesh)
  const Mesh* mesh = nullptr;              // never null
  glm::mat4 model{1.0f};                   // the object's local-to-world matrix
};

struct LineDraw {
  const LineStripRenderer* renderer = nullptr;  // at least two points; points in world space via WorldPoint
};

// Valid during Renderer::DrawFrame only: the pointers are to live components of the world.
struct FrameView {
  std::uint64_t frame = 0;  // World::frameCount of the frame drawn
  int width = 0;            // screen size in pixels
  int height = 0;
  const Camera* camera = nullptr;  // null: no 3D pass (nothing to see the scene with)
  glm::mat4 view{1.0f};            // the camera's view and projection (identity without a camera)
  glm::mat4 projection{1.0f};
  glm::vec4 background{0.0f, 0.0f, 0.0f, 1.0f};  // the camera's, black without one
  const Environment* environment = nullptr;        // never null during DrawFrame
  std::span<const MeshDraw> meshes;              // empty without a camera or when not drawsMeshes()
  std::span<const LineDraw> lines;
};

class RenderSystem;

class Renderer {
 public:
  virtual ~Renderer() = default;
  // Main thread, once per frame at the render point of the frame loop. Must not create, destroy,
  // enable or disable renderers or cameras.
  virtual void DrawFrame(World& world, const FrameView& view) = 0;
  // False for a backend that draws no meshes: the system then gathers no draw items (world
  // matrices, near or far meshes) for it, and FrameView::meshes and lines stay empty.
  virtual bool drawsMeshes() const { return true; }
};

// Draws nothing; remembers what the last frame would have drawn. It asks for no draw items: the
// renderers of the last frame are copied from the system's list only when that list changed, so a
// steady headless frame costs nothing per renderer.
class NullRenderer final : public Renderer {
 public:
  void DrawFrame(World& world, const FrameView& view) override;
  bool drawsMeshes() const override { return false; }

  // Frames drawn so far.
  std::uint64_t frames() const { return frames_; }
  std::uint64_t lastFrame() const { return lastFrame_; }
  // The camera of the last frame; empty when it had none (or the camera is gone).
  const Ref<Camera>& lastCamera() const { return lastCamera_; }
  std::size_t lastMeshCount() const { return lastMeshes_.size(); }
  std::size_t lastLineCount() const { return lastLineCount_; }
  // The mesh renderers of the last frame, in drawing order.
  const std::vector<Ref<MeshRenderer>>& lastMeshes() const { return lastMeshes_; }
  bool Drew(const MeshRenderer* renderer) const;

 private:
  std::uint64_t frames_ = 0;
  std::uint64_t lastFrame_ = 0;
  Ref<Camera> lastCamera_;
  std::vector<Ref<MeshRenderer>> lastMeshes_;
  std::size_t lastLineCount_ = 0;
  // What lastMeshes_ was copied from: the system's list version, and whether a camera saw it.
  std::uint64_t seenVersion_ = ~std::uint64_t{0};
  bool seenCamera_ = false;
  const RenderSystem* system_ = nullptr;
};

}  // namespace eng
