/*
 * Turns a table of named conditions into at most one screenshot name per call. The constructor
 * matches the requested names to table rows, Next counts for how many calls in a row each
 * condition has held, and Missing lists what was not picked. Each watch points into the table
 * rather than copying its row.
 */
#include "game/autoplay/screen_moments.hpp"

#include "game/core/scene_names.hpp"
#include "game/gameplay/plane.hpp"
#include "game/ui/loading_wnd.hpp"
#include "game/ui/windows.hpp"

namespace {

bool InScene(eng::World& world, const char* name) { return world.activeScene().name() == name; }

// Without a plane no state matches, so the count of a moment that needs one goes back to zero.
bool PlaneIs(PlaneStateType state) {
  const Plane* plane = Plane::Instance();
  return plane && plane->CurrentStateType() == state;
}

template <class W>
bool Showing(eng::World& world) {
  return world.FindFirst<W>() != nullptr;
}

// The loading window fades out over the first frames of a new scene; a picture waits for it.
bool Settled(eng::World& world) { return !Showing<LoadingWnd>(world); }

}  // namespace

const std::vector<ScreenMoments::Moment>& ScreenMoments::All() {
  // Built on the first call and then kept unchanged until the program ends, which keeps the row
  // pointers held by the watches valid.
  static const std::vector<Moment> moments = {
      {"start", 60, [](eng::World& w) { return InScene(w, scene_names::kStart); }},
      {"menu", 60, [](eng::World& w) { return InScene(w, scene_names::kMenu) && Settled(w); }},
      {"upgrade", 30,
       [](eng::World& w) { return InScene(w, scene_names::kPlay) && Showing<UpgradePlaneWnd>(w) && Settled(w); }},
      {"drag", 20, [](eng::World& w) { return InScene(w, scene_names::kPlay) && PlaneIs(PlaneStateType::Dragging); }},
      {"flight", 90, [](eng::World& w) { return InScene(w, scene_names::kPlay) && PlaneIs(PlaneStateType::Flying); }},
      {"crash", 30, [](eng::World& w) { return InScene(w, scene_names::kPlay) && PlaneIs(PlaneStateType::Crashed); }},
      {"result", 30, [](eng::World& w) { return InScene(w, scene_names::kPlay) && Showing<ResultWnd>(w); }},
  };
  return moments;
}

std::string ScreenMoments::Names() {
  std::string s;
  // The comma goes in front of each name but the first: "start", then "start,menu".
  for (const Moment& m : All()) s += (s.empty() ? "" : ",") + std::string(m.name);
  return s;
}

ScreenMoments::ScreenMoments(const std::vector<std::string>& names, std::vector<std::string>* unknown) {
  // Watches keep the order of the request, which decides ties in Next. A name given twice makes
  // two watches and is returned twice, in separate calls.
  for (const std::string& n : names) {
    const Moment* found = nullptr;
    for (const Moment& m : All())
      if (n == m.name) found = &m;
    if (found) watches_.push_back({found});
    else if (unknown) unknown->push_back(n);
  }
}

std::string ScreenMoments::Next(eng::World& world) {
  Watch* ready = nullptr;
  // The loop runs on after it finds a ready moment, since stopping there would freeze the counts
  // of the watches behind it.
  for (Watch& w : watches_) {
    if (w.taken) continue;
    // For "drag", which needs 20 frames, 19 true calls and one false start again at 0. A ready
    // moment that has to wait its turn loses it if its condition fails in the meantime.
    w.held = w.moment->reached(world) ? w.held + 1 : 0;
    if (!ready && w.held >= w.moment->holdFrames) ready = &w;
  }
  if (!ready) return {};
  ready->taken = true;  // one picture a frame; another ready moment waits for the next
  return ready->moment->name;
}

std::vector<std::string> ScreenMoments::Missing() const {
  std::vector<std::string> out;
  for (const Watch& w : watches_)
    if (!w.taken) out.push_back(w.moment->name);
  return out;
}
