#include "engine/render/renderer.hpp"

#include <algorithm>

#include "engine/core/world.hpp"
#include "engine/render/render_system.hpp"

namespace eng {

void NullRenderer::DrawFrame(World& world, const FrameView& view) {
  ++frames_;
  lastFrame_ = view.frame;
  if (lastCamera_.get() != view.camera) lastCamera_ = Ref<Camera>(view.camera);
  // A backend lives in one world's render system: found once.
  if (!system_) system_ = world.FindSystem<RenderSystem>();
  const RenderSystem* system = system_;
  const bool camera = view.camera != nullptr && system != nullptr;
  // What the system would have handed a drawing backend: renderers with a mesh, lines of two
  // points or more, none without a camera.
  if (!camera) {
    lastMeshes_.clear();
    lastLineCount_ = 0;
  } else {
    if (!seenCamera_ || seenVersion_ != system->meshListVersion()) {
      lastMeshes_.clear();
      for (const MeshRenderer* m : system->meshRenderers())
        if (m->mesh()) lastMeshes_.emplace_back(m);
    }
    lastLineCount_ = 0;
    for (const LineStripRenderer* l : system->lineRenderers()) lastLineCount_ += l->points.size() >= 2 ? 1 : 0;
  }
  seenCamera_ = camera;
  seenVersion_ = system ? system->meshListVersion() : 0;
}

bool NullRenderer::Drew(const MeshRenderer* renderer) const {
  return std::any_of(lastMeshes_.begin(), lastMeshes_.end(), [renderer](const auto& r) { return r == renderer; });
}

}  // namespace eng
