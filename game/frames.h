// Small routines every phase uses: hex outlines and minefield marks after an
// image was put on a hex, the message pauses, and the equipment panel.
#pragma once

#include "game/state.h"

namespace game {

// Puts a unit's image of this variant on its hex (through scratchImage) and
// redraws the hex's frame.
void drawUnit(int slot, SpriteVariant variant);

// Prints width spaces at (column, row): the text there goes, the graphics show.
void clearText(int column, int row, int width);

void frameUnitCell(int slot);
void frameEnemyCell();
void messagePause();
void shortPause();
void waitAnyKey();
void showEnemyEquipment();

}  // namespace game
