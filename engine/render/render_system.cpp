/*
 * Keeps lists of the enabled cameras and renderers and hands the backend a view of them for a
 * frame. Components enter and leave through Add and Remove, which keep the lists and link_.system
 * in step. Render then picks the main camera, gathers the draw items and calls DrawFrame. The
 * lists hold raw pointers to live components, so a component has to be removed before it goes
 * away.
 */
#include "engine/render/render_system.hpp"

#include <algorithm>

#include "engine/core/scene_object.hpp"

namespace eng {

RenderSystem::RenderSystem(World&) : renderer_(std::make_unique<NullRenderer>()) {
  cameras_.reserve(16);
  meshes_.reserve(256);
  lines_.reserve(16);
  meshDraws_.reserve(256);
  lineDraws_.reserve(16);
}

RenderSystem::~RenderSystem() {
  // Components that outlive the system must not call back into it.
  for (Camera* c : cameras_) c->link_.system = nullptr;
  for (MeshRenderer* m : meshes_) m->link_.system = nullptr;
  for (LineStripRenderer* l : lines_) l->link_.system = nullptr;
}

Renderer* RenderSystem::SetRenderer(std::unique_ptr<Renderer> renderer) {
  renderer_ = renderer ? std::move(renderer) : std::make_unique<NullRenderer>();
  return renderer_.get();
}

template <class T>
void RenderSystem::Link(std::vector<T*>& list, T* item) {
  // link_ tells whether the item is listed, without a search.
  if (item->link_.system == this) return;
  item->link_.system = this;
  list.push_back(item);
}

template <class T>
void RenderSystem::Unlink(std::vector<T*>& list, T* item) {
  // Order matters (ties between cameras go to the one enabled last), so erase rather than swap.
  const auto it = std::find(list.begin(), list.end(), item);
  if (it != list.end()) list.erase(it);
  item->link_.system = nullptr;
}

void RenderSystem::Add(Camera* camera) { Link(cameras_, camera); }
void RenderSystem::Remove(Camera* camera) { Unlink(cameras_, camera); }
void RenderSystem::Add(MeshRenderer* renderer) {
  Link(meshes_, renderer);
  // NullRenderer copies the list again when this number has changed.
  ++meshListVersion_;
}
void RenderSystem::Remove(MeshRenderer* renderer) {
  Unlink(meshes_, renderer);
  ++meshListVersion_;
}
void RenderSystem::Add(LineStripRenderer* renderer) { Link(lines_, renderer); }
void RenderSystem::Remove(LineStripRenderer* renderer) { Unlink(lines_, renderer); }

Camera* RenderSystem::mainCamera() const {
  Camera* best = nullptr;
  // With >= the later camera wins a tie: depths 0, 5, 5 give the third.
  for (Camera* c : cameras_)
    if (!best || c->depth >= best->depth) best = c;
  return best;
}

void RenderSystem::Render(World& world) {
  FrameView view;
  view.frame = world.frameCount();
  view.width = world.screenWidth();
  view.height = world.screenHeight();
  view.environment = &environment_;
  // clear keeps the capacity, so steady frames need no new memory here.
  meshDraws_.clear();
  lineDraws_.clear();
  if (const Camera* cam = mainCamera()) {
    view.camera = cam;
    view.view = cam->viewMatrix();
    view.projection = cam->projectionMatrix();
    view.background = cam->background;
  }
  if (view.camera && renderer_->drawsMeshes()) {
    const glm::vec3 eye = view.camera->object()->position();
    for (const MeshRenderer* m : meshes_) {
      // MeshSeenFrom gives null just for a missing mesh, so MeshDraw::mesh is not null.
      if (!m->mesh()) continue;
      const glm::mat4 model = m->object()->localToWorld();  // cached until a pose in its chain changes
      meshDraws_.push_back({m, m->MeshSeenFrom(eye, model), model});
    }
    for (const LineStripRenderer* l : lines_)
      if (l->points.size() >= 2) lineDraws_.push_back({l});
  }
  // Set after the last push_back, which may move the items. Without a camera both spans are empty.
  view.meshes = meshDraws_;
  view.lines = lineDraws_;
  renderer_->DrawFrame(world, view);
}

}  // namespace eng
