/*
 * Fills one advertising record from an asset reader, field by field under fixed keys. Enumerations
 * are translated through name tables and nested records parse themselves. Nothing is returned:
 * AdParamScriptObject::Read, which calls this for each list entry, learns of failure by asking its
 * reader for ok().
 */
#include "game/ads/ad_param.hpp"

namespace ORV::ADFrame {

void AdParam::Read(eng::AssetReader& reader) {
  reader.String("adName", adName);
  ReadEnum(reader, "platform", platform, kPlatformNames);
  reader.String("appID", appID);
  reader.Object("startAllData", [this](eng::AssetReader& r) { startAllData.Read(r); });
  ReadEnum(reader, "ADLimitType", ADLimitType, kADLimitTypeNames);
  reader.String("HKT_PKG", HKT_PKG);
  reader.String("Changle", Changle);
  ReadEnum(reader, "PackType", PackType, kPackTypeNames);
  reader.String("PuryingPackName", PuryingPackName);
  reader.String("PuryingAppID", PuryingAppID);
  reader.Bool("BlackWhiteOpen", BlackWhiteOpen);
  reader.Bool("HasTreasure", HasTreasure);
  reader.Bool("LimitLocationOpen", LimitLocationOpen);
  ReadEnum(reader, "LimitLocationType", LimitLocationType, kADLocalEnumNames);
  reader.Bool("LimitWorkingTimeOpen", LimitWorkingTimeOpen);
  reader.Object("limitStrategy", [this](eng::AssetReader& r) { limitStrategy.Read(r); });
  // Both limit times share one type and differ only by key, so a swapped key would exchange the
  // advert and chest dates without a compile error.
  reader.Object("limitTime", [this](eng::AssetReader& r) { limitTime.Read(r); });
  reader.Object("limitTime_treasure", [this](eng::AssetReader& r) { limitTime_treasure.Read(r); });
  reader.StringList("BannerIDS", BannerIDS);
  reader.StringList("NativeIDS", NativeIDS);
  reader.StringList("RewardVideoIDS", RewardVideoIDS);
}

}  // namespace ORV::ADFrame
