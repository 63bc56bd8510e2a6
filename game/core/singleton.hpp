#pragma once
// The four singleton bases: a behaviour kept across scene loads, a behaviour per scene, a plain
// object and a data asset. Each gives its class T a static Instance() that finds or makes the one
// instance on first use and never returns null.
#include "game/core/singleton_class.hpp"
#include "game/core/singleton_mono.hpp"
#include "game/core/singleton_mono_dont_destory.hpp"
#include "game/core/singleton_so.hpp"
