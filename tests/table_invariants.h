// What must hold of the game's tables whenever the game polls the keyboard:
// on the title and the option questions, at every prompt of a game, in every
// message wait and on the result screen. The soak looks when a game ends, the
// game fuzz target at every poll.
#pragma once

#include <cstring>
#include <string>

#include "game/state.h"

namespace test {

namespace invariants {

using namespace game;

inline std::string at(int c, int r) { return "(" + std::to_string(c) + ", " + std::to_string(r) + ")"; }
inline std::string slotText(int s) { return "unit " + std::to_string(s); }

template <typename T>
bool allZero(const T& table) {
  static const T zero{};
  return std::memcmp(&table, &zero, sizeof table) == 0;
}

// What a unit of each kind gets at deployment.
struct KindValues {
  int move, attack, defense, range;
};
inline KindValues kindValues(UnitKind kind) {
  switch (kind) {
    case Cruiser: return {3, 4, 3, 2};
    case Carrier: return {2, 3, 2, 4};
    case Destroyer: return {4, 2, 2, 2};
    case Submarine: return {2, 3, 3, 1};
    case Fort: return {0, 6, 1, 8};
  }
  return {};
}

// The count of an equipment kind at the start of a game.
inline int startingCount(int kind) {
  int t = gameType, d = difficulty;
  switch (kind) {
    case Missile: return t * (t + d - 1);
    case MainGun: return t + d - 1;
    case SecondaryGun: return (t + d) * 2;
    case DepthCharge: return t * 4 + d * 2;
    case Propulsion: return (t + d) * 15 + 15;
  }
  return 0;
}

inline bool playArea(int c, int r) { return c >= 1 && c <= 46 && r >= 1 && r <= 17; }
inline bool onHex(int c, int r) { return playArea(c, r) && isHex(c, r); }

inline std::string brokenSettings() {
  static constexpr int kThreshold[] = {0, 18, 30, 50, 66, 66};
  if (gameType < 1 || gameType > 5) return "game type " + std::to_string(gameType) + " out of 1..5";
  if (difficulty < 0 || difficulty > 4) return "difficulty " + std::to_string(difficulty) + " out of 0..4";
  if (messageTime < 0 || messageTime > 9) return "message time " + std::to_string(messageTime) + " out of 0..9";
  if (pauseLength < 0 || pauseLength > 450 || pauseLength % 50 != 0 ||
      (messageTime != 0 && pauseLength != 50 * messageTime)) {
    return "pause length " + std::to_string(pauseLength) + " with message time " + std::to_string(messageTime);
  }
  if (unitCount != gameType * 10 - 2)
    return "unitCount " + std::to_string(unitCount) + " for game type " + std::to_string(gameType);
  if (completeVictoryThreshold != kThreshold[gameType])
    return "complete-victory threshold " + std::to_string(completeVictoryThreshold);
  // A free-placement key stays in typeKey only until free placement ends.
  if (typeKey < 0 || typeKey > 9 || (typeKey >= 6 && typeKey - 5 != gameType)) {
    return "typeKey " + std::to_string(typeKey) + " with game type " + std::to_string(gameType);
  }
  if (hqIntact != 0 && hqIntact != 1) return "hqIntact " + std::to_string(hqIntact);
  if (enemyAfloat != 0 && enemyAfloat != 1) return "enemyAfloat " + std::to_string(enemyAfloat);
  if (fleetStrength < 0) return "negative fleet strength";
  if (!onHex(enemyCol, enemyRow)) return "the battleship is off the hexes at " + at(enemyCol, enemyRow);
  if (Board[enemyCol][enemyRow] % 10 == Land) return "the battleship stands on land at " + at(enemyCol, enemyRow);
  return "";
}

inline std::string brokenEquipment() {
  static constexpr int kAttack[] = {0, 6, 4, 3, 1, 0};
  static constexpr int kDefense[] = {0, 3, 4, 3, 1, 1};
  static constexpr int kRange[] = {0, 5, 3, 2, 1, 0};
  if (!allZero(EnemyEquipment[0])) return "equipment row 0 is used";
  int fleetAttack = 0;
  for (int s = 1; s <= unitCount; ++s) {
    if (UnitTable[s].defense >= 1) fleetAttack += UnitTable[s].attack;
  }
  for (int k = Missile; k <= Propulsion; ++k) {
    const EquipmentRow& e = EnemyEquipment[k];
    const std::string kind = "equipment kind " + std::to_string(k);
    if (e.unused != 0) return kind + " uses field 0";
    if (e.eqAttack != kAttack[k] || e.eqDefense != kDefense[k] || e.eqRange != kRange[k]) {
      return kind + " has changed its attack, defence or range";
    }
    if (e.count > startingCount(k)) return kind + " has more pieces than at the start";
    // Counts go below 0 only for a moment: a weapon by the one piece a hit
    // takes before the panel shows it, propulsion by the rammings of a phase.
    int floor = k == Propulsion ? -3 * unitCount - 10 : -1;
    if (e.count < floor) return kind + " count " + std::to_string(e.count);
    // Pooled attack comes from units afloat, once each; there is no pool on propulsion.
    int pool = e.concentratedAttack;
    if (pool < 0 || pool > fleetAttack || (k == Propulsion && pool != 0)) {
      return kind + " has a concentrated attack of " + std::to_string(pool);
    }
  }
  return "";
}

inline std::string brokenUnits() {
  if (!allZero(UnitTable[0])) return "slot 0 is used";
  for (int s = unitCount + 1; s < kSlots; ++s) {
    if (!allZero(UnitTable[s])) return slotText(s) + " is beyond unitCount and not empty";
  }
  int losingBoat = 0;
  for (int s = 1; s <= unitCount; ++s) {
    const UnitSlot& u = UnitTable[s];
    UnitKind kind = unitKindOf(s);
    KindValues start = kindValues(kind);
    // Sunk units keep their hex too.
    if (!onHex(u.col, u.row)) return slotText(s) + " off the hexes at " + at(u.col, u.row);
    if (u.move != start.move || u.range != start.range) return slotText(s) + " has changed its move or range";
    if (u.damage < DamageNone || u.damage > DamagedOld) return slotText(s) + " has damage " + std::to_string(u.damage);
    if (u.defense < 0 || u.defense > start.defense) return slotText(s) + " has defence " + std::to_string(u.defense);
    if (u.movesLeft < 0 || u.movesLeft > 99 || (kind == Fort && u.movesLeft != 0)) {
      return slotText(s) + " has " + std::to_string(u.movesLeft) + " moves left";
    }
    if (u.defense < 1) continue;
    if (kind == Fort && (u.startCol != u.col || u.startRow != u.row)) return slotText(s) + ", a fort, has moved";
    if (!onHex(u.startCol, u.startRow)) return slotText(s) + " starts its move off the hexes";
    // A squadron's strength is its boats.
    int attack = kind == Submarine ? u.defense : start.attack;
    if (u.attack != attack) return slotText(s) + " has attack " + std::to_string(u.attack);
    // A squadron never keeps a damage state: it has one only while the
    // message of the hit that costs it a boat is shown.
    if (kind == Submarine && u.damage != DamageNone && ++losingBoat > 1) {
      return "two squadrons losing a boat at once, the second is " + slotText(s);
    }
    int terrain = Board[u.col][u.row] % 10;
    if (terrain != Sea && terrain != MineLowerLeft && terrain != MineUpperLeft) {
      return slotText(s) + " stands on terrain " + std::to_string(terrain);
    }
  }
  return "";
}

inline std::string brokenBoard() {
  int live[kBoardColumns][kBoardRows] = {};
  for (int s = 1; s <= unitCount; ++s) {
    if (UnitTable[s].defense >= 1) ++live[UnitTable[s].col][UnitTable[s].row];
  }
  bool hqFallen = hqIntact == 0;
  for (int s = 1; s <= unitCount; ++s) {
    const UnitSlot& u = UnitTable[s];
    if (u.defense < 1) continue;
    // The fallen headquarters' hex is a hex like any other: a unit standing
    // there keeps its mark through the attack phases that end with its ruin.
    if (live[u.col][u.row] > 1) return "two units on one hex at " + slotText(s);
    int expected = unitKindOf(s) == Submarine ? OccupantSub : OccupantShip;
    int occupant = Board[u.col][u.row] / 10;
    // The squadron losing its last boat leaves the Board before the message.
    bool leaving = unitKindOf(s) == Submarine && u.damage != DamageNone && u.defense == 1 && occupant == 0;
    if (occupant != expected && !leaving) return slotText(s) + "'s hex holds occupant " + std::to_string(occupant);
  }
  for (int c = 0; c < kBoardColumns; ++c) {
    for (int r = 0; r < kBoardRows; ++r) {
      int v = Board[c][r], occupant = v / 10, terrain = v % 10;
      auto holds = [&](const char* what) { return "element " + at(c, r) + " holds " + std::to_string(v) + what; };
      if (!playArea(c, r)) {
        if (v != 0) return holds(" off the play area");
        continue;
      }
      if (v < 0 || occupant > 2) return holds("");
      if ((r == 1 || r == 17) && v != Land) return holds(" on the land rows");
      if (isHex(c, r)) {
        if (terrain != Land && terrain != Sea && terrain != MineLowerLeft && terrain != MineUpperLeft) return holds("");
      } else if ((terrain != Land && terrain != Sea && terrain != MineRight) || occupant != 0) {
        return holds(" in a right half");
      }
      if (c == 44 && r == 9) {
        if (!hqFallen && v != Sea + 10 * OccupantSub) return holds(" under the standing headquarters");
        if (!hqFallen && live[c][r] != 0) return holds(" with a unit under the standing headquarters");
        if (terrain != Sea) return holds(" at the headquarters");
        // The battleship that takes the hex without ramming leaves the mark
        // of the headquarters until the end of the enemy attack phase.
        if (live[c][r] == 0 && occupant != 0 && v != Sea + 10 * OccupantSub) return holds(" but no unit");
        continue;
      }
      if (occupant != 0 && live[c][r] == 0) return holds(" but no unit");
    }
  }
  return "";
}

}  // namespace invariants

// The first broken rule of the tables as they stand, or "".
inline std::string brokenRule() {
  using namespace game;
  // Between games, from program start and from the replay answer until the
  // next map is drawn, the tables are clear. The map's top row is land
  // during a game.
  if (Board[1][1] != Land) {
    if (!invariants::allZero(Board)) return "a Board element is set between games";
    if (!invariants::allZero(UnitTable)) return "a unit slot is set between games";
    if (!invariants::allZero(EnemyEquipment)) return "the battleship's equipment is set between games";
    return "";
  }
  for (auto check :
       {invariants::brokenSettings, invariants::brokenUnits, invariants::brokenBoard, invariants::brokenEquipment}) {
    std::string why = check();
    if (!why.empty()) return why;
  }
  return "";
}

// The map's terrain from one poll to the next: within a game it changes only
// where a fort is destroyed by fire, whose hex turns to land. Call at every
// poll; returns the first change against the rules, or "".
class TerrainWatch {
 public:
  std::string check() {
    using namespace game;
    if (Board[1][1] != Land) {
      watching_ = false;
      return "";
    }
    std::string why;
    for (int c = 0; c < kBoardColumns && watching_ && why.empty(); ++c) {
      for (int r = 0; r < kBoardRows && why.empty(); ++r) {
        int was = terrain_[c][r], now = Board[c][r] % 10;
        if (was == now) continue;
        if (now != Land || !fortFell(c, r)) {
          why = "the terrain of " + invariants::at(c, r) + " changed from " + std::to_string(was) + " to " +
                std::to_string(now);
        }
      }
    }
    for (int c = 0; c < kBoardColumns; ++c) {
      for (int r = 0; r < kBoardRows; ++r) terrain_[c][r] = static_cast<int16_t>(Board[c][r] % 10);
    }
    watching_ = true;
    return why;
  }

 private:
  static bool fortFell(int c, int r) {
    using namespace game;
    for (int s = 1; s <= unitCount; ++s) {
      const UnitSlot& u = UnitTable[s];
      if (unitKindOf(s) == Fort && u.defense < 1 && u.col == c && u.row == r) return true;
    }
    return false;
  }

  bool watching_ = false;
  game::int16_t terrain_[game::kBoardColumns][game::kBoardRows] = {};
};

}  // namespace test
