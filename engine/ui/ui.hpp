#pragma once
// The screen-space UI: canvases with sorting orders, rectangles laid out by anchors and pivots,
// canvas groups, clip rectangles, images, text, buttons and toggles, and the event system that routes pointer
// presses to them (or, past them, to 3D objects through a world raycaster).
//
// Nothing here draws: a renderer reads UiEventSystem::BuildDrawList() (or builds its own
// UiDrawList), whose items carry the screen rectangle, colour with opacity and batch order of each
// element; the element itself (Image, Text) carries the sprite, fill, text, font size and alignment.
#include "engine/ui/controls.hpp"
#include "engine/ui/event_system.hpp"
#include "engine/ui/graphic.hpp"
#include "engine/ui/pointer.hpp"
#include "engine/ui/rect.hpp"
