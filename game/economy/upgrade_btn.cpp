/*
 * Sells one level of an upgrade track, for coins or, when they fall short, for a rewarded video.
 * RefreshUpgradeBtn reads level and price, repaints through Upgrade() and sets `free`, the flag
 * OnClick later uses to choose how to pay. Both ways of paying end in RaiseTrack, which raises the
 * live track or, for engine and slingshot without a plane, the stored level. While the button is
 * enabled, each coin change refreshes it, so the flag follows the balance.
 */
#include "game/economy/upgrade_btn.hpp"

#include <cstdint>
#include <limits>

#include "engine/core/log.hpp"
#include "engine/settings/settings.hpp"
#include "game/ads/ad_mgr.hpp"
#include "game/core/saturating.hpp"
#include "game/economy/currency_mgr.hpp"
#include "game/economy/data_mgr.hpp"
#include "game/economy/number_format.hpp"
#include "game/gameplay/plane.hpp"
#include "game/gameplay/slingshot_mgr.hpp"

using ORV::ADFrame::ADMgr;

namespace {

bool KnownType(UpgradeType t) {
  const int v = static_cast<int>(t);
  return v >= 0 && v <= 2;
}

void SetAlpha(const eng::Ref<eng::CanvasGroup>& group, float alpha) {
  if (group) group->alpha = alpha;
}

}  // namespace

int UpgradeBtn::TrackLevel(UpgradeType type) {
  switch (type) {
    case UpgradeType::Income: return DataMgr::Instance()->IncomeLevel();
    case UpgradeType::Engine:
      if (Plane* plane = Plane::Instance()) return plane->PlaneLevel();
      return eng::SettingsStore::Current().GetInt(Plane::kLevelKey, 1);
    case UpgradeType::Slingshot:
      // Outside the play scene SlingShotMgr::Instance() would make a bare manager; read the store.
      if (!Plane::Instance()) return eng::SettingsStore::Current().GetInt(SlingShotMgr::kLevelKey, 1);
      return SlingShotMgr::Instance()->Level();
  }
  return 1;
}

bool UpgradeBtn::AtTopLevel(UpgradeType type) {
  return KnownType(type) && TrackLevel(type) == std::numeric_limits<std::int32_t>::max();
}

int UpgradeBtn::RaiseTrack(UpgradeType type) {
  if (AtTopLevel(type)) {
    // Saturated, as the currencies are: one more would wrap to the most negative level.
    eng::Log::Warning("UpgradeBtn: 等级已达上限 " + std::to_string(TrackLevel(type)) + ", 不再升级");
    return TrackLevel(type);
  }
  // Without the plane the play scene is gone: its track objects cannot take the level, so the
  // watched video is kept by writing the stored level the next play scene reads.
  auto raiseStored = [](const char* key) {
    eng::SettingsStore& store = eng::SettingsStore::Current();
    const int v = ORV::SaturatingIncrement(store.GetInt(key, 1));
    store.SetInt(key, v);
    eng::Log::Info(std::string("UpgradeBtn: 不在游戏场景, 直接保存 ") + key + " = " + std::to_string(v));
    return v;
  };
  switch (type) {
    case UpgradeType::Income: {
      DataMgr* data = DataMgr::Instance();
      data->SetIncomeLevel(ORV::SaturatingIncrement(data->IncomeLevel()));
      return data->IncomeLevel();
    }
    case UpgradeType::Engine:
      if (Plane* plane = Plane::Instance()) {
        plane->SetPlaneLevel(ORV::SaturatingIncrement(plane->PlaneLevel()));
        return plane->PlaneLevel();
      }
      return raiseStored(Plane::kLevelKey);
    case UpgradeType::Slingshot:
      if (Plane::Instance()) {
        SlingShotMgr* sling = SlingShotMgr::Instance();
        sling->SetLevel(ORV::SaturatingIncrement(sling->Level()));
        return sling->Level();
      }
      return raiseStored(SlingShotMgr::kLevelKey);
  }
  // Reached only by a type outside the three, which OnClick turns away beforehand.
  return 0;
}

// On false `price` is left untouched, so callers start it at 0. Because CostAt clamps the level,
// this fails only for an unset or empty table, not for a high level.
bool UpgradeBtn::PriceFor(int lv, int& price) const {
  if (!upgradeData) return false;
  const auto c = upgradeData->CostAt(lv);
  if (!c) return false;
  price = *c;
  return true;
}

bool UpgradeBtn::Purchasable() {
  int price = 0;
  if (PriceFor(level, price)) return true;
  // Refreshes come with every coin change, so the missing table is logged once per button.
  if (!reported_) {
    reported_ = true;
    eng::Log::Error("UpgradeBtn " + (object() ? object()->name() : std::string("?")) +
                    ": 没有可用的价格表 (" + (upgradeData ? "空表" : "未设置") + "), 无法升级");
  }
  return false;
}

void UpgradeBtn::FirstFrame() {
  if (btn) btn->onClick.Subscribe(this, &UpgradeBtn::OnClick);
}

void UpgradeBtn::Enabled() {
  // Bound to being enabled, unlike the click handler; the refresh that follows catches up on coin
  // changes missed while disabled.
  CurrencyMgr::OnCoinChange().Subscribe(this, &UpgradeBtn::RefreshUpgradeBtn);
  RefreshUpgradeBtn();
}

void UpgradeBtn::Disabled() { CurrencyMgr::OnCoinChange().Unsubscribe(this, &UpgradeBtn::RefreshUpgradeBtn); }

void UpgradeBtn::Destroyed() {
  if (btn) btn->onClick.Unsubscribe(this, &UpgradeBtn::OnClick);
}

void UpgradeBtn::RefreshUpgradeBtn() {
  level = KnownType(upgradeType) ? TrackLevel(upgradeType) : 1;
  // Painted before the price check, so level and pips show even without a usable table; the cost
  // text is then empty.
  Upgrade();
  if (!Purchasable()) {
    SetAlpha(upgradeBtnGroup, 0.6f);
    SetAlpha(adUpgradeBtnGroup, 0.0f);
    SetAlpha(adUpgradeFreeBtnCanvasGroup, 0.0f);
    free = false;
    return;
  }
  int price = 0;
  PriceFor(level, price);
  // A price equal to the balance counts as affordable, matching the test in
  // TryConsumeResourceHasTip: 1000 coins buy a level priced 1000.
  if (price > CurrencyMgr::GetCurrency(CurrencyType::Coin)) {
    SetAlpha(upgradeBtnGroup, 0.6f);
    SetAlpha(adUpgradeFreeBtnCanvasGroup, 1.0f);
    free = true;
  } else {
    SetAlpha(upgradeBtnGroup, 1.0f);
    SetAlpha(adUpgradeBtnGroup, 0.0f);
    SetAlpha(adUpgradeFreeBtnCanvasGroup, 0.0f);
    free = false;
  }
}

void UpgradeBtn::Upgrade() {
  if (levelText) levelText->text = std::to_string(level);
  int price = 0;
  if (costText) costText->text = PriceFor(level, price) ? economy::PriceLabel(price) : std::string();
  // Pips fill in groups of five: level 7 leaves 2 and lights the first two, while level 10 leaves
  // 0 and lights them all.
  const int r = level % 5;
  for (std::size_t i = 0; i < levelImages.size(); ++i) {
    eng::Image* image = levelImages[i].get();
    if (!image) continue;
    const bool lit = r == 0 || static_cast<int>(i) < r;
    const PipSprite& look = lit ? levelSprite : nomalSprite;
    image->sprite = look.sprite;
    image->color = look.color;
  }
}

void UpgradeBtn::OnClick() {
  if (!KnownType(upgradeType) || !Purchasable()) {
    RefreshUpgradeBtn();
    return;
  }
  if (AtTopLevel(upgradeType)) {
    // Nothing to buy: neither coins nor a video are taken for a level that cannot rise.
    eng::Log::Warning("UpgradeBtn: 等级已达上限 " + std::to_string(TrackLevel(upgradeType)) + ", 不再升级");
    RefreshUpgradeBtn();
    return;
  }
  if (free) {
    if (ADMgr* ads = ADMgr::Instance()) {
      // Type and button are captured separately, so the level can be raised even if the button is
      // destroyed while the video plays.
      const UpgradeType type = upgradeType;
      eng::Ref<UpgradeBtn> self(this);
      ads->ShowReward([type, self] {
        const int raised = RaiseTrack(type);
        if (!self) return;  // the button is gone; the level is stored all the same
        self->level = raised;
        self->Upgrade();
      });
    } else {
      eng::Log::Warning("UpgradeBtn: 没有广告管理器, 无法免费升级");
    }
    RefreshUpgradeBtn();
    return;
  }
  int price = 0;
  // Priced from the track itself, since `level` is only as fresh as the last refresh and the track
  // may have been raised elsewhere.
  PriceFor(TrackLevel(upgradeType), price);
  cost = price;
  // Paying fires the coin event, which refreshes this button before the level is raised. With 1000
  // coins and a price of 600, that refresh compares 400 with the old 600 and sets `free`.
  if (CurrencyMgr::TryConsumeResourceHasTip(CurrencyType::Coin, price, true)) {
    level = RaiseTrack(upgradeType);
    Upgrade();
  }
  // Needed after a purchase to replace that interim state: it compares the remaining coins with
  // the next level's price. After a refused payment it repaints the unchanged level.
  RefreshUpgradeBtn();
}
