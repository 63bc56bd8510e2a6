// A returning player whose store the game may read but not write (a read-only file, a later version's
// store) in a folder whose name SQLite's URIs give a meaning to: the game reads the consent and goes
// to the menu without asking again, and leaves the file as it was.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "engine/settings/settings.hpp"
#include "tests/engine/settings/store_file.hpp"
#include "tests/integration/run_game.hpp"

namespace {

namespace fs = std::filesystem;
using store_file::ReadBytes;
using store_file::RunSql;

TEST(GameReturningPlayer, AStoreTheGameMayNotWriteStillHoldsTheConsent) {
  struct Case {
    const char* what;
    bool newer;  // else a read-only file
  };
  for (const Case c : {Case{"read-only file", false}, Case{"store version 1000000000", true}}) {
    SCOPED_TRACE(c.what);
    testing_game::TempDataDir temp;
    ASSERT_FALSE(temp.path.empty());
    const fs::path dir = temp.path / "data #1? 100%";
    const fs::path store = dir / "settings.db";
    {
      eng::SettingsStore s;
      ASSERT_TRUE(s.Open(store.string()));
      s.SetInt("pelk", 1);
      s.SetInt("PrivacyWnd", 1);
      s.SetInt("PlaneLevel", 5);
    }
    if (c.newer) {
      RunSql(store, "PRAGMA user_version = 1000000000");
    } else {
      fs::permissions(store, fs::perms::owner_read);
    }
    const std::string before = ReadBytes(store);

    const testing_game::GameRun run = testing_game::RunGameIn(dir, "--headless --frames 300", R"({"hostMode": "none"})");
    EXPECT_TRUE(run.exitedCleanly) << run.output;
    EXPECT_NE(run.output.find("its 3 entries are read"), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("glider: 300 frames, scene Menu"), std::string::npos) << run.output;
    EXPECT_EQ(ReadBytes(store), before);
    for (const auto& e : fs::directory_iterator(dir))
      EXPECT_EQ(e.path().filename().string().find(".corrupt-"), std::string::npos) << e.path();
  }
}

}  // namespace
