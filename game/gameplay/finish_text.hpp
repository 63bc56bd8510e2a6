#pragma once
// The finish line's on-screen label: "距离终点: 87.50米", kept on screen (edgeBuffer pixels from
// every edge) even when the line is out of view.
#include <string>

#include "engine/core/core.hpp"
#include "engine/render/render.hpp"
#include "engine/ui/ui.hpp"

class FinishText : public eng::Behaviour {
 public:
  eng::Ref<eng::Text> uiText;
  eng::Ref<eng::SceneObject> player;  // the plane
  eng::Ref<eng::Camera> mainCamera;   // the scene's main camera, from the first frame
  float edgeBuffer = 0.0f;            // 0.25 x the label's width on screen (pixels), from the first frame

  static std::string Label(float distance);
  // The same label written into `out`, reusing its buffer.
  static void WriteLabel(float distance, std::string& out);
  // `p` limited to [edgeBuffer, size - edgeBuffer] on each axis, the lower limit tested first.
  static glm::vec2 Clamp(glm::vec2 p, glm::vec2 screenSize, float edgeBuffer);

  void FirstFrame() override;
  void Frame() override;
};
