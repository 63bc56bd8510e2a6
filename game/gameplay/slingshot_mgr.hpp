#pragma once
// The slingshot's upgrade track: its level ("SlingShotLevel" in the settings store) and the short
// sequence that shows the slingshot's new look at levels 1, 6, 11, ... (level mod 5 = 1): the
// upgrade window closes and the upgrade camera shows the slingshot for 2 s, the renderers take
// material level / 5 (when there is one), and 2 s later the window and the usual camera are back.
// Lives in the play scene; not kept across loads. Main thread only.
#include <vector>

#include "engine/core/core.hpp"
#include "engine/render/render.hpp"

class CameraHandler;

class SlingShotMgr : public eng::Behaviour {
 public:
  static constexpr const char* kLevelKey = "SlingShotLevel";
  static constexpr float kSequenceStepSeconds = 2.0f;

  // The slingshot's looks: entry k is used for levels 5k to 5k + 4.
  std::vector<eng::Material> materialList;
  // The slingshot's visible parts that take the look; empty entries are skipped.
  std::vector<eng::Ref<eng::MeshRenderer>> renderers;
  // Gives access to the upgrade camera.
  eng::Ref<CameraHandler> cameraHandler;

  // The first active SlingShotMgr in the loaded scenes (cached), else a new object "SlingShotMgr"
  // with a bare SlingShotMgr. Never null.
  static SlingShotMgr* Instance();

  int Level() const { return level; }
  // Ignores negative values; stores the level and, at level mod 5 = 1, runs the upgrade sequence.
  void SetLevel(int v);

 protected:
  // Loads the stored level; the renderers keep the scene's look until a sequence runs.
  void Created() override;

 private:
  eng::Routine UpgradeSequence();

  inline static eng::Ref<SlingShotMgr> instance;
  int level = 1;
};
