#pragma once
// The game's short feedback sounds that no single screen owns: a click for every button press and
// a chime whenever the coins grow (a flight's reward, a top-up, the treasure). Put one on an object
// of each scene that has buttons; it listens from its first frame until it is destroyed.
#include <cstdint>

#include "engine/audio/audio.hpp"
#include "engine/core/core.hpp"

class UiSounds : public eng::Behaviour {
 public:
  static const eng::AudioClipPtr& ClickClip();
  static const eng::AudioClipPtr& CoinClip();

  void FirstFrame() override;

 protected:
  void Destroyed() override;

 private:
  void OnButtonClicked();
  void OnCoinChange();

  bool listening_ = false;
  std::int32_t coins_ = 0;  // the amount last seen, to tell a gain from a purchase
};
