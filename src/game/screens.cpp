#include "game/screens.h"

#include <cstring>

#include "game/busy_lock.h"
#include "game/exit_cause.h"
#include "game/game_io.h"
#include "game/run_control.h"
#include "state/door_state.h"
#include "term/output.h"

namespace {

constexpr uint8_t kStarCentre = 235;

void piece(int16_t colour, const char* text) {
  door_set_color(colour);
  door_puts(text);
}

void star_centre() {
  door_set_color(12);
  door_putc(kStarCentre);
}

// The title: four star bursts in the corners around the title word and the version.
const char* const kTitleTop[] = {
    "    \\ \\   / /                                                      \\ \\   / /\r\n",
    "   \\ \\  |  / /                                                    \\ \\  |  / /\r\n",
    "  <   \\   /   >                                                  <   \\   /   >\r\n",
};
const char* const kTitleMiddle[] = {
    "  <   /   \\   >                                                  <   /   \\   >\r\n",
    "   / /  |  \\ \\                                                    / /  |  \\ \\\r\n",
    "    / /   \\ \\                                                      / /   \\ \\\r\n\r\n",
};
const char kTitleRule[] =
    "                  "
    "\xF0\xF0\xF0\xF0\xF0\xF0\xF0\xF0\xF0\xF0\xF0\xF0\xF0\xF0\xF0\xF0\xF0\xF0\xF0\xF0\xF0\xF0\xF0"
    "\xF0\xF0\xF0\xF0\xF0\xF0\xF0\xF0\xF0\xF0\xF0\xF0\xF0\xF0\xF0\xF0\xF0\xF0\xF0\xF0\xF0\r\n";
// The title word in block letters, 44 columns from column 19.
const char* const kTitleWord[] = {
    "                    \xCD\xCD\xCD\xBB \xC4\xD2\xC4 \xD2\xCD\xCD\xBB \xC4\xD2\xC4 \xBA  \xBA "
    "\xC9\xCD\xCD\xBB \xCD\xCD\xCD\xBB \xC9\xCD\xCD\xBB \xBA   \r\n",
    "                    \xC9\xCD\xCD\xBC  \xBA  \xBA  \xBA  \xBA  \xC8\xBB\xC9\xBC \xBA  \xBA "
    "\xC9\xCD\xCD\xBC \xBA  \xBA \xBA   \r\n",
    "                    \xC8\xCD\xCD\xCD \xC4\xD0\xC4 \xD0\xCD\xCD\xBC \xC4\xD0\xC4  \xC8\xBC  "
    "\xC8\xCD\xCD\xBC \xC8\xCD\xCD\xCD \xC8\xCD\xCD\xBC o   \r\n",
};
const char kTitleFreeText[] = "A game of nerve, luck and deduction!";  // 36 columns
const char* const kTitleBottom[] = {
    "   \\ \\  |  / /                                                    \\ \\  |  / /\r\n",
    "  <   \\   /   >                                                  <   \\   /   >\r\n",
};
const char* const kTitleEnd[] = {
    "  <   /   \\   >                                                  <   /   \\   >\r\n",
    "   / /  |  \\ \\                                                    / /  |  \\ \\\r\n",
    "    / /   \\ \\                                                      / /   \\ \\\r\n",
};

// Rows 2 to 21 of the instructions box.
const char* const kInstructions[] = {
    "      "
    "\xD5\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD"
    "\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD"
    "\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xB8\r\n",
    "      "
    "\xB3\xB0\xB0\xB0\xB0\xB0\xB0\xB0\xB0\xB0\xB0\xB0\xB0\xB0\xB0\xB0\xB0\xB0\xB0\xB0\xB0\xB0 "
    "ZIDIVOZO! Instructions "
    "\xB0\xB0\xB0\xB0\xB0\xB0\xB0\xB0\xB0\xB0\xB0\xB0\xB0\xB0\xB0\xB0\xB0\xB0\xB0\xB0\xB0\xB3\r\n",
    "      "
    "\xC6\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD"
    "\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD"
    "\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xB5\r\n",
    "      \xB3 Roravoro! is a game of luck and deductive reasoning.  The object \xB3\r\n",
    "      \xB3 of the game is to identify the exact location of 8 randomly      \xB3\r\n",
    "      \xB3 placed bombs as quickly as possible.  To win, you must place an  \xB3\r\n",
    "      \xB3 'X' in each square where you know a bomb is located, fragmate    \xB3\r\n",
    "      \xB3 the locations, and be 100% correct (8 out of 8).  To assist you  \xB3\r\n",
    "      \xB3 in isolating bombs, the game reveals a number in each block that \xB3\r\n",
    "      \xB3 has a bomb adjacent to it.  The value of the number indicates    \xB3\r\n",
    "      \xB3 how many bombs are next to this block.  For example, if you      \xB3\r\n",
    "      \xB3 expose a block with the number 8 in it, the block is surrounded  \xB3\r\n",
    "      \xB3 by bombs because there are a maximum of 8 blocks around any      \xB3\r\n",
    "      \xB3 other block in the center of the playing grid.  On the other     \xB3\r\n",
    "      \xB3 hand, if the exposed block is blank, there are no bombs in the   \xB3\r\n",
    "      \xB3 immediate area.  If you expose a bomb, the game is over!  The    \xB3\r\n",
    "      \xB3 '?' symbol is used to keep track of possible bomb locations.     \xB3\r\n",
    "      \xB3 'X' and '?' symbols can be erased and repositioned, but once a   \xB3\r\n",
    "      \xB3 block is exposed, no symbols can be placed in it.                \xB3\r\n",
    "      "
    "\xC6\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD"
    "\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD"
    "\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xB5\r\n",
};

}  // namespace

int center_column(int length) {
  check_must_end();
  int spare = 80 - length;
  return spare / 2 + (spare % 2 != 0 ? 1 : 0) + 1;
}

std::string letter_space(const char* name) {
  size_t n = std::strlen(name);
  if (n >= 30) return name;
  std::string spaced;
  for (size_t i = 0; i < n; ++i) {
    if (i > 0) spaced += ' ';
    spaced += name[i];
  }
  return spaced;
}

void show_presents(const char* bbs_name) {
  check_must_end();
  door_clear_screen();
  std::string text = letter_space(bbs_name);
  door_set_color(12);
  door_goto_xy(10, center_column(static_cast<int>(text.size())));
  door_puts(text.c_str());
  door_goto_xy(14, center_column(15));
  door_set_color(14);
  door_puts("p r e s e n t s");
  door_goto_xy(24, 80);
  pause_seconds(5);
}

void show_title(const char* version_text) {
  check_must_end();
  door_clear_screen();
  door_goto_xy(2, 1);
  door_set_color(14);
  for (const char* row : kTitleTop) door_puts(row);
  piece(14, " < - <  ");
  star_centre();
  piece(14, "  > - >                                                < - <  ");
  star_centre();
  piece(14, "  > - >\r\n");
  for (const char* row : kTitleMiddle) door_puts(row);
  door_puts(kTitleRule);
  door_set_color(12);
  for (const char* row : kTitleWord) door_puts(row);
  piece(14,
        "                  "
        "\xF0\xF0\xF0\xF0\xF0\xF0\xF0\xF0\xF0\xF0\xF0\xF0\xF0\xF0\xF0\xF0\xF0\xF0\xF0\xF0\xF0\xF0"
        "\xF0\xF0\xF0\xF0\xF0\xF0\xF0\xF0\xF0\xF0\xF0\xF0\xF0\xF0\xF0\xF0\xF0\xF0\xF0\xF0\xF0\xF0\r"
        "\n\r\n");
  piece(14, "    \\ \\   / /         ");
  piece(15, kTitleFreeText);
  piece(14, "         \\ \\   / /\r\n");
  for (const char* row : kTitleBottom) door_puts(row);
  piece(14, " < - <  ");
  star_centre();
  piece(14, "  > - >                  Version  ");
  door_puts(version_text);
  door_puts("                  < - <  ");
  star_centre();
  piece(14, "  > - >\r\n");
  for (const char* row : kTitleEnd) door_puts(row);
  door_goto_xy(24, 80);
  pause_seconds(10);
}

void show_instructions() {
  check_must_end();
  door_clear_screen();
  door_goto_xy(2, 1);
  if (door_state.color_on != 0) door_set_color(13);
  for (const char* row : kInstructions) door_puts(row);
  door_puts("      \xB3                   < ");
  door_set_color(15);
  door_puts("PRESS ANY KEY TO CONTINUE");
  if (door_state.color_on != 0) door_set_color(13);
  door_puts(" >                  \xB3\r\n");
  door_puts(
      "      "
      "\xD4\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD"
      "\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD"
      "\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xBE\r"
      "\n");
  door_goto_xy(24, 80);
  wait_any_key();
}

void show_farewell(const char* game_name, const char* bbs_name) {
  check_must_end();
  door_clear_screen();
  door_set_color(15);
  door_goto_xy(9, center_column(18));
  door_puts("Thanks for playing");
  door_goto_xy(11, center_column(static_cast<int>(std::strlen(game_name))));
  door_set_color(12);
  door_puts(game_name);
  door_goto_xy(13, 40);
  door_set_color(15);
  door_puts("on");
  std::string text = letter_space(bbs_name);
  door_set_color(14);
  door_goto_xy(15, center_column(static_cast<int>(text.size())));
  door_puts(text.c_str());
  door_goto_xy(24, 80);
  pause_seconds(6);
  remove_busy_lock();
  door_clear_screen();
  end_program(0);
}

void show_busy_and_leave() {
  door_clear_screen();
  door_goto_xy(12, 16);
  door_puts("This door is currently in use by another player!");
  door_goto_xy(13, 28);
  door_puts("Please try again later!");
  door_goto_xy(24, 80);
  pause_seconds(5);
  door_clear_screen();
  note_busy();
  end_program(0);
}
