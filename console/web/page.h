// The web page's hooks for its program: the URL's parameters and what the
// page shows about the run (its state, the keys read, whether the game
// waits). Defined in JavaScript by page.cpp; C names, as the page's script
// knows them.
#pragma once

extern "C" {
// The value of the page's URL parameter name (malloc'd; the caller frees
// it), or null when it is not given.
char* norza_web_parameter(const char* name);
// The run's state for the page ("running", "ended", "failed") and a detail.
void norza_web_state(const char* state, const char* detail);
// The game read a key.
void norza_web_key_read();
// The key script is used up (scriptDone); the game has polled the keyboard
// in vain long enough to be waiting for the player (waiting).
void norza_web_poll_state(int scriptDone, int waiting);
}
