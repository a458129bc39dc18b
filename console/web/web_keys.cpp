#include "console/web/web_keys.h"

#include "console/key_codes.h"

namespace console {

namespace {

using namespace keycode;

constexpr int kNone = -1;

int namedKeyCode(std::string_view key, bool shift) {
  struct Named {
    std::string_view name;
    int code;
  };
  static constexpr Named kNamed[] = {
      {"Enter", kEnter},    {"Execute", kEnter}, {"Backspace", kBackspace}, {"Tab", kTab},       {"Escape", kEscape},
      {"Esc", kEscape},     {"Clear", kClear},   {"ArrowUp", kUp},          {"Up", kUp},         {"PageUp", kPageUp},
      {"ArrowLeft", kLeft}, {"Left", kLeft},     {"ArrowRight", kRight},    {"Right", kRight},   {"End", kEnd},
      {"ArrowDown", kDown}, {"Down", kDown},     {"PageDown", kPageDown},   {"Insert", kInsert}, {"Delete", kDelete},
      {"Del", kDelete},     {"Spacebar", ' '},
  };
  if (key == "Home") return shift ? kClear : kHome;
  for (const Named& named : kNamed) {
    if (named.name == key) return named.code;
  }
  return kNone;
}

// The keypad's digit keys by where they sit: "Numpad0".."Numpad9" and
// "NumpadDecimal" give their digit or point when digits are asked for.
int keypadDigit(std::string_view code) {
  constexpr std::string_view prefix = "Numpad";
  if (code.substr(0, prefix.size()) != prefix) return kNone;
  std::string_view rest = code.substr(prefix.size());
  if (rest.size() == 1 && rest[0] >= '0' && rest[0] <= '9') return rest[0];
  if (rest == "Decimal") return '.';
  return kNone;
}

// The letter a key stands for when Ctrl is held: what it types on a Latin
// layout, else where it sits ("KeyC"), so Ctrl+C breaks on every layout.
int letterOf(const WebKeyEvent& event) {
  if (event.key.size() == 1) {
    char c = event.key[0];
    if (c >= 'a' && c <= 'z') return c;
    if (c >= 'A' && c <= 'Z') return c - 'A' + 'a';
  }
  if (event.code.size() == 4 && event.code.substr(0, 3) == "Key") {
    char c = event.code[3];
    if (c >= 'A' && c <= 'Z') return c - 'A' + 'a';
  }
  return kNone;
}

// The main row's digit keys by where they sit: "Digit0".."Digit9".
int rowDigit(std::string_view code) {
  constexpr std::string_view prefix = "Digit";
  if (code.size() == prefix.size() + 1 && code.substr(0, prefix.size()) == prefix && code.back() >= '0' &&
      code.back() <= '9') {
    return code.back();
  }
  return kNone;
}

int codeFor(const WebKeyEvent& event, bool keypadDigits) {
  if (keypadDigits) {
    if (int digit = keypadDigit(event.code); digit != kNone) return digit;
  }
  // Layouts whose main row types digits only with Shift (AZERTY's & é " ...)
  // give the digit of the key's place without it; with Shift the key types
  // what the layout says, as everywhere.
  if (!event.ctrl && !event.shift) {
    if (int digit = rowDigit(event.code); digit != kNone) return digit;
  }
  if (event.ctrl) {
    if (int letter = letterOf(event); letter != kNone) return letter - 'a' + 1;
  }
  if (int code = namedKeyCode(event.key, event.shift); code != kNone) return code;
  // What the key types, when it is one printable ASCII character (the layout,
  // Shift and CapsLock already applied by the browser).
  if (event.key.size() == 1 && event.key[0] >= ' ' && event.key[0] < 0x7F) return event.key[0];
  return kNone;
}

bool isEnter(const WebKeyEvent& event) {
  return event.key == "Enter" || event.code == "Enter" || event.code == "NumpadEnter";
}

}  // namespace

WebKeyResult translateWebKey(const WebKeyEvent& event, bool keypadDigits) {
  WebKeyResult result;
  if (event.meta) return result;
  if (event.alt) {
    if (isEnter(event) && !event.ctrl) {
      result.fullscreenToggle = true;
      result.taken = true;
    }
    return result;
  }
  const int code = codeFor(event, keypadDigits);
  if (code == kNone) return result;
  result.codes.push_back(static_cast<std::uint8_t>(code));
  // With Ctrl held only the break is the game's; the rest are the browser's
  // shortcuts, which the game has no use for.
  result.taken = !event.ctrl || code == kBreak;
  return result;
}

}  // namespace console
