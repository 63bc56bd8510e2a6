#pragma once
// Settings of the desktop window and its frame loop.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace eng {

// Takes over the pacing of the game frames (a replay: paused, stepped, faster than real time).
class FramePacing {
 public:
  virtual ~FramePacing() = default;
  // Game frames to run in this pass of the loop, `wallSeconds` after the loop began.
  virtual int FramesNow(double wallSeconds) = 0;
  // Before each game frame's tick.
  virtual void BeforeFrame() = 0;
  // The window's title; changed when it changes.
  virtual std::string Title() = 0;
  // A line drawn over the game in a corner of the window (not in screenshots); empty: none.
  virtual std::string Overlay() { return {}; }
  // Once the game asked to quit: true keeps the window open, running no more frames, until the
  // player closes it (a replay paused on its last frame).
  virtual bool HoldWhenDone() { return false; }
};

struct DesktopOptions {
  std::string title = "Glider";
  // Window size in points; 0 x 0 picks DefaultWindowSize for the world's logical screen.
  int windowWidth = 0;
  int windowHeight = 0;
  // Wait for the display's refresh when presenting (the loop also never runs faster than maxFps).
  bool vsync = true;
  // Upper bound of the frame rate, frames per second; 0: no bound beyond vsync.
  int maxFps = 60;
  // Frames to run before returning; 0: until the window closes or the game asks to quit.
  std::uint64_t maxFrames = 0;
  // Font file for UI text; empty: the installed CJK font, else any TrueType font found.
  std::string fontPath;
  // The share of the window's resolution the 3D scene is drawn at (0.25 to 1), scaled up to the
  // window; the UI is always drawn at the window's resolution. 1: the scene at full resolution.
  float renderScale = 1.0f;
  // false: no audio device is opened (sounds keep their timing, silent).
  bool audio = true;
  // Frames (counted from 1 by this loop) whose picture is written as a PNG into screenshotDir,
  // named "frame-000120.png"; nothing is written with an empty folder name.
  std::string screenshotDir;
  std::vector<std::uint64_t> screenshotFrames;
  // Asked before each frame (with a screenshotDir): a name makes that frame's picture
  // "<name>.png"; empty: none (unless the frame is listed above).
  std::function<std::string()> nextScreenshot;
  // Not owned; null: game frames follow the 1/60 s clock.
  FramePacing* pacing = nullptr;
};

}  // namespace eng
