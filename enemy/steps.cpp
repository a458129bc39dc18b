// Unit steps and attack messages.
#include "enemy/steps.h"

namespace game {}  // namespace game
