// The report of an unexpected fault in a web page, where a fault is a trap of
// the WebAssembly machine (an out-of-bounds access, an abort) that ends the
// program: the message goes to the page and the browser's console, and the
// fault's values are added to the error record in the browser's storage, as
// the desktop's signal handler does with its file. The page's Module.onAbort
// calls Module.norzaFault; the line is read from the run record's memory, as
// the program cannot be asked any more.
#include <emscripten.h>

#include "console/held_polls.h"
#include "console/os.h"
#include "console/runtime.h"

// The JavaScript bodies below are not C++ and keep their own layout:
// clang-format would split === and !== into two tokens.
// clang-format off
EM_JS(void, norza_web_fault_install, (const char* caption, const char* moduleName,
                                      const char* recordBase, const char* recordFile,
                                      const void* lineAddress), {
  var fault = Module.norzaFaultState || (Module.norzaFaultState = {});
  fault.caption = UTF8ToString(caption);
  fault.module = UTF8ToString(moduleName);
  fault.base = UTF8ToString(recordBase);
  fault.file = UTF8ToString(recordFile);
  fault.line = lineAddress;
  fault.installed = true;
  Module.norzaFault = function(what) {
    var f = Module.norzaFaultState;
    if (!f || !f.installed) return;
    f.installed = false;
    var line = f.line ? HEAPU16[f.line >> 1] : 0;
    var module = f.module || '(モジュール名不明)';
    var message = f.caption + ': 続行不可能なエラーが発生しました ' + module + ' [' + line + '行]';
    console.error(message + ' (' + what + ')');
    if (Module.page && Module.page.message) Module.page.message(f.caption, message, true);
    if (!f.file) return;
    try {
      window.localStorage.setItem('norza95:' + f.file,
          f.base + 'XMODL=' + f.module + '\nXLINE=' + line + '\nXMODE=独立型\n' +
          'XRTL=V6.30 L10 U002+1\nXADDR=0\nXCODE=6\n');
    } catch (e) {
    }
  };
});

EM_JS(void, norza_web_fault_remove, (), {
  if (Module.norzaFaultState) Module.norzaFaultState.installed = false;
});
// clang-format on

namespace console::os {

namespace {

struct FaultState {
  bool installed = false;
  std::string caption = "norza95";
  std::string moduleName;
  std::string recordBase;
  std::string recordFile;
};

FaultState fault;

// Hands the current values to the page's handler.
void publish() {
  if (!fault.installed) return;
  Run* r = runIfAny();
  norza_web_fault_install(fault.caption.c_str(), fault.moduleName.c_str(), fault.recordBase.c_str(),
                          fault.recordFile.c_str(), r ? &r->currentLine : nullptr);
}

}  // namespace

void installFaultHandler(const std::optional<std::filesystem::path>& recordFolder) {
  fault.recordFile = recordFolder ? (*recordFolder / "RUNTIME" / "ERROR").string() : "";
  fault.installed = true;
  publish();
}

void removeFaultHandler() {
  if (!fault.installed) return;
  fault.installed = false;
  norza_web_fault_remove();
}

void setFaultCaption(const std::string& caption) {
  fault.caption = caption;
  publish();
}

void setFaultModuleName(const std::string& name) {
  fault.moduleName = name;
  publish();
}

void setFaultRecordBase(const std::string& recordText) {
  fault.recordBase = recordText;
  publish();
}

}  // namespace console::os
