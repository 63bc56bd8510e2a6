/*
 * Gets from launch to the menu, pressing the accept button on the way if it appears. AfterFrame
 * tests for the menu before anything else, so success can come from any step, and a start without
 * the page ends straight from WaitForPage.
 */
#include "game/autoplay/autoplay_consent.hpp"

#include "engine/ui/ui.hpp"
#include "game/compliance/start_all.hpp"
#include "game/core/scene_names.hpp"

namespace {

// The privacy page's accept button while it is on screen.
const eng::Button* AcceptButton() {
  const ORV::StartAll* page = ORV::StartAll::Current();
  const eng::Button* accept = page ? page->ysok.get() : nullptr;
  return accept && accept->object()->activeInHierarchy() ? accept : nullptr;
}

}  // namespace

ConsentPilot::ConsentPilot(eng::World& world, Output output) : Pilot(world, std::move(output)) {}

void ConsentPilot::Go(Step next) {
  step_ = next;
  RestartStep();
}

bool ConsentPilot::AfterFrame() {
  if (finished()) return true;
  if (InScene(scene_names::kMenu)) {
    Say("autoplay: menu");
    Succeed();
    return true;
  }
  if (SinceStart() > kTimeoutSeconds) {
    Fail("no menu " + std::to_string(static_cast<int>(kTimeoutSeconds)) + " s after launch");
    return true;
  }
  switch (step_) {
    case Step::WaitForPage:
      if (AcceptButton()) Go(Step::Read);
      break;
    case Step::Read: {
      // Looked up afresh each frame: if the button goes away, the step falls back to WaitForPage
      // and the reading time starts over.
      const eng::Button* accept = AcceptButton();
      if (!accept) {
        Go(Step::WaitForPage);
        break;
      }
      if (SinceStep() < kReadSeconds) break;
      Say("autoplay: accept the privacy page");
      Touch(ScreenCentre(*accept->object()));
      Go(Step::Press);
      break;
    }
    case Step::Press:
      Lift();
      accepted_ = true;
      Go(Step::WaitForMenu);
      break;
    // Nothing to do here; the menu test or the time-out above ends the wait.
    case Step::WaitForMenu:
      break;
  }
  return finished();
}
