// The slot-number rule that fixes each unit's kind, and the tables' reset.
#include "game/state.h"

#include <type_traits>

namespace game {

namespace {

// A table back to its value at program start: every element value-initialised.
template <typename T>
void clearTable(T& table) {
  if constexpr (std::is_array_v<T>) {
    for (auto& element : table) clearTable(element);
  } else {
    table = T{};
  }
}

}  // namespace

void resetTables() {
#define NORZA_CLEAR_TABLE(type, name, extents, form, key) clearTable(name);
  NORZA_GAME_TABLES(NORZA_CLEAR_TABLE)
#undef NORZA_CLEAR_TABLE
}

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

}  // namespace game
