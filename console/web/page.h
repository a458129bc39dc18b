// The web page's hooks for its program: the URL's parameters and what the
// page shows about the run (its state, the keys read, whether the game
// waits). Defined in JavaScript by page.cpp; C names, as the page's script
// knows them.
#pragma once

extern "C" {
// The value of the page's URL parameter name (malloc'd; the caller frees
// it), or null when it is not given. Its length in bytes goes to length: the
// value may hold a zero byte (?keys=%00), which the key script refuses as
// the desktop's does.
char* norza_web_parameter(const char* name, int* length);
// The names of the page's URL parameters, each ending in a line break
// (malloc'd; the caller frees it).
char* norza_web_parameter_names();
// The run's state for the page ("running", "ended", "failed") and a detail;
// kind "parameters" for a failure of the address's parameters.
void norza_web_state(const char* state, const char* detail, const char* kind);
// The character screen as text, a line for each row (UTF-8), for the page's
// text layer.
void norza_web_screen_text(const char* text);
// The game read a key.
void norza_web_key_read();
// The key script is used up (scriptDone); the game has polled the keyboard
// in vain long enough to be waiting for the player (waiting).
void norza_web_poll_state(int scriptDone, int waiting);
// Mirrors a folder of the page's file system to the browser's storage (its
// files put back now, and saved or dropped as they are renamed into place or
// removed). Defined by the platform (platform_web.cpp).
void norza_web_mirror_folder(const char* folderName);
}
