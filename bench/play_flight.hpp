#pragma once
// The benchmarks' flight: a world with the game's content and the play scene loaded, and the
// scripted player in it.
#include <memory>
#include <string_view>

#include "engine/core/resources.hpp"
#include "engine/core/world.hpp"
#include "game/autoplay/autoplay.hpp"
#include "game/content/content.hpp"
#include "game/core/audio_mgr.hpp"
#include "game/core/scene_names.hpp"
#include "game/gameplay/plane.hpp"

namespace bench_flight {

constexpr float kFrame = 1.0f / 60.0f;

struct Flight {
  Flight() {
    eng::Resources::Reset();
    AudioMgr::ResetPool();
    world = std::make_unique<eng::World>();
    RegisterGameContent(*world);
    world->LoadScene(world->BuildIndexOf(scene_names::kPlay));
    pilot = std::make_unique<Autoplay>(*world, [](std::string_view) {});
  }
  ~Flight() {
    pilot.reset();
    world.reset();
  }
  void Frame() {
    world->Tick(kFrame);
    pilot->AfterFrame();
  }
  PlaneStateType state() const {
    const Plane* plane = Plane::Instance();
    return plane ? plane->CurrentStateType() : PlaneStateType::None;
  }

  std::unique_ptr<eng::World> world;
  std::unique_ptr<Autoplay> pilot;
};

}  // namespace bench_flight
