// The slot-number rule that fixes each unit's kind, and the key wait.
#include "game/state.h"

namespace game {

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
  for (;;) {
    std::string key = console::readKey(0, where);
    if (!key.empty()) return key;
  }
}

}  // namespace game
