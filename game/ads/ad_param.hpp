#pragma once
// One build's advertising parameters. Only the first record of the parameter asset is ever used.
#include <string>
#include <vector>

#include "engine/core/resources.hpp"
#include "game/ads/ad_limit_type.hpp"
#include "game/ads/ad_local_enum.hpp"
#include "game/ads/limit_strategy.hpp"
#include "game/ads/pack_type.hpp"
#include "game/ads/platform.hpp"
#include "game/ads/serializable_date_time.hpp"
#include "game/ads/start_all_data.hpp"

namespace ORV::ADFrame {

// Fields in declaration order; a new record has the values below. Members named like their type
// spell the type with its namespace. The quoted texts are the fields' authoring labels.
struct AdParam {
  std::string adName;
  ::Platform platform = ::Platform::VivoRpk;
  std::string appID;  // "仅华为RPK": quick-app HUAWEI builds only
  StartAllData startAllData;  // "隐私窗口在此填"
  ::ORV::ADFrame::ADLimitType ADLimitType = ::ORV::ADFrame::ADLimitType::正常屏蔽;  // "屏蔽规则"
  std::string HKT_PKG;  // package key sent to the remote switch servers
  std::string Changle;  // channel key sent to the remote switch servers
  ::PackType PackType = ::PackType::正常包;  // "包类型"
  std::string PuryingPackName = "com.vantor.glider.huawei";
  std::string PuryingAppID = "C555012345";
  bool BlackWhiteOpen = true;  // "黑白包开关", tooltip "若关闭黑白包，则rpk不会显示广告"
  bool HasTreasure = true;  // "是否有宝箱，通用"
  bool LimitLocationOpen = false;  // "屏蔽地区开关"
  ADLocalEnum LimitLocationType = ADLocalEnum::少量地区屏蔽;  // "屏蔽地区数量"
  bool LimitWorkingTimeOpen = false;  // "工作时间屏蔽开关"
  LimitStrategy limitStrategy;  // "工作时间屏蔽区间"
  SerializableDateTime limitTime;  // "广告屏蔽时间": adverts blocked until then (local time)
  SerializableDateTime limitTime_treasure;  // "宝箱屏蔽时间"
  std::vector<std::string> BannerIDS{""};
  std::vector<std::string> NativeIDS{""};
  std::vector<std::string> RewardVideoIDS{""};

  // Every field is required; enumerations are written by name ("HuaweiApk", "正常屏蔽").
  void Read(eng::AssetReader& reader);
};

}  // namespace ORV::ADFrame
