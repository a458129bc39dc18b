// The instruction pages of the main menu's key 2.
#pragma once

namespace game {

// Shows the eleven pages one after the other, each until a key is pressed;
// returns once the key after the last page has been read.
void showInstructions();

}  // namespace game
