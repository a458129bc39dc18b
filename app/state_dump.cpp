// The --dump-state JSON: the game's tables indexed from 0, as the game holds
// them, written from the game's list of tables.
#include "app/state_dump.h"

#include <array>
#include <cstdio>
#include <cstring>
#include <type_traits>

#include "console/session.h"
#include "game/state.h"

namespace app {

namespace {

using game::DumpForm;
using std::int16_t;

void appendRow(std::string& out, const int16_t* values, std::size_t count) {
  out += '[';
  for (std::size_t i = 0; i < count; ++i) {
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

// The fields of a record (a UnitSlot, an EquipmentRow) in their order.
template <typename Record>
std::array<int16_t, sizeof(Record) / sizeof(int16_t)> fieldsOf(const Record& record) {
  static_assert(std::is_trivially_copyable_v<Record> && sizeof(Record) % sizeof(int16_t) == 0);
  std::array<int16_t, sizeof(Record) / sizeof(int16_t)> fields;
  std::memcpy(fields.data(), &record, sizeof record);
  return fields;
}

// One JSON object, its members one per line.
class ObjectWriter {
 public:
  // Starts the member key and returns the text to append its value to.
  std::string& member(const char* key) {
    out_ += first_ ? "\n\"" : ",\n\"";
    first_ = false;
    out_ += key;
    out_ += "\":";
    return out_;
  }

  std::string finish() { return out_ + "\n}\n"; }

 private:
  std::string out_ = "{";
  bool first_ = true;
};

// An array of rows, each row on a line of its own.
template <typename RowOf>
void appendRows(std::string& out, std::size_t count, RowOf rowOf) {
  out += '[';
  for (std::size_t i = 0; i < count; ++i) {
    out += i ? ",\n" : "\n";
    auto row = rowOf(i);
    appendRow(out, row.data(), row.size());
  }
  out += ']';
}

// Which members a pass over the list writes.
enum class Pass { Numbers, Texts };

// Writes table under key if its form belongs to this pass.
template <DumpForm form, typename T>
void dumpTable(ObjectWriter& json, Pass pass, const char* key, const T& table) {
  if constexpr (form == DumpForm::None) {
    return;
  } else if constexpr (form == DumpForm::Text) {
    if (pass == Pass::Texts) json.member(key) += table ? jsonString(table) : std::string("null");
  } else {
    if (pass != Pass::Numbers) return;
    std::string& out = json.member(key);
    if constexpr (form == DumpForm::Number) {
      out += std::to_string(table);
    } else if constexpr (form == DumpForm::Row) {
      appendRow(out, table, std::extent_v<T>);
    } else if constexpr (form == DumpForm::Records) {
      appendRows(out, std::extent_v<T>, [&](std::size_t i) { return fieldsOf(table[i]); });
    } else if constexpr (form == DumpForm::ByRow) {
      constexpr std::size_t columns = std::extent_v<T, 0>, rows = std::extent_v<T, 1>;
      appendRows(out, rows, [&](std::size_t r) {
        std::array<int16_t, columns> row;
        for (std::size_t c = 0; c < columns; ++c) row[c] = table[c][r];
        return row;
      });
    }
  }
}

void dumpTables(ObjectWriter& json, Pass pass) {
#define NORZA_DUMP_TABLE(type, name, extents, form, key) dumpTable<DumpForm::form>(json, pass, key, game::name);
  NORZA_GAME_TABLES(NORZA_DUMP_TABLE)
#undef NORZA_DUMP_TABLE
}

}  // namespace

std::string stateDumpJson() {
  ObjectWriter json;
  dumpTables(json, Pass::Numbers);
  json.member("rndSeed") += std::to_string(console::rndState());
  dumpTables(json, Pass::Texts);
  return json.finish();
}

}  // namespace app
