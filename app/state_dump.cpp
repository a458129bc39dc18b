// The --dump-state JSON: the game's tables indexed from 0, as the game holds them.
#include "app/state_dump.h"

#include "console/session.h"
#include "game/state.h"

namespace app {

namespace {

void appendRow(std::string& out, const std::int16_t* values, int count) {
  out += '[';
  for (int i = 0; i < count; ++i) {
    if (i) out += ',';
    out += std::to_string(values[i]);
  }
  out += ']';
}

std::string jsonString(const char* text) {
  std::string out = "\"";
  for (const char* p = text; *p; ++p) {
    auto c = static_cast<unsigned char>(*p);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += static_cast<char>(c);
    } else if (c < 0x20) {
      char buf[8];
      std::snprintf(buf, sizeof buf, "\\u%04x", c);
      out += buf;
    } else {
      out += static_cast<char>(c);
    }
  }
  return out + "\"";
}

}  // namespace

std::string stateDumpJson() {
  using namespace game;
  std::string out = "{\n\"board\":[";
  for (int r = 0; r < kBoardRows; ++r) {
    std::int16_t row[kBoardColumns];
    for (int c = 0; c < kBoardColumns; ++c) row[c] = Board[c][r];
    out += r ? ",\n" : "\n";
    appendRow(out, row, kBoardColumns);
  }
  out += "],\n\"units\":[";
  for (int s = 0; s < kSlots; ++s) {
    out += s ? ",\n" : "\n";
    appendRow(out, &UnitTable[s].damage, 10);
  }
  out += "],\n\"equipment\":[";
  for (int e = 0; e < 6; ++e) {
    out += e ? ",\n" : "\n";
    appendRow(out, &EnemyEquipment[e].unused, 6);
  }
  out += "]";
  const std::pair<const char*, std::int16_t> values[] = {
      {"gameType", gameType},
      {"typeKey", typeKey},
      {"difficulty", difficulty},
      {"messageTime", messageTime},
      {"pauseLength", pauseLength},
      {"completeVictoryThreshold", completeVictoryThreshold},
      {"hqIntact", hqIntact},
      {"enemyCol", enemyCol},
      {"enemyRow", enemyRow},
      {"enemyAfloat", enemyAfloat},
      {"fleetStrength", fleetStrength},
      {"unitCount", unitCount},
      {"openingDone", openingDone},
      {"mainGunsSeen", mainGunsSeen},
      {"redoMode", redoMode},
      {"holdPending", holdPending},
      {"destroyerPhase", destroyerPhase},
      {"redoWaitPolls", redoWaitPolls},
      {"redoWaitTicks", redoWaitTicks},
      {"targetKey", targetKey},
      {"enemyMovesLeft", enemyMovesLeft},
      {"rammingTries", rammingTries},
      {"shotsLeft", shotsLeft},
      {"shotStrength", shotStrength},
      {"firedThisPass", firedThisPass},
      {"smallSubsPass", smallSubsPass},
  };
  for (const auto& [name, value] : values) {
    out += ",\n\"";
    out += name;
    out += "\":" + std::to_string(value);
  }
  out += ",\n\"threatSurvey\":";
  appendRow(out, ThreatSurvey, 17);
  out += ",\n\"rndSeed\":" + std::to_string(console::rndState());
  out += ",\n\"grade\":" + (grade ? jsonString(grade) : std::string("null"));
  out += "\n}\n";
  return out;
}

}  // namespace app
