// Small routines every phase uses: hex outlines and minefield marks after an
// image was put on a hex, the message pauses, the side panel and the
// equipment panel, and the tables of fixed texts the screens print.
#pragma once

#include <span>

#include "game/state.h"

namespace game {

// Puts a unit's image of this variant on its hex (through scratchImage) and
// redraws the hex's frame.
void drawUnit(int slot, SpriteVariant variant);

// Fills the inside of hex (c, r), its frame excluded, with a graphics colour.
void paintHex(int c, int r, GraphicsColor color);
// Draws the outline of hex (c, r) in black, without its minefield marks.
void outlineHex(int c, int r);

// Puts the battleship's image on its hex and redraws the hex's frame.
void drawBattleship();
// Paints the battleship's hex over as sea and redraws its frame. Its box
// runs one pixel further east than paintHex's, over the frame line the hex
// shares with its east neighbour; the frame drawn straight after puts that
// line back, so the picture is that of paintHex. The wider box is the game's
// own drawing, kept as it is (a mid-way picture during a pause shows it).
void eraseBattleship();

// The side panel right of the board, where the phases show their titles,
// orders and the unit in command: its top-left corner. The phases black out
// as much of it as they have used.
inline constexpr int kPanelLeft = 480;
inline constexpr int kPanelTop = 20;
// Fills the side panel with black from its top-left corner to (right, bottom).
void clearPanel(int right, int bottom);

// Where the battleship's picture stands in the phases that show its
// equipment: under the list's heading, at the foot of the window, which cuts
// it off after its ninth row.
inline constexpr int kEquipmentPictureX = 390;
inline constexpr int kEquipmentPictureY = 375;

// Prints width spaces at (column, row): the text there goes, the graphics show.
void clearText(int column, int row, int width);

// One text of a screen: where it goes, its text colour, and the text. The
// title, the menu, the instruction pages and the result screen are tables of
// them. A text in kSameColor keeps the colour set before it.
struct PageText {
  int16_t column, row;
  TextColor color;
  const char* text;
};
inline constexpr TextColor kSameColor = static_cast<TextColor>(-1);

// Moves the cursor to the text's place, sets its colour unless it is
// kSameColor, and prints it.
void printPageText(const PageText& text);
// Prints the texts in the table's order.
void printPageTexts(std::span<const PageText> texts);

// One figure of the unit in command, in the side panel of the movement and
// attack phases: its row, its value and its label.
struct StatLine {
  int16_t row;
  int16_t value;
  const char* label;
};
// Prints each line's value at valueColumn, then its label at labelColumn.
void printStatLines(std::span<const StatLine> lines, int valueColumn, int labelColumn);

void frameUnitCell(int slot);
void frameEnemyCell();
void messagePause();
void shortPause();
void waitAnyKey();
void showEnemyEquipment();

}  // namespace game
