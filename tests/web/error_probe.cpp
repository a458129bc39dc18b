// A program for the browser test of the error record: the runtime on the
// page's canvas; after the first key, one runtime error (a pause longer than
// the runtime allows), whose report waits for a key and whose record the test
// reads from the browser's storage.
#include "console/console.h"
#include "console/session.h"

namespace {

void probe() {
  console::registerModule(console::Module{"PROBE", {}});
  while (console::readKey(0).empty()) {
  }
  console::pause(70000);  // the error: runtime error 5 at this line
}

}  // namespace

int main() {
  console::SessionOptions session;
  session.programPath = "probe";
  if (!console::startUp(session, console::makeWebPlatform(console::WindowOptions{}))) return 0;
  console::runProgram(probe);
  console::shutdown();
  return 0;
}
