/*
 * Follows the plane's state event: a routine started on Flying adds up the path frame by frame and
 * writes the label, and any other state stops it. The running total is kept between runs.
 */
#include "game/gameplay/distance_counter.hpp"

#include <charconv>

#include "game/gameplay/plane.hpp"

void DistanceCounter::FirstFrame() {
  lastPosition = object()->position();
  if (Plane* plane = Plane::Instance()) {
    plane->OnStateChanged.Add(Callback<PlaneStateType>::Bind<&DistanceCounter::OnPlaneStateChanged>(this));
    subscribed = plane;
  }
}

void DistanceCounter::Destroyed() {
  if (subscribed)
    subscribed->OnStateChanged.Remove(Callback<PlaneStateType>::Bind<&DistanceCounter::OnPlaneStateChanged>(this));
}

void DistanceCounter::OnPlaneStateChanged(PlaneStateType t) {
  if (t == PlaneStateType::Flying) {
    if (hiddenObject) hiddenObject->SetActive(true);
    counting = StartRoutine(Count());
  } else {
    if (hiddenObject) hiddenObject->SetActive(false);
    // Also reached by states that come before any flight, when the handle holds no routine yet.
    StopRoutine(counting);
  }
}

eng::Routine DistanceCounter::Count() {
  for (;;) {
    const glm::vec3 here = object()->position();
    // Three steps of 0.4 m total 1.2 and show as 1.
    exactDistance += static_cast<double>(glm::distance(here, lastPosition));
    distanceTraveled = static_cast<int>(exactDistance);
    lastPosition = here;
    if (distanceText) {
      // Written in place: the label's text keeps its buffer, so a steady frame allocates nothing.
      char digits[16];
      // Sixteen characters hold any 32-bit int (11 at most); to_chars adds no terminator, so the
      // end pointer marks the length.
      const auto end = std::to_chars(digits, digits + sizeof digits, distanceTraveled).ptr;
      std::string& text = distanceText->text;
      text.assign(digits, end);
      text += " 米";
    }
    co_await eng::NextFrame{};
  }
}
