// The player's phases of every turn, and free placement.
#pragma once

namespace game {

// The movement command of every movement phase: offers the movable units one
// by one in slot order and steps them with the keypad's direction keys; on
// return every afloat ship stands drawn Ready on its new start hex.
void moveCommand();

// The player move phase, after the battleship's attack: every sound unit
// moves with the movement command.
void playerMovePhase();
// The player attack phase, after the move phase. Returns true when an attack
// left every EnemyEquipment count below 1 (the rest of the phase is skipped
// and the checks decide).
bool playerAttackPhase();
// The destroyer move phase that ends a turn, run while a destroyer is afloat:
// the sound destroyers move once more, up to three steps each.
void destroyerMovePhase();
// The first turn of a game asked for with keys 6 to 9: the fleet is
// rearranged; ends by setting typeKey to gameType.
void freePlacement();

}  // namespace game
