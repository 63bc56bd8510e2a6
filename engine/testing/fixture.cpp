/*
 * Surrounds each test with its own log, clock, random source, settings file and world: SetUp
 * installs them before the world is created, and TearDown destroys the world first, while they are
 * still in place.
 */
#include "engine/testing/fixture.hpp"

#include <cmath>
#include <filesystem>
#include <stdlib.h>

namespace eng::testing {

void WorldTest::SetUp() {
  char pattern[] = "/tmp/glider-test-XXXXXX";
  const char* dir = mkdtemp(pattern);
  ASSERT_NE(dir, nullptr);
  dataDir_ = dir;
  Log::SetStderrEnabled(false);
  capture_ = static_cast<CaptureSink*>(Log::AddSink(std::make_unique<CaptureSink>()));
  WallClock::SetCurrent(&clock_);
  Random::SetCurrent(&random_);
  Messages::Clear();
  settings_ = std::make_unique<SettingsStore>();
  settings_->Open(dataDir_ + "/settings.db");
  SettingsStore::SetCurrent(settings_.get());
  world_ = std::make_unique<World>();
}

void WorldTest::TearDown() {
  world_.reset();
  SettingsStore::SetCurrent(nullptr);
  settings_.reset();
  Messages::Clear();
  Resources::Reset();
  WallClock::SetCurrent(nullptr);
  Random::SetCurrent(nullptr);
  Log::RemoveSink(capture_);
  capture_ = nullptr;
  Log::SetStderrEnabled(true);
  std::error_code ec;
  std::filesystem::remove_all(dataDir_, ec);
}

// The old world is gone before the new one is built. Settings, clock and random source carry over,
// so a second run finds what the first one saved.
void WorldTest::ResetWorld() {
  world_.reset();
  Messages::Clear();
  world_ = std::make_unique<World>();
}

void WorldTest::Tick(int frames, float delta) {
  for (int i = 0; i < frames; ++i) world_->Tick(delta);
}

void WorldTest::TickFor(float seconds, float delta) {
  // The 1e-4 absorbs float rounding: 0.5 s at 1/60 stays 30 frames even if the quotient lands just
  // above 30, while 0.51 s gives 31.
  const int frames = static_cast<int>(std::ceil(seconds / delta - 1e-4));
  Tick(frames, delta);
}

void WorldTest::BuildScene(const SceneBuilder& builder, std::string name) {
  world_->ReplaceScene(std::move(name), builder);
}

}  // namespace eng::testing
