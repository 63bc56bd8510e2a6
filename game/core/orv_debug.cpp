/*
 * Forwards text to the engine log; the header's template overload ends here too.
 */
#include "game/core/orv_debug.hpp"

#include "engine/core/log.hpp"

void ORV_Debug::Log(std::string_view msg) { eng::Log::Info(msg); }
