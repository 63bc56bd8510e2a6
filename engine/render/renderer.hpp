#pragma once
// The drawing backend behind the render system, and the null backend for headless runs and tests.
//
// Each frame the render system gathers a FrameView (the main camera's matrices and every active,
// enabled renderer with its world matrix) and hands it to the backend. A backend draws the 3D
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
  std::span<const MeshDraw> meshes;              // empty without a camera
  std::span<const LineDraw> lines;
};

class Renderer {
 public:
  virtual ~Renderer() = default;
  // Main thread, once per frame at the render point of the frame loop. Must not create, destroy,
  // enable or disable renderers or cameras.
  virtual void DrawFrame(World& world, const FrameView& view) = 0;
};

// Draws nothing; remembers what the last frame would have drawn.
class NullRenderer final : public Renderer {
 public:
  void DrawFrame(World& world, const FrameView& view) override;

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
};

}  // namespace eng
