// The game's shared tables: every value the phases of a game share lives
// here, for the whole run. All of them are signed 16-bit integers but the
// last result's text; every table is zero at program start.
#pragma once

#include <cstdint>
#include <cstdlib>

#include "console/console.h"

namespace game {

using std::int16_t;

// ---- the Board ---------------------------------------------------------------

inline constexpr int kBoardColumns = 47;  // columns 0..46; the play area is 1..46
inline constexpr int kBoardRows = 18;     // rows 0..17; the play area is 1..17

// Terrain codes: the units digit of a Board element.
enum Terrain : int16_t {
  OffBoard = 0,
  Land = 4,
  Sea = 5,
  MineLowerLeft = 7,  // held by a hex: minefield on the edge to its lower-left neighbour
  MineUpperLeft = 8,  // held by a hex: minefield on the edge to its upper-left neighbour
  MineRight = 9,      // held by a right half: minefield on the vertical edge it lies on
};

// Occupant codes: the tens digit of a Board element.
enum Occupant : int16_t {
  OccupantSub = 1,   // a submarine squadron, or the headquarters
  OccupantShip = 2,  // a cruiser, destroyer, carrier or fort
};

// ---- the UnitTable -----------------------------------------------------------

inline constexpr int kSlots = 49;  // slots 0..48; 1 .. unitCount are in use

// One slot of the UnitTable: ten 16-bit fields, in this order.
struct UnitSlot {
  int16_t damage;     // DamageNone, DamagedNew or DamagedOld
  int16_t col;        // Board column of the unit's hex
  int16_t row;        // Board row of the unit's hex
  int16_t movesLeft;  // steps left in the current movement phase
  int16_t attack;     // attack strength (boats for a squadron)
  int16_t defense;    // defence; the unit exists while it is at least 1
  int16_t move;       // steps per movement phase
  int16_t range;      // firing range
  int16_t startCol;   // column at the start of the movement phase
  int16_t startRow;   // row at the start of the movement phase
};
static_assert(sizeof(UnitSlot) == 10 * sizeof(int16_t));

enum Damage : int16_t { DamageNone = 0, DamagedNew = 1, DamagedOld = 2 };

// The kind of unit a slot holds; also the first index of shipImages.
enum UnitKind : int16_t { Cruiser = 0, Carrier = 1, Destroyer = 2, Submarine = 3, Fort = 4 };

UnitKind unitKindOf(int slot);
// The kind's display name.
const char* unitNameOf(int slot);

// ---- the EnemyEquipment table --------------------------------------------------

// Rows of EnemyEquipment; row 0 is never used.
enum EquipmentKind : int16_t { Missile = 1, MainGun = 2, SecondaryGun = 3, DepthCharge = 4, Propulsion = 5 };

// One row of EnemyEquipment: six 16-bit fields; field 0 is never used.
struct EquipmentRow {
  int16_t unused;
  int16_t count;               // pieces left
  int16_t eqAttack;            // attack of one piece
  int16_t eqDefense;           // defence of one piece
  int16_t eqRange;             // range
  int16_t concentratedAttack;  // attack committed so far to concentrated fire on this kind
};
static_assert(sizeof(EquipmentRow) == 6 * sizeof(int16_t));

// ---- the SpriteBank ------------------------------------------------------------

using console::ImageArray;

enum SpriteVariant : int16_t { Commanded = 0, Ready = 1, Held = 2, Finished = 3, Damaged = 4 };

// ---- the list of tables --------------------------------------------------------

// How the state dump writes a table.
enum class DumpForm {
  None,     // left out of the dump
  Number,   // one number
  Row,      // one array of numbers
  Records,  // one array per element, of its fields in order
  ByRow,    // a [column][row] grid, one array per row: dump[row][column]
  Text,     // a text, or null
};

// Every shared table, once, as X(type, name, extents, form, key). The
// declarations below, resetTables and the state dump are all made from this
// list: a table added here is declared, reset and, unless its form is None,
// dumped under key. The dump writes the numbers in the list's order, then the
// random generator's state, then the texts.
#define NORZA_GAME_TABLES(X)                                                                                    \
  /* Board[c][r] = terrain + 10 x occupant of element (column c, row r). A hex is an element whose */           \
  /* column + row is odd; the element right of it is its right half. The battleship never marks the Board. */   \
  X(int16_t, Board, [kBoardColumns][kBoardRows], ByRow, "board")                                                \
  X(UnitSlot, UnitTable, [kSlots], Records, "units")                                                            \
  X(EquipmentRow, EnemyEquipment, [6], Records, "equipment")                                                    \
                                                                                                                \
  /* ---- settings and per-game values */                                                                       \
  /* 1..5: number of ten-slot blocks in use */                                                                  \
  X(int16_t, gameType, , Number, "gameType")                                                                    \
  /* the game-type key as pressed; 6..9 asks for free placement */                                              \
  X(int16_t, typeKey, , Number, "typeKey")                                                                      \
  /* 0..4: the difficulty key minus one */                                                                      \
  X(int16_t, difficulty, , Number, "difficulty")                                                                \
  /* 0..9 */                                                                                                    \
  X(int16_t, messageTime, , Number, "messageTime")                                                              \
  /* messageTime x 50, in pause units of 10 ms */                                                               \
  X(int16_t, pauseLength, , Number, "pauseLength")                                                              \
  /* fleetStrength a complete defensive victory must exceed */                                                  \
  X(int16_t, completeVictoryThreshold, , Number, "completeVictoryThreshold")                                    \
  /* 1 while the headquarters stands */                                                                         \
  X(int16_t, hqIntact, , Number, "hqIntact")                                                                    \
  /* the battleship's hex */                                                                                    \
  X(int16_t, enemyCol, , Number, "enemyCol")                                                                    \
  X(int16_t, enemyRow, , Number, "enemyRow")                                                                    \
  /* 0 when every EnemyEquipment count is below 1 */                                                            \
  X(int16_t, enemyAfloat, , Number, "enemyAfloat")                                                              \
  /* attack of the units still in existence */                                                                  \
  X(int16_t, fleetStrength, , Number, "fleetStrength")                                                          \
  /* gameType x 10 - 2: the last slot in use */                                                                 \
  X(int16_t, unitCount, , Number, "unitCount")                                                                  \
                                                                                                                \
  /* ---- the enemy move phase's values that live for the whole run */                                          \
  X(int16_t, openingDone, , Number, "openingDone")                                                              \
  X(int16_t, mainGunsSeen, , Number, "mainGunsSeen")                                                            \
                                                                                                                \
  /* ---- the player's movement command and attack phase: values that live for the whole run */                 \
  /* 1 from the player's Y to the redo question until the command returns */                                    \
  X(int16_t, redoMode, , Number, "redoMode")                                                                    \
  /* 1 once a unit has been held in the current sweep */                                                        \
  X(int16_t, holdPending, , Number, "holdPending")                                                              \
  /* 1 only while the destroyer move phase runs the command */                                                  \
  X(int16_t, destroyerPhase, , Number, "destroyerPhase")                                                        \
  /* keyboard polls counted in the redo question's wait, 0..19 */                                               \
  X(int16_t, redoWaitPolls, , Number, "redoWaitPolls")                                                          \
  /* completed groups of 20 polls in that wait */                                                               \
  X(int16_t, redoWaitTicks, , Number, "redoWaitTicks")                                                          \
  /* the digit value of the key pressed for the firing unit */                                                  \
  X(int16_t, targetKey, , Number, "targetKey")                                                                  \
                                                                                                                \
  /* ---- the enemy phases' working values, shared by their routines and rebuilt by each phase */               \
  /* moves still open to the battleship in this move phase */                                                   \
  X(int16_t, enemyMovesLeft, , Number, "enemyMovesLeft")                                                        \
  /* ramming checks ended by a ramming step or a pass, 0..2 */                                                  \
  X(int16_t, rammingTries, , Number, "rammingTries")                                                            \
  /* shots still open to the weapon kind now firing */                                                          \
  X(int16_t, shotsLeft, , Number, "shotsLeft")                                                                  \
  /* strength of the shot fireAtUnit resolves */                                                                \
  X(int16_t, shotStrength, , Number, "shotStrength")                                                            \
  /* 1 once a shot was fired in the current target pass */                                                      \
  X(int16_t, firedThisPass, , Number, "firedThisPass")                                                          \
  /* 1 in the second submarine pass, which takes one-boat squadrons */                                          \
  X(int16_t, smallSubsPass, , Number, "smallSubsPass")                                                          \
  /* the move phase's threat counters, indexed by ThreatCounter */                                              \
  X(int16_t, ThreatSurvey, [17], Row, "threatSurvey")                                                           \
                                                                                                                \
  /* ---- the SpriteBank */                                                                                     \
  /* the enemy battleship */                                                                                    \
  X(ImageArray, battleshipImage, , None, nullptr)                                                               \
  /* 0 the headquarters standing, 1 destroyed */                                                                \
  X(ImageArray, hqImages, [2], None, nullptr)                                                                   \
  /* by UnitKind and SpriteVariant */                                                                           \
  X(ImageArray, shipImages, [5][5], None, nullptr)                                                              \
  /* the image last copied for drawing */                                                                       \
  X(ImageArray, scratchImage, , None, nullptr)                                                                  \
  /* the pixel pattern being turned into images */                                                              \
  X(int16_t, patternGrid, [20][20], None, nullptr)                                                              \
                                                                                                                \
  /* ---- a game the fleet has lost while the headquarters stands, with the battleship afloat: the hexes */     \
  /* the checks found the battleship on, and how many checks in a row found it on one it had stood on before */ \
  X(int16_t, enemyHexSeen, [kBoardColumns][kBoardRows], None, nullptr)                                          \
  X(int16_t, enemyHexRepeats, , None, nullptr)                                                                  \
                                                                                                                \
  /* ---- the last result's text, as shown; null before any result */                                           \
  X(const char*, grade, , Text, "grade")

#define NORZA_DECLARE_TABLE(type, name, extents, form, key) inline type name extents;
NORZA_GAME_TABLES(NORZA_DECLARE_TABLE)
#undef NORZA_DECLARE_TABLE

// Every table of the list back to zero (grade to null), as at program start:
// for the tests, the soak and the fuzz targets, which run many games in one
// process.
void resetTables();

// ---- board geometry --------------------------------------------------------------

// The headquarters' hex, on the east edge of the play area.
inline constexpr int kHeadquartersCol = 44;
inline constexpr int kHeadquartersRow = 9;

inline bool isHex(int c, int r) { return (c + r) % 2 == 1; }
// The top-left pixel of hex (c, r).
inline int cellX(int c) { return 10 * c - 9; }
inline int cellY(int r) { return 20 * r - 20; }
// The six steps from a hex, named by the keypad digits 6, 4, 9, 3, 7, 1.
enum StepDirection : int16_t { East, West, NorthEast, SouthEast, NorthWest, SouthWest };
inline constexpr int kStepCol[6] = {2, -2, 1, 1, -1, -1};
inline constexpr int kStepRow[6] = {0, 0, -1, 1, -1, 1};

// Hex distance at most reach between the hex (c1, r1) and a unit on (c2, r2):
// every weapon's range test, the battleship's and the fleet's.
inline bool withinReach(int c1, int r1, int c2, int r2, int reach) {
  int dc = std::abs(c1 - c2), dr = std::abs(r1 - r2);
  return dc + dr < 2 * reach + 1 && dr < reach + 1;
}

// ---- colours ---------------------------------------------------------------------

// Text colours (setColor), in the default text mode.
enum TextColor : int16_t {
  TextBlack = 0,
  TextBlue = 1,
  TextRed = 2,
  TextMagenta = 3,
  TextGreen = 4,
  TextCyan = 5,
  TextYellow = 6,
  TextWhite = 7,
};

// Graphics colours (lines, boxes, points): a numbering of their own.
enum GraphicsColor : int16_t {
  GfxBlack = 0,
  GfxGrey = 1,
  GfxDarkBlue = 2,
  GfxBlue = 3,
  GfxDarkRed = 4,
  GfxRed = 5,
  GfxDarkMagenta = 6,
  GfxMagenta = 7,
  GfxDarkGreen = 8,
  GfxGreen = 9,
  GfxDarkCyan = 10,
  GfxCyan = 11,
  GfxOlive = 12,
  GfxYellow = 13,
  GfxLightGrey = 14,
  GfxWhite = 15,
  GfxLand = GfxGreen,  // land and forts
  GfxSea = GfxCyan,    // the sea
};

}  // namespace game
