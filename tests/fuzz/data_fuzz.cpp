// readData over arbitrary data lists: a few records built from the input
// (texts and lines), restoreData to an index from the input, then a number of
// reads. Only a runtime error may end a read, its code is one of the data
// errors and its line a record's, and the read position stays on the list.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "console/console.h"
#include "fuzz_support.h"

namespace {

// The records' texts, each in a block of exactly its size so that a read
// past a text's end is a sanitizer finding.
struct DataList {
  std::vector<std::unique_ptr<char[]>> texts;
  std::vector<console::DataRecord> records;

  void add(std::uint16_t line, const std::string& text) {
    auto block = std::make_unique<char[]>(text.size());
    std::memcpy(block.get(), text.data(), text.size());
    records.push_back({line, std::string_view(block.get(), text.size())});
    texts.push_back(std::move(block));
  }
};

void registerList(const DataList& list) { console::registerModule(console::Module{"FUZZ", list.records}); }

void checkPosition(const DataList& list) {
  const console::Run& r = console::run();
  FUZZ_CHECK(r.dataSet);
  FUZZ_CHECK(r.dataRecord < list.records.size() || (r.dataAtRecordStart && r.dataRecord == list.records.size()));
  if (!r.dataAtRecordStart) {
    FUZZ_CHECK(r.dataOffset <= list.records[r.dataRecord].text.size());
    FUZZ_CHECK(r.dataLine == list.records[r.dataRecord].line);
  }
}

void checkError(const DataList& list) {
  const console::Run& r = console::run();
  FUZZ_CHECK(r.errorCode == 2 || r.errorCode == 4 || r.errorCode == 5 || r.errorCode == 6 || r.errorCode == 13);
  bool recordLine = r.errorLine == r.currentLine;
  for (const console::DataRecord& d : list.records) recordLine = recordLine || r.errorLine == d.line;
  FUZZ_CHECK(recordLine);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::startRuntime();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider in(data, size);
  DataList list;
  int count = in.ConsumeIntegralInRange<int>(0, 6);
  for (int i = 0; i < count; ++i) {
    std::uint16_t line =
        in.ConsumeBool() ? static_cast<std::uint16_t>(100 + 10 * i) : in.ConsumeIntegral<std::uint16_t>();
    list.add(line, in.ConsumeRandomLengthString(64));
  }

  // A fresh run reads nothing before a restore.
  fuzz::startRuntime();
  registerList(list);
  if (in.ConsumeIntegralInRange<int>(0, 7) == 0) {
    std::int16_t v = 0;
    try {
      console::readData(v);
      fuzz::broken("readData read before any restoreData", __FILE__, __LINE__);
    } catch (const console::ProgramEnd& end) {
      FUZZ_CHECK(end.reason == console::EndReason::RuntimeError);
      FUZZ_CHECK(console::run().errorCode == 4);
      return 0;
    }
  }

  // Rounds of a restore and some reads, until the input is used up or a
  // runtime error ends the program.
  try {
    while (in.remaining_bytes() > 0) {
      int record = in.ConsumeIntegralInRange<int>(-2, count + 2);
      int reads = in.ConsumeIntegralInRange<int>(0, 24);
      console::restoreData(record);
      FUZZ_CHECK(record >= 0 && record <= count);
      checkPosition(list);
      for (int i = 0; i < reads; ++i) {
        std::int16_t v = 0;
        console::readData(v);
        checkPosition(list);
      }
    }
  } catch (const console::ProgramEnd& end) {
    FUZZ_CHECK(end.reason == console::EndReason::RuntimeError);
    checkError(list);
  }
  return 0;
}
