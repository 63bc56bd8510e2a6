#pragma once
// Test fixture for the engine's and the game's tests: a fresh world, a captured log (standard error
// silenced), a fixed wall clock, a scripted random source and a temporary data folder.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/core/core.hpp"
#include "engine/settings/settings.hpp"

namespace eng::testing {

class WorldTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  World& world() { return *world_; }
  CaptureSink& log() { return *capture_; }
  FixedClock& clock() { return clock_; }
  ScriptedRandom& random() { return random_; }
  // The settings store, a real file in the temporary folder, current for the test.
  SettingsStore& settings() { return *settings_; }
  // A folder removed after the test.
  const std::string& dataDir() const { return dataDir_; }

  // Ticks `frames` frames of `delta` seconds each.
  void Tick(int frames = 1, float delta = 1.0f / 60.0f);
  // Ticks whole frames of `delta` until at least `seconds` of game time have passed.
  void TickFor(float seconds, float delta = 1.0f / 60.0f);
  // A fresh world in place of this one (a second run in the same test), posted messages dropped.
  void ResetWorld();
  // Builds a scene with the builder, in place of the active one; its hooks run before it returns.
  void BuildScene(const SceneBuilder& builder, std::string name = "Test");

 private:
  std::unique_ptr<World> world_;
  CaptureSink* capture_ = nullptr;
  FixedClock clock_{1767225600};  // 2026-01-01 00:00:00 UTC
  ScriptedRandom random_{12345};
  std::string dataDir_;
  std::unique_ptr<SettingsStore> settings_;
};

}  // namespace eng::testing
