// The battleship's routines below the two phases: its survey and steps, the
// ramming of the units it runs onto, and the shots of its weapons.
#pragma once

#include <cstdlib>

#include "game/state.h"

namespace game {

// Indices of ThreatSurvey.
enum ThreatCounter : int16_t {
  shipsAfloat = 0,
  farEastNorth = 1,
  farEastSouth = 2,
  midEastNorth = 3,
  midEastSouth = 4,
  nearEastNorth = 5,
  nearEastSouth = 6,
  nearWestNorth = 7,
  nearWestSouth = 8,
  midWestNorth = 9,
  midWestSouth = 10,
  bandNorth = 11,
  bandSouth = 12,
  farWestNorth = 13,
  farWestSouth = 14,
  inReachBehind = 15,
  inReach = 16,
};

// ---- move phase ------------------------------------------------------------------

// 5 x (gameType + difficulty) + 5: a third of the starting propulsion units.
int propulsionThird();
// Moves per phase from the present Propulsion count: 3, 2, 1 by thirds, 0 for none.
int moveAllowance();
// Counts the player's surface ships into ThreatSurvey, by zone and side: adds
// to the counters, which the move phase zeroes before.
void surveyThreats();
// After a ramming step or a withdrawal step onto a unit: destroys the
// headquarters on its hex, rams the first unit on the hex, and spends the move.
// Writes hqIntact, the rammed unit's slot and Board element and the
// Propulsion count, and takes one from enemyMovesLeft, which the caller reads.
void resolveBattleshipArrival();

// ---- the headquarters' hex ----------------------------------------------------------

// The fallen headquarters leaves the Board: its hex becomes Sea with the
// occupant digit of every unit of the player standing there, as their steps
// marked it (the UnitTable says who stands there: the Board's digit alone
// cannot tell the headquarters from a squadron). Called by the ram or shot
// that destroys it and at the end of every attack phase once it has fallen.
void clearHeadquartersHex();

// ---- attack phase ----------------------------------------------------------------

// (kHeadquartersCol - enemyCol) + |enemyRow - kHeadquartersRow| < 2 x reach + 1: no separate row bound.
bool hqWithinReach(int reach);
// One shot of this weapon at unit t, of strength shotStrength. The outcome
// goes into unit t's slot (and its Board element when it goes), where the
// target passes read it; a depth charge sets firedThisPass, which the depth
// charge passes read to go round again.
void fireAtUnit(int t, EquipmentKind weapon);
// The entries of fireAtUnit. The missile and the guns set shotStrength (6, 4,
// 3); fireDepthCharges takes the salvo's shotStrength as the caller set it.
void fireDepthCharges(int t);
void fireMissile(int t);
void fireMainGun(int t);
void fireSecondaryGun(int t);
// The messages of a shot's outcome, with unit t's image. showSunk also sets
// a fort's Board element to Land and shotStrength to 0.
void showSunk(int t);
void showDamaged(int t);
void showEvaded(int t);
// Repairs old damage, ages new damage and redraws every unit still in existence.
void advanceDamageStates();

}  // namespace game
