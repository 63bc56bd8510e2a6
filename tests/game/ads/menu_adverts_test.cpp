// The menu scene with the default assets and the reference host's default configuration: the
// manager placed there sends a native request (304 on the HUAWEI channel) on its first frame and
// every 30 s, a banner (303) 3 s after and every 33 s; a reload of the menu keeps one manager.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/core/config.hpp"
#include "engine/input/input.hpp"
#include "game/ads/ad_trace_panel.hpp"
#include "tests/game/ads/ads_test_util.hpp"

namespace {

using adstest::AdsTest;
using eng::LogLevel;
using ORV::ADFrame::ADMgr;

// Loads the Menu scene against a configured host and checks which advert requests leave it and
// when. Both tests prepare in the same order: host configuration, channel, game content, a first
// scene that builds the bridge objects, then the Menu itself, because the manager in the Menu
// starts sending on its first frame. Time advances by ticks alone. The results are read from the
// log, the host's record of requests and the objects left in the world.
std::string ReadHostFile(const std::string& name) {
  std::ifstream in(std::string(GLIDER_SOURCE_DIR) + "/host/" + name);
  std::stringstream s;
  // A file that cannot be opened inserts no characters, so the caller gets an empty string and no
  // error.
  s << in.rdbuf();
  return s.str();
}

class MenuAdverts : public AdsTest {};

TEST_F(MenuAdverts, TheMenuSendsNativesAndBannersThroughTheHost) {
  UseHost(ReadHostFile("host-config.json"));
  ORV::PlatformMessage::mChannel = ORV::PlatformMessage::PLATFORM_HUAWEI;
  RegisterGameContent(world());
  // The entry's vendor components, kept across loads as after the start scene.
  BuildScene([](eng::Scene&) {
    platformtest::Bridge b;
    platformtest::BuildBridgeObjects(b, true);
    eng::World::Current().KeepAcrossLoads(eng::World::Current().FindByName("GameEntry"));
  });
  // Must come before the load, so that the identifiers counted below are those sent from the Menu
  // onward.
  platformtest::Host::ClearRequests();
  world().LoadScene(world().BuildIndexOf("Menu"));
  // Taken after the load and before the first tick, so the first native request should show at
  // most a frame or two of delay.
  const double t0 = eng::GameTime();
  std::vector<double> natives, banners;
  int seenNatives = 0, seenBanners = 0;
  // 70 s holds natives at about 0, 30 and 60 s and banners at 3, 36 and 69 s; the fourth of each
  // would fall at 90 and 102 s.
  while (eng::GameTime() - t0 < 70.0) {
    Tick();
    const int n = log().Count(LogLevel::Info, "SendVelaMessageToPlatform in vela:304");
    const int b = log().Count(LogLevel::Info, "SendVelaMessageToPlatform in vela:303");
    // The log counts are cumulative. One time is stored per new entry, so two sends within one
    // tick would still give two times.
    for (; seenNatives < n; ++seenNatives) natives.push_back(eng::GameTime() - t0);
    for (; seenBanners < b; ++seenBanners) banners.push_back(eng::GameTime() - t0);
  }
  // Fatal, because the loop below indexes three elements of both lists.
  ASSERT_EQ(natives.size(), 3u) << ::testing::PrintToString(natives);
  ASSERT_EQ(banners.size(), 3u) << ::testing::PrintToString(banners);
  const double frame = 1.0 / 60.0;
  for (int i = 0; i < 3; ++i) {
    EXPECT_NEAR(natives[i] - natives[0], 30.0 * i, 1.5 * frame);
    // Banner times are measured from the first native request, which ties the two loops to each
    // other and not just to the load.
    EXPECT_NEAR(banners[i] - natives[0], 3.0 + 33.0 * i, 1.5 * frame);
  }
  EXPECT_LE(natives[0], 2 * frame);  // the manager's first frame
  // The log shows what was sent, this record what the host received; both must agree on three of
  // each.
  const std::vector<int> ids = platformtest::Host::RequestIds();
  EXPECT_EQ(std::count(ids.begin(), ids.end(), 304), 3);
  EXPECT_EQ(std::count(ids.begin(), ids.end(), 303), 3);
  EXPECT_EQ(log().Count(LogLevel::Info, "获取广告参数，当前广告参数为：Glider HUAWEI APK，当前平台为：HuaweiApk"), 1);

  // A second menu load: its manager removes itself; the loops stay single.
  ADMgr* first = ADMgr::Instance();
  // The pointer to the first manager is taken before this load, so the comparison below shows that
  // the survivor is the old one and not its replacement.
  world().LoadScene(world().BuildIndexOf("Menu"));
  Tick(2);
  EXPECT_EQ(world().FindAll<ADMgr>(true).size(), 1u);
  EXPECT_EQ(ADMgr::Instance(), first);
  // The log was not cleared between the loads, so a count of one covers both of them.
  EXPECT_EQ(log().Count(LogLevel::Info, "现在是ANDROID"), 1);
}

TEST_F(MenuAdverts, TheTraceLogsEveryRequestAndItsPanelShowsThemOnF9) {
  // Set before the Menu loads, so that the trace includes the native request of the first frame.
  ASSERT_TRUE(eng::Config::LoadText(R"({"adTrace": true})"));
  UseHost(ReadHostFile("configs/video-answered-twice.json"));
  ORV::PlatformMessage::mChannel = ORV::PlatformMessage::PLATFORM_HUAWEI;
  RegisterGameContent(world());
  BuildScene([](eng::Scene&) {
    platformtest::Bridge b;
    platformtest::BuildBridgeObjects(b, true);
    eng::World::Current().KeepAcrossLoads(eng::World::Current().FindByName("GameEntry"));
  });
  world().LoadScene(world().BuildIndexOf("Menu"));
  // Passes the banner at 3 s but stays far from the next native at 30 s, leaving one of each ahead
  // of the video.
  TickFor(3.2f);
  ADMgr::Instance()->ShowReward([] {});
  // The warning belongs to the second answer, so once it appears both answers have been handled.
  TickUntil([&] { return log().Count(LogLevel::Warning, "激励视频: 忽略重复或作废的应答 1") > 0; });
  const std::vector<std::string> expected = {
      "[ad-trace] native Other | rules NomalADLimit | CanShowOtherNative -> yes | HUAWEICommon(4) sent 304",
      "[ad-trace] banner | rules NomalADLimit | CanShowBanner -> yes | HUAWEICommon(3) sent 303",
      "[ad-trace] video | rules NomalADLimit | always requested (rules not asked) | HUAWEISDK video play sent 305",
      "[ad-trace] video answer 1 -> reward",
      "[ad-trace] video answer 1 ignored (already answered or forfeited)"};
  std::vector<std::string> traced;
  // A match at position 0 keeps only the lines that begin with the tag. Comparing the whole list
  // then checks their order and that there are no extra ones.
  for (const std::string& t : log().texts(LogLevel::Info))
    if (t.rfind("[ad-trace] ", 0) == 0) traced.push_back(t);
  EXPECT_EQ(traced, expected);

  auto* panel = world().FindByName(ORV::ADFrame::AdTracePanel::kObjectName)->GetComponent<ORV::ADFrame::AdTracePanel>();
  ASSERT_NE(panel, nullptr);
  EXPECT_FALSE(panel->content->activeSelf());
  // The key is held for one tick and released for the next; the panel must stay open after the
  // release.
  eng::Input::Get().PressKey(eng::Key::F9);
  Tick();
  eng::Input::Get().ReleaseKey(eng::Key::F9);
  Tick();
  ASSERT_TRUE(panel->content->activeSelf());
  EXPECT_NE(panel->text->text.find("banner | rules NomalADLimit | CanShowBanner -> yes | HUAWEICommon(3) sent 303"),
            std::string::npos);
  // A menu reload makes no second panel.
  world().LoadScene(world().BuildIndexOf("Menu"));
  Tick();
  int panels = 0;
  for (auto* p : world().FindAll<ORV::ADFrame::AdTracePanel>(true)) panels += p != nullptr;
  EXPECT_EQ(panels, 1);
}

}  // namespace
