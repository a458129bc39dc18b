// The shared tables, and the slot-number rule that fixes each unit's kind.
#include "game/state.h"

namespace game {

int16_t Board[kBoardColumns][kBoardRows];
UnitSlot UnitTable[kSlots];
EquipmentRow EnemyEquipment[6];

ImageArray battleshipImage;
ImageArray hqImages[2];
ImageArray shipImages[5][5];
ImageArray scratchImage;
int16_t patternGrid[20][20];

int16_t gameType;
int16_t typeKey;
int16_t difficulty;
int16_t messageTime;
int16_t pauseLength;
int16_t completeVictoryThreshold;
int16_t hqIntact;
int16_t enemyCol;
int16_t enemyRow;
int16_t enemyAfloat;
int16_t fleetStrength;
int16_t unitCount;
int16_t openingDone;
int16_t mainGunsSeen;
const char* grade;

UnitKind unitKindOf(int slot) {
  switch (slot % 10) {
    case 0:
    case 9: return Fort;
    case 1:
    case 2:
    case 3:
    case 4: return Submarine;
    case 5: return Destroyer;
    case 6: return Carrier;
    case 7: return Cruiser;
    default: return slot % 20 == 18 ? Carrier : Destroyer;  // slot mod 10 = 8
  }
}

const char* unitNameOf(int slot) {
  switch (unitKindOf(slot)) {
    case Fort: return "要塞砲";
    case Destroyer: return "駆逐艦";
    case Carrier: return "航空母艦";
    case Cruiser: return "巡洋艦";
    case Submarine: return "潜水艦";
  }
  return "";
}

std::string waitForKey(console::Where where) {
  std::string key;
  while (key.empty()) key = console::readKey(0, where);
  return key;
}

}  // namespace game
