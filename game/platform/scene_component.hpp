#pragma once
// Loads the game scene behind the advisory page; on the entry's child "SceneMgr".
#include <string>

#include "engine/core/core.hpp"

namespace ORV {

class SceneComponent : public eng::Behaviour {
 public:
  std::string sceneName;  // scene to load by name (IsID false)
  int sceneID = 1;        // scene to load by build index (IsID true)
  bool IsID = true;

  // Shows the advisory page, keeps the agreement page's root (mysdk: the entry tree) across the
  // change, loads the scene and hides the advisory page in the first frame the load is done. A load
  // superseded by another (World::LoadSceneAsync) ends there too, unless it was this loader's own
  // later load, which then hides the page.
  void LoadSceneAsync(int id);
  void LoadSceneAsync(const std::string& name);

 private:
  void ShowAdvise(bool visible);
  eng::Routine LoadingScreen();
  int loads_ = 0;  // loads this loader has started
};

}  // namespace ORV
