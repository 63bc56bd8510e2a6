// The default asset folder: the game's own assets wherever the build folder lies (this executable
// sits in the build folder, with no assets beside it), and GLIDER_ASSETS over everything.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "engine/core/resources.hpp"
#include "engine/testing/virtual_display.hpp"

namespace {

namespace fs = std::filesystem;
using desktoptest::ScopedEnv;

TEST(DefaultAssetFolder, IsTheGamesOwnAssetsAndTheEnvironmentOverridesIt) {
  {
    ScopedEnv unset("GLIDER_ASSETS", nullptr);
    const fs::path found = eng::Resources::FindDefaultAssetFolder();
    EXPECT_TRUE(found.is_absolute()) << found << " would depend on the working folder";
    EXPECT_TRUE(fs::is_regular_file(found / "广告参数SO.json")) << found;
    EXPECT_TRUE(fs::is_regular_file(found / "Data" / "EngineCost.json")) << found;
  }
  {
    ScopedEnv empty("GLIDER_ASSETS", "");
    EXPECT_TRUE(fs::is_regular_file(fs::path(eng::Resources::FindDefaultAssetFolder()) / "广告参数SO.json"));
  }
  ScopedEnv chosen("GLIDER_ASSETS", "/nowhere/assets");
  EXPECT_EQ(eng::Resources::FindDefaultAssetFolder(), "/nowhere/assets");
}

}  // namespace
