// Small routines every phase uses: hex outlines and minefield marks after an
// image was put on a hex, the message pauses, the key waits, and the
// equipment panel.
#pragma once

#include <string>

#include "game/state.h"

namespace game {

// Puts a unit's image of this variant on its hex (through scratchImage) and
// redraws the hex's frame. The image stays in scratchImage, where the command
// and attack panels take it from.
void drawUnit(int slot, SpriteVariant variant);

// Fills the inside of hex (c, r), its frame excluded, with a graphics colour.
void paintHex(int c, int r, GraphicsColor color);

// Puts the battleship's image on its hex and redraws the hex's frame.
void drawBattleship();
// Paints the battleship's hex over as sea and redraws its frame. Its box
// runs one pixel further east than paintHex's, over the frame line the hex
// shares with its east neighbour; the frame drawn straight after puts that
// line back, so the picture is that of paintHex. The wider box is the game's
// own drawing, kept as it is (a mid-way picture during a pause shows it).
void eraseBattleship();

// Prints width spaces at (column, row): the text there goes, the graphics show.
void clearText(int column, int row, int width);

void frameUnitCell(int slot);
void frameEnemyCell();
void messagePause();
void shortPause();
void waitAnyKey();
// Waits for a key and returns it (never empty).
std::string waitForKey(console::Where where = console::Where::current());
void showEnemyEquipment();

}  // namespace game
