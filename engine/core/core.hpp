#pragma once
// The engine core: scene objects, components and behaviours, weak references, the world with its
// frame loop, routines, delayed calls, scenes, templates and data assets, the log, the wall clock
// and random source, and send-message-by-name.
#include "engine/core/clock.hpp"
#include "engine/core/component.hpp"
#include "engine/core/log.hpp"
#include "engine/core/messages.hpp"
#include "engine/core/object.hpp"
#include "engine/core/resources.hpp"
#include "engine/core/routine.hpp"
#include "engine/core/scene_object.hpp"
#include "engine/core/world.hpp"
#include "engine/core/runner.hpp"
#include "engine/core/config.hpp"
#include "engine/core/event.hpp"
