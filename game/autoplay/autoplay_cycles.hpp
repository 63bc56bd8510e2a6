#pragma once
// The scripted player from launch: waits through the start-up pages to the menu, taps the menu's
// start button, and plays N flight cycles through injected input as a finger would. Each cycle buys
// what the coins allow in a fixed order (slingshot, engine, income; paying mode only), flies one
// flight (Autoplay), and claims the result: every third flight the double reward (a rewarded video
// the host answers), otherwise the plain restart. After each claim it prints
//
//   autoplay: flight K distance D 米 reward R coins C levels S/E/I
//
// (R the coins the flight paid, C the total after it, S/E/I the stored slingshot, engine and income
// levels), and "autoplay: failed: ..." saying where it stopped when something does not happen.
// A Policy changes the buying order, which flights double and whether the pilot steers (the
// balance tool plays its policies this way).
//
//   AutoplayCycles pilot(world, 6);
//   runner.Run(0, [&] { if (pilot.AfterFrame()) world.Quit(); });
//   return pilot.succeeded() ? 0 : 1;
//
// Main thread only; the world must outlive the player.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/core.hpp"
#include "game/autoplay/autoplay.hpp"
#include "game/autoplay/pilot.hpp"
#include "game/economy/upgrade_type.hpp"

class Plane;
class ResultWnd;

class AutoplayCycles : public Pilot {
 public:
  // Seconds of game time from launch to the menu's start button, and per cycle.
  static constexpr double kLaunchTimeoutSeconds = 90.0;
  static constexpr double kCycleTimeoutSeconds = 180.0;
  // How long a double reward waits for the video's answer before the plain restart is taken.
  static constexpr double kVideoWaitSeconds = 8.0;

  struct Purchase {
    UpgradeType track{};
    int level = 0;  // the level bought (the one reached)
    int price = 0;
  };
  struct Flight {
    int distance = 0;
    int reward = 0;
    int coins = 0;
    int slingshot = 1, engine = 1, income = 1;
    bool doubled = false;
    std::vector<Purchase> bought;  // before this flight, in order
    bool leftWorld = false;        // ended by the world's bounds, not by a crash
  };

  // How the scripted player plays; the defaults are the game's --autoplay.
  struct Policy {
    // Tracks bought in turn, the one after the last bought first; a track left out is never bought.
    std::vector<UpgradeType> buyOrder{UpgradeType::Slingshot, UpgradeType::Engine, UpgradeType::Income};
    // Whether flight k (from 1) claims the double reward (every third by default).
    std::function<bool(int k)> doubleReward;
    // Empty: the double reward's button is pressed and the ad manager plays the video. Otherwise
    // called instead of the press, with the result window: a stand-in for a watched video.
    std::function<void(ResultWnd&)> watchVideo;
    Autoplay::Options flight;
  };

  AutoplayCycles(eng::World& world, int flights, Output output = {});
  AutoplayCycles(eng::World& world, int flights, Output output, Policy policy);

  // Call once after every frame. True once finished.
  bool AfterFrame();
  const std::vector<Flight>& flights() const { return flights_; }
  // Waiting for what runs on the wall clock (the host's answers, the servers): the start-up chain
  // and a rewarded video. A runner without a window paces these frames to real time.
  bool waitingOnOutside() const;

 private:
  // Failures name the step by its number here.
  enum class Step { WaitMenu, TapMenuStart, WaitUpgrade, Buy, BuyTap, Fly, WaitResult, Claim, WaitPaid };

  void Go(Step next);
  // The first track in the fixed order whose button sells for coins the player holds.
  bool NextPurchase(UpgradeType& type, int& price) const;
  void Report();

  Policy policy_;
  int wanted_;
  Step step_ = Step::WaitMenu;
  double cycleStart_ = 0.0;
  int buys_ = 0;
  int nextTrack_ = 0;  // the buying goes round the tracks: the one after the last bought first
  int coinsBefore_ = 0;
  bool doubling_ = false;
  eng::Ref<Plane> lastPlane_;
  std::unique_ptr<Autoplay> flight_;
  Flight current_;
  std::vector<Purchase> bought_;  // since the last flight
  std::vector<Flight> flights_;
};
