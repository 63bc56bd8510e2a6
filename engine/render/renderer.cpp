#include "engine/render/renderer.hpp"

#include <algorithm>

namespace eng {

void NullRenderer::DrawFrame(World&, const FrameView& view) {
  ++frames_;
  lastFrame_ = view.frame;
  lastCamera_ = Ref<Camera>(view.camera);
  lastMeshes_.clear();
  for (const MeshDraw& d : view.meshes) lastMeshes_.emplace_back(d.renderer);
  lastLineCount_ = view.lines.size();
}

bool NullRenderer::Drew(const MeshRenderer* renderer) const {
  return std::any_of(lastMeshes_.begin(), lastMeshes_.end(), [renderer](const auto& r) { return r == renderer; });
}

}  // namespace eng
