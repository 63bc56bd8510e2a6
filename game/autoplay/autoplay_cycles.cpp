/*
 * Chains whole game cycles: buy upgrades, fly, claim the reward, and start again in the new play
 * scene. AfterFrame drives the steps and hands the flight itself to a nested Autoplay, calling it
 * once per frame during Fly. Purchases gather in bought_, move into current_ when the flight ends,
 * and current_ joins flights_ in Report once the reward is paid. cycleStart_ is the base of both
 * time limits and is reset after the menu tap and after each payment.
 */
#include "game/autoplay/autoplay_cycles.hpp"

#include "engine/settings/settings.hpp"
#include "engine/ui/ui.hpp"
#include "game/content/cycle_content.hpp"
#include "game/content/flight_content.hpp"
#include "game/core/scene_names.hpp"
#include "game/economy/currency_mgr.hpp"
#include "game/economy/upgrade_btn.hpp"
#include "game/gameplay/plane.hpp"
#include "game/gameplay/slingshot_mgr.hpp"
#include "game/gameplay/world_bounds.hpp"
#include "game/ui/hud_mgr.hpp"
#include "game/ui/scenario_mgr.hpp"
#include "game/ui/windows.hpp"

namespace {

// Bounds the buying in one cycle; on reaching it the pilot flies even if coins remain.
constexpr int kMaxBuysPerCycle = 40;

const char* TrackName(UpgradeType t) {
  switch (t) {
    case UpgradeType::Slingshot: return "slingshot";
    case UpgradeType::Engine: return "engine";
    case UpgradeType::Income: return "income";
  }
  return "?";
}

// A world without a ScenarioMgr counts as not switching.
bool Switching(const eng::World& world) {
  const ScenarioMgr* scenarios = world.FindFirst<ScenarioMgr>();
  return scenarios && scenarios->IsSwitching();
}

int Coins() { return CurrencyMgr::GetCurrency(CurrencyType::Coin); }

// The finish line's prompt while it is on screen with its close button.
HUDWnd* FinishPrompt() {
  const auto& prompts = HUDMgr::PromptWndDict();
  const auto it = prompts.find("到达终点");
  if (it == prompts.end() || !it->second || !it->second->object()->activeInHierarchy()) return nullptr;
  HUDWnd* prompt = it->second.get();
  if (!prompt->closeBtn || !prompt->closeBtn->object()->activeInHierarchy() ||
      !prompt->closeBtn->GetComponent<eng::UiRect>())
    return nullptr;
  return prompt;
}

}  // namespace

AutoplayCycles::AutoplayCycles(eng::World& world, int flights, Output output)
    : AutoplayCycles(world, flights, std::move(output), Policy{}) {}

// At least one flight is played: 0 or a negative count becomes 1.
AutoplayCycles::AutoplayCycles(eng::World& world, int flights, Output output, Policy policy)
    : Pilot(world, std::move(output)), policy_(std::move(policy)), wanted_(flights < 1 ? 1 : flights) {
  // Fills in a missing rule, so the call in WaitResult has a target; flights 3, 6 and 9 are
  // doubled by default.
  if (!policy_.doubleReward) policy_.doubleReward = [](int k) { return k % 3 == 0; };
  cycleStart_ = world.time();
}

void AutoplayCycles::Go(Step next) {
  step_ = next;
  RestartStep();
}

// WaitPaid counts only while a double reward is pending; a plain restart does not wait on the
// host.
bool AutoplayCycles::waitingOnOutside() const {
  if (finished()) return false;
  return step_ == Step::WaitMenu || step_ == Step::TapMenuStart || (step_ == Step::WaitPaid && doubling_);
}

// Starts at nextTrack_ and wraps round: with three tracks and nextTrack_ 2 it tries places 2, 0,
// 1. An empty buying order gives false at once, and on false the outputs are left unset.
bool AutoplayCycles::NextPurchase(UpgradeType& type, int& price) const {
  const int n = static_cast<int>(policy_.buyOrder.size());
  for (int i = 0; i < n; ++i) {
    const UpgradeType t = policy_.buyOrder[static_cast<std::size_t>((nextTrack_ + i) % n)];
    eng::SceneObject* o = ActiveObject(cycle_content::UpgradeButtonName(t));
    const UpgradeBtn* button = o ? o->GetComponent<UpgradeBtn>() : nullptr;
    int p = 0;
    // The order matters: PriceFor fills p before it is compared with the coins. A price equal to
    // the coins held is affordable.
    if (!button || button->free || !button->PriceFor(UpgradeBtn::TrackLevel(t), p) || p > Coins()) continue;
    type = t;
    price = p;
    return true;
  }
  return false;
}

// Call only after the reward is paid, since the reward is the difference from coinsBefore_: 120
// coins before and 200 after give 80. Levels not yet stored read as 1.
void AutoplayCycles::Report() {
  eng::SettingsStore& store = eng::SettingsStore::Current();
  current_.coins = Coins();
  current_.reward = current_.coins - coinsBefore_;
  current_.slingshot = store.GetInt(SlingShotMgr::kLevelKey, 1);
  current_.engine = store.GetInt(Plane::kLevelKey, 1);
  current_.income = store.GetInt("IncomeLevel", 1);
  flights_.push_back(current_);
  Say("autoplay: flight " + std::to_string(flights_.size()) + " distance " + std::to_string(current_.distance) +
          " 米 reward " + std::to_string(current_.reward) + " coins " + std::to_string(current_.coins) + " levels " +
          std::to_string(current_.slingshot) + "/" + std::to_string(current_.engine) + "/" +
          std::to_string(current_.income));
}

bool AutoplayCycles::AfterFrame() {
  if (finished()) return true;
  // The number of the flight in progress, from 1; it is one more than the flights already
  // reported.
  const int k = static_cast<int>(flights_.size()) + 1;
  if (step_ == Step::WaitMenu || step_ == Step::TapMenuStart) {
    if (world().time() - cycleStart_ > kLaunchTimeoutSeconds) {
      Fail("no menu start button after " + std::to_string(static_cast<int>(kLaunchTimeoutSeconds)) + " s");
      return true;
    }
  } else if (world().time() - cycleStart_ > kCycleTimeoutSeconds) {
    // The step is printed as its place in the enum from 0, so a stop during Fly shows 5.
    Fail("flight " + std::to_string(k) + " did not complete in " + std::to_string(static_cast<int>(kCycleTimeoutSeconds)) +
         " s (step " + std::to_string(static_cast<int>(step_)) + ")");
    return true;
  }

  switch (step_) {
    case Step::WaitMenu: {
      if (InScene(scene_names::kPlay)) {  // started in the play scene: no menu to pass
        Go(Step::WaitUpgrade);
        break;
      }
      // The menu window's open animation is over once the button has sat still a moment.
      const bool ready = InScene(scene_names::kMenu) && !Switching(world()) &&
                         ActiveObject(cycle_content::kMenuStartButtonName);
      if (!HeldFor(ready, 1.0)) break;
      Say("autoplay: menu start");
      Press(cycle_content::kMenuStartButtonName);
      Go(Step::TapMenuStart);
      break;
    }
    case Step::TapMenuStart:
      Lift();
      // Restarts the clock so that the time spent starting up does not count against the first
      // cycle's 180 s.
      cycleStart_ = world().time();
      Go(Step::WaitUpgrade);
      break;
    case Step::WaitUpgrade: {
      // A new play scene (not the one the last flight ended in), its switch over, the upgrade window
      // up and still: the start-fly button stands for it (the slingshot's new-look sequence hides it).
      Plane* plane = InScene(scene_names::kPlay) ? Plane::Instance() : nullptr;
      // Comparing with lastPlane_ keeps the step waiting while the old scene's plane is still the
      // instance; otherwise buying could begin in the scene about to be left.
      const bool ready = plane && plane != lastPlane_.get() && !Switching(world()) &&
                         ActiveObject(flight_content::kStartFlyButtonName);
      if (HeldFor(ready, 0.6)) Go(Step::Buy);
      break;
    }
    case Step::Buy: {
      UpgradeType type{};
      int price = 0;
      if (buys_ >= kMaxBuysPerCycle || !NextPurchase(type, price)) {
        buys_ = 0;
        // Each flight gets a new Autoplay, with its own step, state list and time limit.
        flight_ = std::make_unique<Autoplay>(world(), output(), policy_.flight);
        Go(Step::Fly);
        break;
      }
      // Read before the press, so that the message and the purchase record can give the old level
      // and the one after it.
      const int level = UpgradeBtn::TrackLevel(type);
      Press(cycle_content::UpgradeButtonName(type));
      Say("autoplay: upgrade " + std::string(TrackName(type)) + " " + std::to_string(level) + " -> " +
              std::to_string(level + 1) + " for " + std::to_string(price));
      ++buys_;
      bought_.push_back({type, level + 1, price});
      // Moves the turn past the bought track: place 2 of three gives (2 + 1) % 3 = 0. If a track
      // is listed twice, its last place counts.
      for (std::size_t i = 0; i < policy_.buyOrder.size(); ++i)
        if (policy_.buyOrder[i] == type) nextTrack_ = static_cast<int>((i + 1) % policy_.buyOrder.size());
      Go(Step::BuyTap);
      break;
    }
    case Step::BuyTap:
      Lift();
      // Back to the stable-window check: a new look of the slingshot or the plane takes a while.
      if (lastPlane_.get() == Plane::Instance()) lastPlane_ = eng::Ref<Plane>();
      // Each purchase passes through WaitUpgrade again, so the next price and coin check waits for
      // a steady window.
      Go(Step::WaitUpgrade);
      break;
    case Step::Fly:
      if (!flight_->AfterFrame()) break;
      if (!flight_->succeeded()) {
        Fail("flight " + std::to_string(k) + ": " + flight_->failure());
        break;
      }
      current_ = Flight{};
      current_.distance = flight_->distance();
      current_.bought = std::move(bought_);
      // A moved-from vector has unspecified contents, so it is emptied explicitly before the next
      // cycle adds to it.
      bought_.clear();
      if (const WorldBounds* bounds = world().FindFirst<WorldBounds>()) current_.leftWorld = bounds->planeLeft();
      // Marks this plane as flown, which is what WaitUpgrade uses to recognise the next scene.
      lastPlane_ = Plane::Instance();
      Go(Step::WaitResult);
      break;
    case Step::WaitResult: {
      // Closing the prompt takes two frames within this one step: the touch below, then this lift.
      if (touching()) {
        Lift();
        break;
      }
      // The finish line's prompt covers the result window: close it, as the flight still pays there.
      if (HUDWnd* prompt = FinishPrompt()) {
        Say("autoplay: finish line reached, closing its prompt");
        Touch(ScreenCentre(*prompt->closeBtn->object()));
        RestartStep();
        break;
      }
      // The result window's buttons take presses once its open animation is over.
      if (!HeldFor(ActiveObject(cycle_content::kRestartButtonName) != nullptr, 0.6)) break;
      // Taken before the press that pays, so that Report's difference holds the reward alone.
      coinsBefore_ = Coins();
      doubling_ = policy_.doubleReward(k);
      current_.doubled = doubling_;
      Say(doubling_ ? "autoplay: double reward" : "autoplay: restart");
      ResultWnd* result = world().FindFirst<ResultWnd>();
      if (doubling_ && policy_.watchVideo && result) policy_.watchVideo(*result);
      else Press(doubling_ ? cycle_content::kRewardDoubleButtonName : cycle_content::kRestartButtonName);
      Go(Step::Claim);
      break;
    }
    case Step::Claim:
      Lift();
      Go(Step::WaitPaid);
      break;
    case Step::WaitPaid: {
      const ResultWnd* result = world().FindFirst<ResultWnd>();
      // A result window that no longer exists counts as paid, as the scene may already have been
      // left.
      const bool paid = !result || result->claimed();
      if (!paid) {
        if (doubling_ && SinceStep() > kVideoWaitSeconds && ActiveObject(cycle_content::kRestartButtonName)) {
          Say("autoplay: no answer to the double reward's video, taking the plain reward");
          // Clearing both flags records the flight as not doubled and keeps this fallback from
          // running again. The way back through Claim lifts the new press.
          doubling_ = current_.doubled = false;
          Press(cycle_content::kRestartButtonName);
          Go(Step::Claim);
        }
        break;
      }
      Report();
      if (static_cast<int>(flights_.size()) >= wanted_) {
        Succeed();
        break;
      }
      // The next cycle's limit runs from this payment, so waiting for the new scene counts towards
      // it.
      cycleStart_ = world().time();
      Go(Step::WaitUpgrade);
      break;
    }
  }
  return finished();
}
