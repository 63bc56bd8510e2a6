#pragma once
// The desktop window: an SDL window with an OpenGL 3.3 core context, and the translation of its
// events into the world's Input.
//
// Input mapping (window points -> the world's logical screen, see WindowToScreen):
//   - the mouse: position and the left, right and middle buttons; Input's mouse simulation turns
//     the left button into the first touch. Mouse events SDL makes up from touches are ignored;
//   - touch screens: each finger is a touch (ids 0, 1, ... in the order fingers went down);
//   - keys by their physical position (scan codes), so WASD stays WASD on any layout; key
//     repeats are not presses;
//   - losing the focus resets Input (held keys come up, touches are canceled);
//   - closing the window asks the world to quit.
// Main thread only. One window at a time per process (SDL's video subsystem is shared).
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "engine/core/world.hpp"
#include "engine/desktop/desktop_options.hpp"

struct SDL_Window;
union SDL_Event;

namespace eng {

class DesktopWindow {
  struct Private {};

 public:
  // Opens the window for `world`'s logical screen and makes its context current. Null, with an
  // error logged, when there is no display or no OpenGL 3.3 core context.
  static std::unique_ptr<DesktopWindow> Open(World& world, const DesktopOptions& options);
  DesktopWindow(Private, World& world);
  ~DesktopWindow();
  DesktopWindow(const DesktopWindow&) = delete;
  DesktopWindow& operator=(const DesktopWindow&) = delete;

  SDL_Window* sdlWindow() const { return window_; }
  std::uint32_t windowId() const;
  // Window points (what mouse positions are measured in).
  glm::ivec2 size() const;
  // Pixels of the GL drawable (larger than size() on high-density displays).
  glm::ivec2 drawableSize() const;
  // Expires when the GL context is destroyed; GL objects made in it must not be touched after.
  std::weak_ptr<const void> contextLife() const { return life_; }
  // "3.3 (Core Profile) Mesa ..." and the like.
  const std::string& glVersion() const { return glVersion_; }

  // Hands every pending event to HandleEvent.
  void PumpEvents();
  void HandleEvent(const SDL_Event& event);
  // The player closed the window (or the session asked to quit); the world was asked to quit too.
  bool closeRequested() const { return closeRequested_; }

 private:
  bool Create(const DesktopOptions& options);
  glm::vec2 MapPoint(glm::vec2 windowPoint) const;
  int FingerId(std::int64_t sdlFinger, bool create);

  World& world_;
  bool video_ = false;  // we hold a reference on SDL's video subsystem
  SDL_Window* window_ = nullptr;
  void* context_ = nullptr;  // SDL_GLContext
  std::shared_ptr<int> life_;
  std::string glVersion_;
  bool closeRequested_ = false;
  // Fingers down: SDL's id and ours (the lowest free id, so a lone finger is always touch 0).
  std::vector<std::pair<std::int64_t, int>> fingers_;
};

}  // namespace eng
