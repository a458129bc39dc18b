#pragma once

#include <string>

namespace app {

// The game's tables as one JSON object (the --dump-state format).
std::string stateDumpJson();

}  // namespace app
