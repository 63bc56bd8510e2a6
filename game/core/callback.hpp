#pragma once
// The game's comparable callbacks and multicast notifications are the engine's.
#include "engine/core/event.hpp"

template <class... Args>
using Callback = eng::Callback<Args...>;
// The callbacks of the event bus are the same comparable callbacks.
template <class... Args>
using EventCallback = eng::Callback<Args...>;
template <class... Args>
using Event = eng::Event<Args...>;
