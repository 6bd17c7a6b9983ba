// The whole screens around the game: presents, title, instructions, farewell, and the busy notice.
#pragma once
#include <string>

// Start column of a text of this length centred on 80 columns (the extra blank on the left).
int center_column(int length);
// "a b c" from "abc" for a name below 30 characters; a longer name unchanged.
std::string letter_space(const char* name);

void show_presents(const char* bbs_name);
void show_title(const char* version_text);
void show_instructions();
[[noreturn]] void show_farewell(const char* game_name, const char* bbs_name);
// The run that finds the busy lock taken: the busy notice, 5 seconds, exit code 0.
[[noreturn]] void show_busy_and_leave();
