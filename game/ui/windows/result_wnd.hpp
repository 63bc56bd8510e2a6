#pragma once
// The result window after a crash: restart pays the flight's coins, the double reward pays twice
// that after a watched video. Either reloads the play scenario and closes the window.
//
// A flight pays once: each showing can be claimed once, and a video answer pays only while its
// showing is unclaimed and the play scene it was asked in is still loaded (the host never times
// out, so an answer may come after the player restarted, or in the middle of the next flight).
#include <cstdint>
#include <functional>

#include "engine/core/object.hpp"
#include "engine/ui/ui.hpp"
#include "game/ui/ui_window_entity.hpp"

class DistanceMgr;

class ResultWnd : public UIWindowEntity {
 public:
  eng::Ref<eng::Button> restartGameButton;
  eng::Ref<eng::Button> rewardDoubleButton;

  // Visible, the open animation, a native advert of type Result; a new showing to claim.
  void OnShow() override;
  void RestartGame();
  void RewardDouble();
  // What a watched video runs for the current showing (RewardDouble hands it to the ad manager).
  std::function<void()> DoubleRewardAction();
  bool claimed() const { return claimed_; }

  void FirstFrame() override;

 protected:
  void Destroyed() override;

 private:
  void Claim(std::int32_t coins);
  bool claimed_ = false;
  std::uint64_t showing_ = 0;
};
