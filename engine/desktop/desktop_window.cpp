#include "engine/desktop/desktop_window.hpp"

#include <stdlib.h>

#include <algorithm>
#include <optional>

#include <SDL.h>

#include "engine/core/log.hpp"
#include "engine/desktop/gl_api.hpp"
#include "engine/desktop/quiet_stderr.hpp"
#include "engine/desktop/screen_fit.hpp"
#include "engine/input/input.hpp"

namespace eng {
namespace {

// The displays the environment names ("DISPLAY=:1", "WAYLAND_DISPLAY=wayland-0"), empty when none.
std::string NamedDisplays() {
  std::string named;
  for (const char* var : {"DISPLAY", "WAYLAND_DISPLAY"}) {
    const char* value = SDL_getenv(var);
    if (!value || !*value) continue;
    if (!named.empty()) named += ", ";
    named += std::string(var) + "=" + Log::Outside(value, 64);
  }
  return named;
}

// Why no window can open: the display named but not there, or none named at all.
std::string NoDisplay(const std::string& detail) {
  const std::string named = NamedDisplays();
  if (!named.empty()) return "desktop: cannot open the display (" + named + "; " + detail + "); run with --headless";
  return "desktop: no display to open a window on (DISPLAY and WAYLAND_DISPLAY are not set; " + detail +
         "); run with --headless";
}

std::optional<Key> KeyOf(SDL_Scancode s) {
  if (s >= SDL_SCANCODE_A && s <= SDL_SCANCODE_Z)
    return static_cast<Key>(static_cast<int>(Key::A) + (s - SDL_SCANCODE_A));
  if (s >= SDL_SCANCODE_1 && s <= SDL_SCANCODE_9)
    return static_cast<Key>(static_cast<int>(Key::Digit1) + (s - SDL_SCANCODE_1));
  if (s >= SDL_SCANCODE_F1 && s <= SDL_SCANCODE_F12)
    return static_cast<Key>(static_cast<int>(Key::F1) + (s - SDL_SCANCODE_F1));
  switch (s) {
    case SDL_SCANCODE_0: return Key::Digit0;
    case SDL_SCANCODE_SPACE: return Key::Space;
    case SDL_SCANCODE_TAB: return Key::Tab;
    case SDL_SCANCODE_RETURN:
    case SDL_SCANCODE_KP_ENTER: return Key::Enter;
    case SDL_SCANCODE_ESCAPE: return Key::Escape;
    case SDL_SCANCODE_BACKSPACE: return Key::Backspace;
    case SDL_SCANCODE_LSHIFT: return Key::LeftShift;
    case SDL_SCANCODE_RSHIFT: return Key::RightShift;
    case SDL_SCANCODE_LCTRL: return Key::LeftControl;
    case SDL_SCANCODE_RCTRL: return Key::RightControl;
    case SDL_SCANCODE_LALT: return Key::LeftAlt;
    case SDL_SCANCODE_RALT: return Key::RightAlt;
    case SDL_SCANCODE_UP: return Key::Up;
    case SDL_SCANCODE_DOWN: return Key::Down;
    case SDL_SCANCODE_LEFT: return Key::Left;
    case SDL_SCANCODE_RIGHT: return Key::Right;
    default: return std::nullopt;
  }
}

std::optional<MouseButton> ButtonOf(Uint8 b) {
  switch (b) {
    case SDL_BUTTON_LEFT: return MouseButton::Left;
    case SDL_BUTTON_RIGHT: return MouseButton::Right;
    case SDL_BUTTON_MIDDLE: return MouseButton::Middle;
    default: return std::nullopt;
  }
}

std::string SdlError() { return SDL_GetError(); }

}  // namespace

DesktopWindow::DesktopWindow(Private, World& world) : world_(world) {}

std::unique_ptr<DesktopWindow> DesktopWindow::Open(World& world, const DesktopOptions& options) {
  auto w = std::make_unique<DesktopWindow>(Private{}, world);
  if (!w->Create(options)) return nullptr;
  return w;
}

bool DesktopWindow::Create(const DesktopOptions& options) {
  // Fingers are handled as touches here; SDL must not also turn them into mouse presses (or the
  // mouse into fingers), or one press would be two touches.
  SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
  SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
  // Mesa's software rasteriser starts a thread per core by default. Every extra thread costs CPU
  // time in hand-overs: for a phone-sized window two took 1.3 times the CPU of one, and the
  // default on 15 cores 1.4 times that of two, while one thread still draws a frame in well under
  // a 60th of a second. Read when the GL context is made; a value the user set is kept.
  setenv("LP_NUM_THREADS", "1", 0);
  int started = 0;
  {
    QuietStderr quiet;
    started = SDL_InitSubSystem(SDL_INIT_VIDEO);
  }
  if (started != 0) {
    Log::Error(NoDisplay(SdlError()));
    return false;
  }
  video_ = true;
  // Without a display SDL falls back to drivers that draw nowhere (offscreen, dummy): a window
  // nobody sees that runs for ever. Only a test or a user who asked for one by name gets it.
  const char* driver = SDL_GetCurrentVideoDriver();
  const std::string chosen = driver ? driver : "";
  const char* asked = SDL_getenv("SDL_VIDEODRIVER");
  if ((chosen == "offscreen" || chosen == "dummy" || chosen == "evdev") && !(asked && chosen == asked)) {
    Log::Error(NoDisplay("SDL offered only its " + chosen + " driver, which shows nothing"));
    return false;
  }

  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_FLAGS, SDL_GL_CONTEXT_FORWARD_COMPATIBLE_FLAG);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
  SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);

  const glm::ivec2 logical(world_.screenWidth(), world_.screenHeight());
  glm::ivec2 size(options.windowWidth, options.windowHeight);
  if (size.x <= 0 || size.y <= 0) {
    SDL_Rect usable{0, 0, 0, 0};
    if (SDL_GetDisplayUsableBounds(0, &usable) != 0 || usable.w <= 0 || usable.h <= 0) {
      SDL_DisplayMode mode{};
      if (SDL_GetDesktopDisplayMode(0, &mode) == 0) usable = {0, 0, mode.w, mode.h};
      else usable = {0, 0, 1280, 1024};
    }
    size = DefaultWindowSize(logical, {usable.w, usable.h});
  }

  window_ = SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, size.x, size.y,
                             SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
  if (!window_) {
    Log::Error("desktop: cannot open a window (" + SdlError() + ")");
    return false;
  }
  context_ = SDL_GL_CreateContext(window_);
  if (!context_) {
    Log::Error("desktop: no OpenGL 3.3 core context (" + SdlError() + ")");
    return false;
  }
  if (SDL_GL_MakeCurrent(window_, static_cast<SDL_GLContext>(context_)) != 0) {
    Log::Error("desktop: cannot use the OpenGL context (" + SdlError() + ")");
    return false;
  }
  life_ = std::make_shared<int>(0);
  // Without vsync the runner's own pacing keeps the frame rate.
  if (SDL_GL_SetSwapInterval(options.vsync ? 1 : 0) != 0 && options.vsync)
    Log::Info("desktop: no vsync (" + SdlError() + "); the frame loop paces itself");

  if (auto getString = reinterpret_cast<PFNGLGETSTRINGPROC>(SDL_GL_GetProcAddress("glGetString"))) {
    const auto* version = reinterpret_cast<const char*>(getString(GL_VERSION));
    const auto* renderer = reinterpret_cast<const char*>(getString(GL_RENDERER));
    glVersion_ = std::string(version ? version : "?") + " on " + (renderer ? renderer : "?");
  }
  const glm::ivec2 px = drawableSize();
  Log::Info("desktop: window " + std::to_string(size.x) + "x" + std::to_string(size.y) + " (" +
            std::to_string(px.x) + "x" + std::to_string(px.y) + " pixels) for a " + std::to_string(logical.x) + "x" +
            std::to_string(logical.y) + " screen, OpenGL " + glVersion_);
  return true;
}

DesktopWindow::~DesktopWindow() {
  life_.reset();
  if (context_) SDL_GL_DeleteContext(static_cast<SDL_GLContext>(context_));
  if (window_) SDL_DestroyWindow(window_);
  if (video_) SDL_QuitSubSystem(SDL_INIT_VIDEO);
  // The last SDL user also frees what SDL keeps beside its subsystems (its D-Bus link, hints).
  if (video_ && SDL_WasInit(SDL_INIT_EVERYTHING) == 0) SDL_Quit();
}

std::uint32_t DesktopWindow::windowId() const { return window_ ? SDL_GetWindowID(window_) : 0; }

glm::ivec2 DesktopWindow::size() const {
  glm::ivec2 s(0);
  if (window_) SDL_GetWindowSize(window_, &s.x, &s.y);
  return s;
}

glm::ivec2 DesktopWindow::drawableSize() const {
  glm::ivec2 s(0);
  if (window_) SDL_GL_GetDrawableSize(window_, &s.x, &s.y);
  return s;
}

glm::vec2 DesktopWindow::MapPoint(glm::vec2 p) const {
  return WindowToScreen(p, size(), {world_.screenWidth(), world_.screenHeight()});
}

int DesktopWindow::FingerId(std::int64_t sdlFinger, bool create) {
  for (const auto& [sdl, ours] : fingers_)
    if (sdl == sdlFinger) return ours;
  if (!create) return -1;
  int id = 0;
  while (std::any_of(fingers_.begin(), fingers_.end(), [id](const auto& f) { return f.second == id; })) ++id;
  fingers_.emplace_back(sdlFinger, id);
  return id;
}

void DesktopWindow::PumpEvents() {
  SDL_Event e;
  while (SDL_PollEvent(&e)) HandleEvent(e);
}

void DesktopWindow::HandleEvent(const SDL_Event& e) {
  Input& input = Input::Of(world_);
  switch (e.type) {
    case SDL_QUIT:
      closeRequested_ = true;
      world_.Quit();
      break;
    case SDL_WINDOWEVENT:
      if (e.window.windowID != windowId()) break;
      if (e.window.event == SDL_WINDOWEVENT_CLOSE) {
        closeRequested_ = true;
        world_.Quit();
      } else if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) {
        input.Reset();
        fingers_.clear();
      }
      break;
    case SDL_MOUSEMOTION:
      if (e.motion.which == SDL_TOUCH_MOUSEID) break;
      input.SetMousePosition(MapPoint({static_cast<float>(e.motion.x) + 0.5f, static_cast<float>(e.motion.y) + 0.5f}));
      break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
      if (e.button.which == SDL_TOUCH_MOUSEID) break;
      const auto button = ButtonOf(e.button.button);
      if (!button) break;
      // The position first, so a touch made by the left button goes down where the press was.
      input.SetMousePosition(MapPoint({static_cast<float>(e.button.x) + 0.5f, static_cast<float>(e.button.y) + 0.5f}));
      if (e.type == SDL_MOUSEBUTTONDOWN) input.PressMouseButton(*button);
      else input.ReleaseMouseButton(*button);
      break;
    }
    case SDL_FINGERDOWN:
    case SDL_FINGERMOTION:
    case SDL_FINGERUP: {
      const int id = FingerId(e.tfinger.fingerId, e.type == SDL_FINGERDOWN);
      if (id < 0) break;  // a finger that went down before we were listening
      const glm::ivec2 s = size();
      const glm::vec2 p = MapPoint({e.tfinger.x * static_cast<float>(s.x), e.tfinger.y * static_cast<float>(s.y)});
      if (e.type == SDL_FINGERDOWN) {
        input.BeginTouch(id, p);
      } else if (e.type == SDL_FINGERMOTION) {
        input.MoveTouch(id, p);
      } else {
        input.MoveTouch(id, p);
        input.EndTouch(id);
        fingers_.erase(std::remove_if(fingers_.begin(), fingers_.end(),
                                      [&](const auto& f) { return f.first == e.tfinger.fingerId; }),
                       fingers_.end());
      }
      break;
    }
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
      if (e.type == SDL_KEYDOWN && e.key.repeat) break;
      const auto key = KeyOf(e.key.keysym.scancode);
      if (!key) break;
      if (e.type == SDL_KEYDOWN) input.PressKey(*key);
      else input.ReleaseKey(*key);
      break;
    }
    default:
      break;
  }
}

}  // namespace eng
