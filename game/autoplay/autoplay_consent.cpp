#include "game/autoplay/autoplay_consent.hpp"

#include <cstdio>

#include "engine/input/input.hpp"
#include "engine/ui/ui.hpp"
#include "game/compliance/start_all.hpp"

namespace {

constexpr int kFinger = 0;
constexpr int kMenuScene = 1;

}  // namespace

ConsentPilot::ConsentPilot(eng::World& world, Output output) : world_(world), output_(std::move(output)) {
  if (!output_) output_ = [](std::string_view line) {
      std::printf("%.*s\n", static_cast<int>(line.size()), line.data());
      std::fflush(stdout);
    };
  start_ = world_.time();
}

void ConsentPilot::Go(Step next) { step_ = next; }

bool ConsentPilot::AfterFrame() {
  if (finished()) return true;
  if (world_.activeScene().buildIndex() == kMenuScene) {
    output_("autoplay: menu");
    Go(Step::Done);
    return true;
  }
  if (world_.time() - start_ > kTimeoutSeconds) {
    failure_ = "no menu " + std::to_string(static_cast<int>(kTimeoutSeconds)) + " s after launch";
    output_("autoplay: failed: " + failure_);
    eng::Input::Of(world_).Reset();
    Go(Step::Failed);
    return true;
  }
  eng::Input& input = eng::Input::Of(world_);
  switch (step_) {
    case Step::WaitForPage: {
      const ORV::StartAll* page = ORV::StartAll::Current();
      const eng::Button* accept = page ? page->ysok.get() : nullptr;
      if (!accept || !accept->object()->activeInHierarchy()) {
        shownAt_ = -1.0;
        break;
      }
      if (shownAt_ < 0.0) shownAt_ = world_.time();
      if (world_.time() - shownAt_ < kReadSeconds) break;
      const eng::UiRect* rect = accept->GetComponent<eng::UiRect>();
      output_("autoplay: accept the privacy page");
      input.BeginTouch(kFinger, rect ? rect->screenRect().center() : glm::vec2(0.0f));
      Go(Step::Press);
      break;
    }
    case Step::Press:
      input.EndTouch(kFinger);
      accepted_ = true;
      Go(Step::WaitForMenu);
      break;
    case Step::WaitForMenu:
    case Step::Done:
    case Step::Failed:
      break;
  }
  return finished();
}
