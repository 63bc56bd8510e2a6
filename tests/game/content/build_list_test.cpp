// The build list: the scenes are looked up by name, while the agreement page and the scenario
// loader reach them by index (ScenarioEnum's values), so names and indices must agree.
#include "engine/testing/fixture.hpp"
#include "game/content/content.hpp"
#include "game/core/scene_names.hpp"
#include "game/ui/scenario_enum.hpp"

namespace {

using BuildListTest = eng::testing::WorldTest;

TEST_F(BuildListTest, EachSceneNameSitsAtItsScenarioIndex) {
  RegisterGameContent(world());
  ASSERT_EQ(world().buildSceneCount(), 3);
  EXPECT_EQ(world().BuildIndexOf(scene_names::kStart), static_cast<int>(ScenarioEnum::Default));
  EXPECT_EQ(world().BuildIndexOf(scene_names::kMenu), static_cast<int>(ScenarioEnum::Menu));
  EXPECT_EQ(world().BuildIndexOf(scene_names::kPlay), static_cast<int>(ScenarioEnum::Scene));
}

}  // namespace
