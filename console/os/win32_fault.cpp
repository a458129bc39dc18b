// A processor exception nobody handles (an access violation, a stack
// overflow, ...) ends in one report: the message on the standard error, the
// fault's values added to the error record in the registry, then the
// process ends with the exception's code. The filter uses only what was prepared when it
// was installed (the key's name, fixed buffers) and the registry's calls; a
// stack guarantee leaves it room to run after a stack overflow.
#include <cstdio>
#include <cstring>

#include "console/held_polls.h"
#include "console/os.h"
#include "console/os/win32_text.h"
#include "console/runtime.h"

namespace console::os {

namespace {

constexpr wchar_t kRecordKey[] = L"Software\\Vostrel\\Q-MORAV V6.3\\RUNTIME\\ERROR";
// What the filter may use of the stack after an overflow.
constexpr ULONG kStackGuarantee = 64 * 1024;

struct FaultState {
  bool installed = false;
  bool keepRecord = false;
  char caption[300] = "norza95";
  char moduleName[64] = "";
  wchar_t wideModuleName[64] = L"";
  LPTOP_LEVEL_EXCEPTION_FILTER previous = nullptr;
};

FaultState fault;

void writeAll(HANDLE out, const char* text) {
  DWORD left = static_cast<DWORD>(std::strlen(text));
  while (left > 0) {
    DWORD n = 0;
    if (!WriteFile(out, text, left, &n, nullptr) || n == 0) return;
    text += n;
    left -= n;
  }
}

void setText(HKEY key, const wchar_t* name, const wchar_t* value) {
  RegSetValueExW(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value),
                 static_cast<DWORD>((std::wcslen(value) + 1) * sizeof(wchar_t)));
}

LONG WINAPI onFault(EXCEPTION_POINTERS* pointers) {
  const EXCEPTION_RECORD* exception = pointers ? pointers->ExceptionRecord : nullptr;
  Run* r = runIfAny();
  unsigned line = r ? r->currentLine : 0;
  if (r && heldPolls.taken > 0) line = heldPolls.line;
  const char* module = fault.moduleName[0] ? fault.moduleName : "(モジュール名不明)";
  static char message[512];
  std::snprintf(message, sizeof message, "%s: 続行不可能なエラーが発生しました %s [%u行]\r\n", fault.caption, module,
                line);
  HANDLE err = GetStdHandle(STD_ERROR_HANDLE);
  if (err && err != INVALID_HANDLE_VALUE) writeAll(err, message);

  HKEY key = nullptr;
  if (fault.keepRecord && RegCreateKeyExW(HKEY_CURRENT_USER, kRecordKey, 0, nullptr, REG_OPTION_NON_VOLATILE,
                                          KEY_SET_VALUE, nullptr, &key, nullptr) == ERROR_SUCCESS) {
    const DWORD lineValue = line;
    const DWORD code = exception ? exception->ExceptionCode : 0;
    const unsigned long long address =
        exception ? reinterpret_cast<unsigned long long>(exception->ExceptionAddress) : 0;
    setText(key, L"XMODL", fault.wideModuleName);
    RegSetValueExW(key, L"XLINE", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&lineValue), sizeof lineValue);
    setText(key, L"XMODE", L"独立型");
    setText(key, L"XRTL", L"V6.30 L10 U002+1");
    RegSetValueExW(key, L"XADDR", 0, REG_QWORD, reinterpret_cast<const BYTE*>(&address), sizeof address);
    RegSetValueExW(key, L"XCODE", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&code), sizeof code);
    RegFlushKey(key);
    RegCloseKey(key);
  }
  // The process ends here, with the exception's code as its exit code:
  // after a stack overflow, the system's own end (its crash report or a
  // debugger) may not run at all on what is left of the stack, and the
  // process would seem to have ended well.
  TerminateProcess(GetCurrentProcess(), exception ? exception->ExceptionCode : 1);
  return EXCEPTION_EXECUTE_HANDLER;
}

void copyInto(char* buffer, std::size_t size, const std::string& text) {
  std::snprintf(buffer, size, "%s", text.c_str());
}

}  // namespace

void installFaultHandler(const std::optional<std::filesystem::path>& recordFolder) {
  // The record's values beside the last error's, in the registry; the
  // folder says only whether there is a user to keep them for.
  fault.keepRecord = recordFolder.has_value();
  // No system dialog for a missing disk or an unopenable file: the call
  // fails and the program goes on.
  SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX);
  ULONG guarantee = kStackGuarantee;
  SetThreadStackGuarantee(&guarantee);
  LPTOP_LEVEL_EXCEPTION_FILTER previous = SetUnhandledExceptionFilter(onFault);
  if (!fault.installed) fault.previous = previous;
  fault.installed = true;
}

void removeFaultHandler() {
  if (!fault.installed) return;
  SetUnhandledExceptionFilter(fault.previous);
  fault.installed = false;
}

void setFaultCaption(const std::string& caption) { copyInto(fault.caption, sizeof fault.caption, caption); }

void setFaultModuleName(const std::string& name) {
  copyInto(fault.moduleName, sizeof fault.moduleName, name);
  const std::wstring wide = widen(fault.moduleName);
  std::wcsncpy(fault.wideModuleName, wide.c_str(), std::size(fault.wideModuleName) - 1);
  fault.wideModuleName[std::size(fault.wideModuleName) - 1] = L'\0';
}

// The last error's values are in the registry already, where the fault's go
// beside them.
void setFaultRecordBase(const std::string&) {}

}  // namespace console::os
