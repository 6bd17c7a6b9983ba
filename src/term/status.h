// The sysop status line on rows 24 and 25 of the local screen: the caller page, the help page
// with the sysop keys, the port page with the line's state, and the sysop's next-caller flag.
// Drawn on the local screen only, and only while the local display is on.
#pragma once
#include <cstdint>

enum StatusPage : uint16_t {
  STATUS_CALLER = 1,
  STATUS_HELP = 2,
  STATUS_PORT = 3,
  STATUS_FLAG_ONLY = 5,  // draws the sysop flag only, then back to the caller page
  STATUS_BLANK = 6,
};

// The last key offered to the sysop-key table, as the flag's toggle rule needs it.
enum SysopFlagKey : uint16_t { FLAG_KEY_ALT_N = 0, FLAG_KEY_ALT_X = 1, FLAG_KEY_OTHER = 2 };

struct StatusState {
  uint16_t page = STATUS_CALLER;
  uint16_t last_sysop_key = FLAG_KEY_OTHER;
  char row24_text[81] = "";  // the caller page's texts, emptied by status_blank
  char row25_text[81] = "";
};

extern StatusState status_state;

// Draws the current page; leaves the drawing flag set for its caller to clear.
void status_draw();
// The caller page again (when the display is on and nothing is drawing); the refresh is served.
void status_refresh();
// Both rows blank, the page kept.
void status_blank();
// Alt-H: help page, port page, caller page, in turn.
void status_next_page();
// Alt-N (0) or Alt-X (1): the key recorded, the flag drawn by its toggle rule.
void status_sysop_flag(uint16_t key);
