#pragma once
// The one table of the keys a settings file (--config FILE) may hold, with their types and checks.
// A new setting is added here, beside the code that reads it with eng::Config.
#include <vector>

#include "engine/core/config.hpp"

namespace ORV {

const std::vector<eng::SettingKey>& SettingKeys();

// Makes the table the one eng::Config checks files against.
void UseSettingKeys();

}  // namespace ORV
