#pragma once
// The render system: keeps the world's active cameras and renderers and draws each frame through
// the backend at the render point of the frame loop (after the late hooks).
//
// Cameras and renderers register themselves when they become active and enabled and leave when
// they stop, so a frame walks only what is visible and allocates nothing once the lists have grown.
// The system is made on first use (World::GetSystem<RenderSystem>()) with a NullRenderer; the
// desktop runner installs its OpenGL backend with SetRenderer.
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/world.hpp"
#include "engine/render/camera.hpp"
#include "engine/render/mesh_renderer.hpp"
#include "engine/render/renderer.hpp"

namespace eng {

class RenderSystem final : public System {
 public:
  explicit RenderSystem(World& world);
  ~RenderSystem() override;
  RenderSystem(const RenderSystem&) = delete;
  RenderSystem& operator=(const RenderSystem&) = delete;

  Renderer& renderer() { return *renderer_; }
  // Takes the backend; null puts a NullRenderer back. Returns the backend now in use.
  Renderer* SetRenderer(std::unique_ptr<Renderer> renderer);

  // Light, sky and fog; the scene sets them when it is built (a new world starts with the defaults).
  Environment& environment() { return environment_; }
  const Environment& environment() const { return environment_; }

  // The active-and-enabled camera with the highest depth (ties: the one enabled last), or nullptr.
  Camera* mainCamera() const;
  // Active-and-enabled cameras and renderers, in the order they were enabled.
  const std::vector<Camera*>& cameras() const { return cameras_; }
  const std::vector<MeshRenderer*>& meshRenderers() const { return meshes_; }
  const std::vector<LineStripRenderer*>& lineRenderers() const { return lines_; }
  // Changes whenever meshRenderers() or the mesh of one of them changes.
  std::uint64_t meshListVersion() const { return meshListVersion_; }

  void Render(World& world) override;

 private:
  friend class Camera;
  friend class MeshRenderer;
  friend class LineStripRenderer;
  // Called by the components as they become (in)active; adding twice or removing twice is harmless.
  void Add(Camera* camera);
  void Remove(Camera* camera);
  void Add(MeshRenderer* renderer);
  void Remove(MeshRenderer* renderer);
  void Add(LineStripRenderer* renderer);
  void Remove(LineStripRenderer* renderer);
  template <class T>
  void Link(std::vector<T*>& list, T* item);
  template <class T>
  static void Unlink(std::vector<T*>& list, T* item);

  std::unique_ptr<Renderer> renderer_;
  Environment environment_;
  std::vector<Camera*> cameras_;
  std::vector<MeshRenderer*> meshes_;
  std::vector<LineStripRenderer*> lines_;
  std::uint64_t meshListVersion_ = 0;
  // Reused every frame.
  std::vector<MeshDraw> meshDraws_;
  std::vector<LineDraw> lineDraws_;
};

}  // namespace eng
