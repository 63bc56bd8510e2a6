#pragma once
// One upgrade track's button in the upgrade window: level, price ("1.3千"), five pips, and two
// modes. Paying: the price is at most the coins held, a click spends it and raises the track.
// Free: the price is above the coins, a click plays a rewarded video that raises the track.
//
// A track without a usable cost table (missing or empty) is logged once and cannot be bought: no
// pay, no free video, the labels show the level only. A video answered after the player left the
// play scene (the plane and slingshot are gone) still raises the stored level.
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "engine/core/core.hpp"
#include "engine/ui/ui.hpp"
#include "game/economy/data_so.hpp"
#include "game/economy/upgrade_type.hpp"

// A pip's look: the sprite by resource name and the tint it is drawn with.
struct PipSprite {
  std::string sprite;
  glm::vec4 color{1.0f};
};

class UpgradeBtn : public eng::Behaviour {
 public:
  UpgradeType upgradeType = UpgradeType::Slingshot;
  eng::Ref<eng::Button> btn;
  eng::Ref<eng::Text> levelText;
  eng::Ref<eng::Text> costText;
  eng::Ref<eng::CanvasGroup> upgradeBtnGroup;
  eng::Ref<eng::CanvasGroup> adUpgradeBtnGroup;  // only ever made transparent
  eng::Ref<eng::CanvasGroup> adUpgradeFreeBtnCanvasGroup;
  std::vector<eng::Ref<eng::Image>> levelImages;
  PipSprite levelSprite;  // lit
  PipSprite nomalSprite;  // unlit
  const Data_SO* upgradeData = nullptr;
  bool free = false;
  int cost = 0;   // the last price charged
  int level = 1;  // the track level as last shown

  void RefreshUpgradeBtn();
  // The labels and pips for `level`.
  void Upgrade();
  void OnClick();

  // The track's level as it stands: the live track, or the store when the track's object is gone.
  static int TrackLevel(UpgradeType type);
  // Raises the track by one and returns the new level; writes the store directly (with a log line)
  // when the play scene's track objects are gone. 0 for a type outside the three. A track at the
  // largest 32-bit level stays there (logged as a warning).
  static int RaiseTrack(UpgradeType type);
  // True when the track stands at the largest 32-bit level: a click then takes no coins and plays
  // no video.
  static bool AtTopLevel(UpgradeType type);
  // The price of leaving `level` on this button's table; false when the table is missing or empty.
  bool PriceFor(int level, int& price) const;

  void FirstFrame() override;

 protected:
  void Enabled() override;
  void Disabled() override;
  void Destroyed() override;

 private:
  bool Purchasable();
  bool reported_ = false;  // the unusable table was logged
};
