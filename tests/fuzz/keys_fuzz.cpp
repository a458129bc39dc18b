// Key codes into the key buffer (as the window's pump delivers them)
// interleaved with readKey, checked against a model of the buffer: it holds
// at most 255 codes and drops the rest, readKey hands them back in order as
// one byte each (4 as 127) or "" when none is waiting, and a code 3 that got
// into the buffer makes the next statement end the program with the break
// report.
#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "console/console.h"
#include "console/key_feed.h"
#include "fuzz_support.h"

namespace {

std::size_t held(const console::KeyBuffer& b) { return static_cast<std::uint8_t>(b.write - b.read); }

void checkBuffer(const std::deque<std::uint8_t>& model) {
  const console::KeyBuffer& b = console::run().window->keyBuffer;
  FUZZ_CHECK(held(b) <= 255);
  FUZZ_CHECK(held(b) == model.size());
  for (std::size_t i = 0; i < model.size(); ++i) {
    FUZZ_CHECK(b.cells[static_cast<std::uint8_t>(b.read + i)] == model[i]);
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::startRuntime();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider in(data, size);
  // Every readKey takes at least one byte of input: this many empty polls
  // let each of them find nothing instead of ending the headless run.
  const std::vector<console::ScriptStep> script = {
      {console::ScriptStep::Kind::Wait, static_cast<int>(std::min<std::size_t>(size + 1, console::kMaxScriptWait))}};
  fuzz::startRuntime(script);
  std::deque<std::uint8_t> model;
  bool breakPending = false;
  while (in.remaining_bytes() > 0) {
    int action = in.ConsumeIntegralInRange<int>(0, 3);
    if (action <= 1) {
      // A burst of typed keys, long enough now and then to fill the buffer.
      int burst = in.ConsumeBool() ? in.ConsumeIntegralInRange<int>(1, 8) : in.ConsumeIntegralInRange<int>(1, 300);
      bool repeat = in.ConsumeBool();
      std::uint8_t code = in.ConsumeIntegral<std::uint8_t>();
      for (int i = 0; i < burst; ++i) {
        if (!repeat && i > 0) code = in.ConsumeIntegral<std::uint8_t>();
        console::appendKey(code);
        if (model.size() < 255) {
          model.push_back(code);
          if (code == 3) breakPending = true;
        }
        checkBuffer(model);
      }
      continue;
    }
    int window = in.ConsumeIntegralInRange<int>(0, 63) == 0 ? in.ConsumeIntegralInRange<int>(-1, 65) : 0;
    std::string key;
    try {
      key = console::readKey(window);
    } catch (const console::ProgramEnd& end) {
      if (breakPending) {
        FUZZ_CHECK(end.reason == console::EndReason::Break);
      } else {
        FUZZ_CHECK(window != 0);
        FUZZ_CHECK(end.reason == console::EndReason::RuntimeError);
        FUZZ_CHECK(console::run().errorCode == (window > 0 && window < 64 ? 1000 : 1002));
      }
      // The report was printed into the window; the program has ended.
      fuzz::checkWindowIfAny();
      return 0;
    }
    FUZZ_CHECK(!breakPending);
    FUZZ_CHECK(window == 0);
    if (model.empty()) {
      FUZZ_CHECK(key.empty());
    } else {
      std::uint8_t expected = model.front() == 4 ? 127 : model.front();
      model.pop_front();
      FUZZ_CHECK(key.size() == 1);
      FUZZ_CHECK(static_cast<std::uint8_t>(key[0]) == expected);
    }
    checkBuffer(model);
  }
  return 0;
}
