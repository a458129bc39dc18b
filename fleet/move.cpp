// The movement command that every movement phase runs, and the player move
// phase around it.
#include <cmath>
#include <string>

#include "enemy/steps.h"
#include "fleet/phases.h"
#include "game/frames.h"
#include "game/state.h"

namespace game {

using namespace console;

namespace {

enum class Order { Next, Held, EndAll };

bool surfaceShip(int u) {
  UnitKind kind = unitKindOf(u);
  return kind == Cruiser || kind == Carrier || kind == Destroyer;
}

void markOccupant(int u) {
  int c = UnitTable[u].col, r = UnitTable[u].row;
  int occupant = unitKindOf(u) == Submarine ? OccupantSub : OccupantShip;
  Board[c][r] = static_cast<int16_t>(Board[c][r] + 10 * occupant);
}

// Forts show as inactive; on a redo every afloat ship goes back to where the
// phase found it, with its full allowance, and adds its digit there as a step
// does. All leave their hexes before any is put back, so that a start hex
// another unit has only just left keeps the digit of the unit put back on it.
void preparationPass() {
  bool putBack = redoMode == 1 && typeKey <= 5;
  if (putBack) {
    for (int u = 1; u <= unitCount; ++u) {
      if (UnitTable[u].defense >= 1 && unitKindOf(u) != Fort) clearUnitCell(u);
    }
  }
  for (int u = 1; u <= unitCount; ++u) {
    UnitSlot& unit = UnitTable[u];
    if (unit.defense < 1) continue;
    if (unitKindOf(u) == Fort) {
      drawUnit(u, Finished);
    } else if (putBack) {
      unit.col = unit.startCol;
      unit.row = unit.startRow;
      drawUnit(u, Ready);
      unit.movesLeft = unit.move;
      markOccupant(u);
    }
  }
}

void showCommandPanel(int u) {
  const UnitSlot& unit = UnitTable[u];
  locate(0, 58, 2);
  printText(0, spaces(20));
  putImage(0, 486, 32, true, 20, 20, scratchImage);
  locate(0, 65, 2);
  setColor(0, TextYellow);
  printText(0, unitNameOf(u));
  printText(0, " は");
  const StatLine lines[] = {
      {12, unit.movesLeft, "   移動力　     "},
      {13, unit.attack, "   攻撃力　     "},
      {14, unit.defense, "   防御力     　"},
      {15, unit.range, "   射程距離"},
  };
  printStatLines(lines, 61, 64);
  locate(0, 60, 5);
  printText(0, "( 保留は Hit 5 Key");
  locate(0, 62, 6);
  printText(0, "停止は Hit 0 Key )");
  locate(0, 60, 8);
  printText(0, "Hit   7    9");
  locate(0, 65, 9);
  printText(0, "4      6");
  locate(0, 66, 10);
  printText(0, "1    3   Key");
  // The keypad's six directions as a star of three lines.
  drawLine(0, 536, 171, 566, 171, GfxYellow);
  drawLine(0, 541, 153, 561, 189, GfxYellow);
  drawLine(0, 561, 153, 541, 189, GfxYellow);
}

// The element whose terrain marks a minefield on the edge a step crosses,
// as an offset from the hex left, and the code it holds there.
struct EdgeMine {
  int dc, dr;
  int16_t code;
};
constexpr EdgeMine kEdgeMine[6] = {
    {1, 0, MineRight},       // East: the right half of the hex left
    {-1, 0, MineRight},      // West: the element left of the hex
    {1, -1, MineLowerLeft},  // NorthEast: the hex entered
    {1, 1, MineUpperLeft},   // SouthEast: the hex entered
    {0, 0, MineUpperLeft},   // NorthWest: the hex left
    {0, 0, MineLowerLeft},   // SouthWest: the hex left
};

StepDirection directionOfKey(char key) {
  switch (key) {
    case '6': return East;
    case '4': return West;
    case '9': return NorthEast;
    case '3': return SouthEast;
    case '7': return NorthWest;
    default: return SouthWest;  // '1'
  }
}

// One step of unit u for a direction key. Returns false when the step is
// refused; the unit, the Board and its moves are then unchanged.
bool stepUnit(int u, char key) {
  UnitSlot& unit = UnitTable[u];
  StepDirection d = directionOfKey(key);
  int c = unit.col, r = unit.row;
  int tc = c + kStepCol[d], tr = r + kStepRow[d];  // the target hex
  int mc = c + kEdgeMine[d].dc, mr = r + kEdgeMine[d].dr, mine = kEdgeMine[d].code;
  bool offBoard = tc < 1 || tc > 46 || tr < 1 || tr > 17;
  if (offBoard) return false;
  int16_t target = Board[tc][tr];
  bool mined = surfaceShip(u) && Board[mc][mr] % 10 == mine;
  if (unit.movesLeft < 1 || target == Land || mined || target > 10) return false;

  clearUnitCell(u);
  unit.col = static_cast<int16_t>(tc);
  unit.row = static_cast<int16_t>(tr);
  enterUnitCell(u);
  return true;
}

void stopUnit(int u) {
  UnitSlot& unit = UnitTable[u];
  if (unit.defense > 0 && unit.move > 0) {
    drawUnit(u, Finished);
    unit.movesLeft = 0;
  }
}

// Offers unit u and takes its orders until it stops, is held (Held) or the
// player ends every move (EndAll).
Order commandUnit(int u) {
  drawUnit(u, Commanded);
  if (typeKey <= 5) drawBattleship();
  showCommandPanel(u);
  for (;;) {
    locate(0, 59, 4);
    printText(0, " どちらへ行きますか ?");
    std::string key = waitForKey();
    char k = key[0];
    if (k == '7' || k == '9' || k == '4' || k == '6' || k == '1' || k == '3') {
      if (!stepUnit(u, k)) {
        locate(0, 58, 4);
        setColor(0, TextMagenta);
        printText(0, " そちらへは いけません");
        setColor(0, TextYellow);
        pause(100);
      } else if (UnitTable[u].movesLeft < 1) {
        stopUnit(u);
        return Order::Next;
      }
    } else if (k == '5') {
      drawUnit(u, Held);
      return Order::Held;
    } else if (k == '0') {
      stopUnit(u);
      return Order::Next;
    } else if (k == 'Z' || k == 'z') {
      return Order::EndAll;
    }
  }
}

// The redo question with its timed wait. Returns true for Y.
bool askRedo() {
  locate(0, 60, 4);
  setColor(0, TextMagenta);
  printText(0, "やりなおしますか ?");
  redoWaitPolls = 0;
  redoWaitTicks = 0;
  locate(0, 64, 6);
  printText(0, "Hit Y - N Key");
  locate(0, 15, 23);
  printText(0, spaces(25));
  for (;;) {
    const console::Where poll = console::Where::current();  // the line of the question's poll, kept where it was
    // Every poll that finds neither Y nor N counts and every 20th is a tick; the polls go in runs up to the timeout's.
    const auto lastTick = static_cast<std::int64_t>(std::ceil(1500 * std::sqrt(static_cast<double>(messageTime))));
    const std::int64_t toTimeout = 20 * (lastTick - redoWaitTicks) - redoWaitPolls;
    console::PolledKey polled = console::pollKeys(0, messageTime == 9 ? -1 : toTimeout < 1 ? 1 : toTimeout, poll);
    if (polled.key == "N" || polled.key == "n") return false;
    if (polled.key == "Y" || polled.key == "y") return true;
    if (messageTime == 9) continue;
    redoWaitTicks = static_cast<int16_t>(redoWaitTicks + (redoWaitPolls + polled.polls) / 20);
    redoWaitPolls = static_cast<int16_t>((redoWaitPolls + polled.polls) % 20);
    if (!(1500 * std::sqrt(static_cast<double>(messageTime)) > redoWaitTicks)) return false;
  }
}

// The moves are made final: every movable unit's hex becomes its start hex.
void finalPass() {
  for (int u = 1; u <= unitCount; ++u) {
    UnitSlot& unit = UnitTable[u];
    if (unit.move < 1 || unit.defense < 1) continue;
    unit.startCol = unit.col;
    unit.startRow = unit.row;
    drawUnit(u, Ready);
  }
  locate(0, 53, 8);
  printText(0, spaces(25), Separator::Newline);
  redoMode = 0;
}

}  // namespace

void moveCommand() {
  for (;;) {
    preparationPass();
    setColor(0, TextWhite);
    locate(0, 19, 23);
    printText(0, "Z Key ですべて終了");

    bool endAll = false;
    for (int u = 1; u <= unitCount && !endAll; ++u) {
      const UnitSlot& unit = UnitTable[u];
      if ((unit.movesLeft < 1 && redoMode == 0) || (unit.move < 4 && destroyerPhase == 1) || unit.move < 1 ||
          unit.defense < 1) {
        continue;
      }
      Order order = commandUnit(u);
      if (order == Order::Held) holdPending = 1;
      endAll = order == Order::EndAll;
    }
    if (endAll) break;

    if (holdPending == 1) {
      holdPending = 0;
      continue;
    }
    for (int row = 1; row <= 16; ++row) {
      locate(0, 53, row);
      printText(0, spaces(27));
    }
    clearPanel(630, 300);
    if (messageTime == 0) break;
    if (!askRedo()) break;
    redoMode = 1;
  }
  finalPass();
}

void playerMovePhase() {
  locate(0, 59, 0);
  setColor(0, TextWhite);
  printText(0, "味方艦隊 移動フェイズ");
  locate(0, 58, 13);
  printText(0, spaces(12));
  putImage(0, kEquipmentPictureX, kEquipmentPictureY, true, 20, 20, battleshipImage);
  for (int u = 1; u <= unitCount; ++u) {
    UnitSlot& unit = UnitTable[u];
    if (unit.defense > 0 && unit.damage == DamageNone) unit.movesLeft = unit.move;
  }
  for (int row = 2; row <= 15; ++row) {
    locate(0, 53, row);
    printText(0, spaces(25));
  }
  destroyerPhase = 0;
  moveCommand();
  for (int row = 0; row <= 16; ++row) {
    locate(0, 53, row);
    printText(0, spaces(27));
  }
}

}  // namespace game
